#pragma once
// A trigger on the road: when the self-driving marker (tagged "AutoDrive") reaches it, the car
// manager's two self-driving trigger objects are switched off.
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class AutoDrive : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<AutoDrive>&) {}
};

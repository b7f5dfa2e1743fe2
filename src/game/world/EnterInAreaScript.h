#pragma once
// Area triggers of a traffic path: the spawner (an object tagged "Spawn") entering the trigger puts
// the path's spawner in its area, leaving it takes it out, so the path knows whether to send cars.
#include "platform/environment/TrafficPath.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class EnterInAreaScript : public eng::Component {
 public:
  eng::Ref<eng::TrafficPath> _carWalkPath;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<EnterInAreaScript>& r) {
    r.field("_carWalkPath", &EnterInAreaScript::_carWalkPath);
  }
};

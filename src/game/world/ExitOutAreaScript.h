#pragma once
// The leaving half of a traffic path's area triggers (see EnterInAreaScript).
#include "platform/environment/TrafficPath.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class ExitOutAreaScript : public eng::Component {
 public:
  eng::Ref<eng::TrafficPath> _carWalkPath;

  void OnTriggerExit(eng::Collider& other) override;

  static void Reflect(eng::Reflector<ExitOutAreaScript>& r) {
    r.field("_carWalkPath", &ExitOutAreaScript::_carWalkPath);
  }
};

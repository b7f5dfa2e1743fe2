#pragma once
// Where a traffic car keeps its lights, switched by its driver with the time of day.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class LightReferenceForCar : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Light_Probe;

  static void Reflect(eng::Reflector<LightReferenceForCar>& r) {
    r.field("Light_Probe", &LightReferenceForCar::Light_Probe);
  }
};

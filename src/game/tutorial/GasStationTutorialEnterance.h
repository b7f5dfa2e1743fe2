#pragma once
// The tutorial station's entrance: arrows lead the new player in; the car entering starts the
// lesson (the ring at the pump, the staged station objects one after another, the hint to park).
#include "platform/scene/GameObject.h"

class GasStationTutorialEnterance : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Direction_Arrows, Arrows_Towards_Gas_Station, ring, EnteranceTrigger, Blocker;
  eng::Ref<eng::GameObject> first, second, third;  // staged objects

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void FirstOn();
  void SecondOn();
  void ThirdOn();

  static void Reflect(eng::Reflector<GasStationTutorialEnterance>& r) {
    using T = GasStationTutorialEnterance;
    r.field("Direction_Arrows", &T::Direction_Arrows)
        .field("Arrows_Towards_Gas_Station", &T::Arrows_Towards_Gas_Station)
        .field("ring", &T::ring)
        .field("EnteranceTrigger", &T::EnteranceTrigger)
        .field("Blocker", &T::Blocker)
        .field("first", &T::first)
        .field("second", &T::second)
        .field("third", &T::third)
        .op("FirstOn", &T::FirstOn)
        .op("SecondOn", &T::SecondOn)
        .op("ThirdOn", &T::ThirdOn);
  }
};

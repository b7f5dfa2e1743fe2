#pragma once
// The tutorial station's way out: the tutorial car leaving after the lesson's refuelling finishes
// the lesson and opens the world (traffic, animals, the hunger quest).
#include "platform/scene/GameObject.h"

class Gas_Station_Exit : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Arrows, Direction_Arrows, Arrows_Towards_Gas_Station, Blocker, pumpHandle, EnteranceBlocker,
      Vehicle_Patch_0;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<Gas_Station_Exit>& r) {
    using T = Gas_Station_Exit;
    r.field("Arrows", &T::Arrows)
        .field("Direction_Arrows", &T::Direction_Arrows)
        .field("Arrows_Towards_Gas_Station", &T::Arrows_Towards_Gas_Station)
        .field("Blocker", &T::Blocker)
        .field("pumpHandle", &T::pumpHandle)
        .field("EnteranceBlocker", &T::EnteranceBlocker)
        .field("Vehicle_Patch_0", &T::Vehicle_Patch_0);
  }
};

#pragma once
// The station lesson's ring at the pump. With a pump handle set it is the stand-still spot: the
// handle becomes usable and the player waits there until grabbing it. Without one it is the ring at
// the car's filler: the player is put beside the filler and the carried nozzle goes in.
// Once the station lesson is done the ring just goes away.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class FillingTutorial : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Green_Ring;
  eng::Ref<eng::GameObject> pumpHandle;  // may be empty
  std::vector<eng::Ref<eng::GameObject>> Gas_Station_Colliders;
  int index = 0;  // kept for the scene; nothing reads it

  void OnTriggerEnter(eng::Collider& other) override;
  // The entry itself; the pump logic calls it directly with the player's collider.
  void Enter();

  static void Reflect(eng::Reflector<FillingTutorial>& r) {
    using F = FillingTutorial;
    r.field("Green_Ring", &F::Green_Ring)
        .field("pumpHandle", &F::pumpHandle)
        .field("Gas_Station_Colliders", &F::Gas_Station_Colliders)
        .field("index", &F::index)
        .op("Enter", &F::Enter);
  }
};

#pragma once
// At the tutorial station's pump: the tutorial car parking here takes the player out, facing the
// pump, with the nozzle glowing and the green ring where to stand.
#include "platform/scene/GameObject.h"

class Gas_Tutorial : public eng::Component {
 public:
  eng::Ref<eng::GameObject> ring, pumpBlink, magicRingGreen;
  bool rotatePlayer = false;  // the player is turned to face the pump

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<Gas_Tutorial>& r) {
    r.field("ring", &Gas_Tutorial::ring)
        .field("pumpBlink", &Gas_Tutorial::pumpBlink)
        .field("magicRingGreen", &Gas_Tutorial::magicRingGreen)
        .field("rotatePlayer", &Gas_Tutorial::rotatePlayer);
  }
};

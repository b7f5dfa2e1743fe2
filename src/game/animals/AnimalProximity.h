#pragma once
// The trigger around an animal: tells it when the player (on foot or in the car) comes near and
// goes away again.
#include "platform/scene/GameObject.h"

namespace eng {
class Collider;
}

class AnimalProximity : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  static void Reflect(eng::Reflector<AnimalProximity>& r);

 private:
  void Tell(eng::Collider& other, bool near);
  int inside_ = 0;  // the player's colliders inside (body, car)
};

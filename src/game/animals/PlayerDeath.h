#pragma once
// The game's side of the player's death on foot: the character reports the death once, and the
// first of this and the car's health watch to see it marks the player dead, so the other leaves
// it alone and game over comes once per life.
#include "platform/character/FirstPersonController.h"
#include "platform/scene/GameObject.h"

class PlayerDeath : public eng::Component {
 public:
  int deaths = 0;  // deaths this handler took over
  void Start() override;
  void OnDeath();
  static void Reflect(eng::Reflector<PlayerDeath>& r);

 private:
  bool hooked_ = false;
};

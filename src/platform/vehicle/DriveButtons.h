#pragma once
// The panel of on-screen driving buttons. A car driven by the player reads its four buttons' pressed
// state each frame. Buttons not set by the scene are looked up among the panel's descendants by the
// names "Gas", "Brake", "Left" and "Right".
#include "platform/scene/GameObject.h"
#include "platform/vehicle/DriveButton.h"

namespace eng {

class DriveButtons : public Component {
 public:
  Ref<DriveButton> gasButton;
  Ref<DriveButton> brakeButton;
  Ref<DriveButton> leftButton;
  Ref<DriveButton> rightButton;

  bool gasPressed() const { return Held(gasButton); }
  bool brakePressed() const { return Held(brakeButton); }
  bool leftPressed() const { return Held(leftButton); }
  bool rightPressed() const { return Held(rightButton); }
  // Lets go of every button (after an advert, on leaving the car).
  void ReleaseAll();

  void Awake() override;

  static void Reflect(Reflector<DriveButtons>& r);

 private:
  static bool Held(const Ref<DriveButton>& b);
};

}  // namespace eng

#pragma once
// The game's on-screen driving button (gas, brake, steer left, steer right). On top of the package's
// button (held flag, input ramp, pointer and device presses) it keeps the gas held while the car
// drives itself, shows the pressed look (enlarged, pressed colour), hands the brake over between the
// player and self-driving in automatic mode, reports the first drives to analytics and hosts the car
// lesson's button hooks.
#include "platform/vehicle/DriveButton.h"

class DriveButton : public eng::DriveButton {
 public:
  float inputForButton = 0.f;                   // copy of input, made every frame
  bool RaceButton = false;                      // the gas button (scene)
  bool ArrowButton = false;                     // a steering arrow (scene)
  bool IncreaseAcceleration = false;            // shown in its pressed look
  bool IncreaseAutoDriveAcceleration = false;   // gas button: self-driving holds it
  bool oneTime = false;                         // the brake was let go in automatic mode

  void Update() override;
  void OnPointerDown(const eng::PointerEventData& e) override;
  void OnPointerUp(const eng::PointerEventData& e) override;
  // Lets go without a pointer event (after an advert covered the screen): not held, normal look.
  void onPointerdown();

  // Car lesson hooks bound to the buttons.
  void ArrowInstruction();
  void ArrowButtonPressed();
  void AccelerationTutorial();

  static void Reflect(eng::Reflector<DriveButton>& r);

 private:
  bool isGasButton() const { return RaceButton && !ArrowButton; }
  // The pressed look grows the button by this much on each scale axis.
  static constexpr float kPressedGrowth = 0.1f;
  void Grow(float by);
};

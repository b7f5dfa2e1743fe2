#pragma once
// The refuelling dial: once the pump's nozzle sits in the car's filler, the player holds the fuel
// button to turn the progress needle and must let go inside a small window around the target
// needle. The accuracy mark rates the stop, the bill is charged once, the fuel goes into the tank,
// and the nozzle flies back to the pump.
//
// The fill runs on fixed steps (0.3 degrees of needle, 0.3 / 2.2 litres, a step), so the same holds
// give the same litres, mark and bill at any frame rate.
#include "foundation/Singleton.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"

class CarController;

class RefuelingManager : public Singleton<RefuelingManager> {
 public:
  eng::Ref<eng::GameObject> targetNeedle, progressNeedle;  // the progress needle's first child is its image
  eng::Ref<eng::Text> currentAmountText, fuelOrderedText, accuracyText;
  bool touchHold = false, workAble = false, waitToStart = false, refuelingMode = false;
  glm::vec4 needleColor{1.f, 0.3f, 0.2f, 1.f};
  bool pressedFueling = false;
  float targetNeedleAngleZ = 0.f;
  float factor = 2.2f;
  float fuelOrdered = 0.f, upperLimit = 0.f, lowerLimit = 0.f, currentFuelAmount = 0.f, accuracy = 0.f;
  float fuelSoldEarned = 0.f;
  int totalEarned = 0;
  eng::Ref<eng::GameObject> carFuelCamera;
  eng::Ref<eng::GameObject> fuelButton;  // the button held to pour (scene value)
  // The progress needle's angle in degrees, counter-clockwise; 88 is 0 litres and it keeps going
  // below 0 past the zero mark. Kept as a number so that reading it back never wraps at 360.
  float progressNeedleAngleZ = kZeroAngle;

  static constexpr float kZeroAngle = 88.f;
  static constexpr float kStepDegrees = 0.3f;

  void Start() override;
  void FixedUpdate() override;

  void StartFueling(float fuelToFill);
  void PressFueling() { pressedFueling = true; }
  void UnPressFueling() { pressedFueling = false; }
  void AdjustingNeedleAndFuel();
  void CheckAccuracyAndCompletion();
  void ResetMeter();

  // Litres shown for a needle angle.
  float LitresAt(float angle) const { return (kZeroAngle - angle) / factor; }

  static void Reflect(eng::Reflector<RefuelingManager>& r);

 private:
  eng::Routine WaitForPopUp();
  eng::Routine Returning();
  void SetNeedleAngle(const eng::Ref<eng::GameObject>& needle, float angle);
  void SetFillSound(bool on);

  eng::Ref<CarController> playerCar;
  bool soundPlayed = true;
};

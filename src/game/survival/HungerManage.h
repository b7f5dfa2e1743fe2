#pragma once
// The player's hunger: one point less every hungerInterval seconds of real time (it keeps falling
// while the game is paused), slower walking and running as it drops, the bar text, and the warning
// that tells a hungry player to hunt (in the driving pop-up while driving, its own pop-up on foot).
#include <string>

#include <glm/glm.hpp>

#include "foundation/Singleton.h"
#include "platform/character/FirstPersonController.h"
#include "platform/time/Routine.h"

class HungerManage : public Singleton<HungerManage> {
 public:
  struct Speeds {
    float walk, sprint;
  };
  // Below 30 the slow band, 30 to 50 the middle band, above 50 full speed.
  static Speeds SpeedsFor(float hunger);
  // Below this the warning is up; at it the player is no longer hungry.
  static constexpr float kWarningBelow = 20.f;
  // How often the routine looks again while hunger is switched off or its interval is not positive.
  static constexpr float kIdlePoll = 0.5f;
  static inline const std::string kWarningText = "HUNGER IS GETTING DOWN SO HUNT ANIMALS";

  eng::Ref<eng::FirstPersonController> _FPSPlayer;
  eng::Ref<eng::FirstPersonController> FPSWalkerComponent;  // found at start: the walking part

  void Start() override;
  // Writes "57 / 100" into the bar's second child while the player is alive.
  void UpdateHunger();
  // Eating: raises the level by `points`, never above the maximum of 100.
  void AddHunger(float points);
  // One pass of the warning rules (the routine runs it every 0.1 s).
  void HungerWarningStep();

  static void Reflect(eng::Reflector<HungerManage>& r);

 private:
  eng::Routine CalculateHunger();
  eng::Routine Hunger_Strike_Ui_Show();
  void ApplySpeeds();
  bool oneTime = true;  // set: no hunger warning of ours to clear
  bool warningInCar_ = false;  // the driving pop-up carries our text
};

#pragma once
// The player's cash and XP. The settings store holds the truth ("totalCash", "currentXPs") and every
// change is written at once; the on-screen counters follow a few seconds later, one unit per step,
// and a floating "+N" / "-N" label drifts from the place of the gain to the counter.
#include <string>

#include "foundation/Singleton.h"
#include "platform/time/Routine.h"
#include "platform/ui/Ui.h"

class UIManager;

class EconomyManager : public Singleton<EconomyManager> {
 public:
  eng::Ref<eng::GameObject> cashAnimObj;  // floating cash label (carries MoveWithTween)
  eng::Ref<eng::GameObject> xpAnimObj;    // floating XP label
  eng::Ref<eng::Text> animCashText, animXPText;
  int currentGain = 0;  // cash shown by the running count
  int total = 0;        // cash the count runs to
  int currentXP = 0;
  int totalXP = 0;
  eng::Ref<UIManager> _uiManager;

  // The XP bar is full at this many points; XP has no other use.
  static constexpr int kXPBarFull = 200;

  void RefreshGamePlayEconomy();
  // The one way game logic changes cash and XP: amounts are magnitudes, the flags choose subtraction.
  void AddAmount(int cashAmount, int xpAmount, bool cashMinus, bool xpMinus);
  // Gains without label or sound (the pump's bill correction and the test panel).
  void AddCash(int amount);
  void AddXP(int amount);

  // Cash as the counters show it: a whole number, no separators.
  static void FormatCash(int value, std::string& out);

  void Start() override;

  static void Reflect(eng::Reflector<EconomyManager>& r);

 private:
  eng::Routine CashCountUp();
  eng::Routine CashCountDown();
  eng::Routine XPCountUp();
  eng::Routine XPCountDown();
  void ShowCash(int value, bool storeToo);
  void ShowXP(int value, bool bar);
  void PulseCashCounter(float by);
  // Reused for every counter step so that a running count allocates nothing per frame.
  std::string scratch_;
};

#pragma once
// The instruction strip: a one-line hint at the top of the screen telling the player what to do next.
// Every system shows its hints by number through ShowSimpleInstrucion(k) and, when k is to be the
// standing hint, sets curIndex = k right after. A hint hides itself `wait` seconds after it was shown
// (the strip's outro plays first); a watchdog brings the standing hint back every five seconds while
// the strip is hidden. The texts are the scene's list instructionsText.
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/time/Routine.h"
#include "platform/ui/UiAnimation.h"

class InstructionManager : public Singleton<InstructionManager> {
 public:
  // The hint texts by index. Scene value.
  std::vector<std::string> instructionsText;
  // True from showing a hint until its hide starts.
  bool isInstctionisShowing = false;
  // Game seconds a hint stays up.
  float wait = 10.f;
  // The hint the watchdog brings back; callers set it after showing a standing hint.
  int curIndex = 0;

  // Shows hint _index now, replacing whatever is up, and restarts the hide timer. Does not change curIndex.
  void ShowSimpleInstrucion(int _index);
  // The text of hint _index; "Have Fun!" for an index the list has no (or an empty) text for (logged
  // once per index when it is negative, which only a caller's mistake produces).
  const std::string& GetInstructionByIndex(int _index) const;
  void ShowInstctionPanel();
  // Plays the strip's outro; the strip is inactive when it ends.
  void HideInstructionPanel();

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<InstructionManager>& r);

 private:
  eng::Routine InstructionCheckingOnline();
  void ReserveLine();
  eng::Ref<eng::GameObject> panel_;  // UIManager.instructionPanel, looked up at start
  mutable int lastBadIndex_ = 0;     // the negative index last logged, so a repeated one logs once
  bool stripMissingLogged_ = false;  // the missing strip was logged, until it is found again
  eng::Ref<eng::UiAnimation> anim_;
  // The pending auto-hide as a deadline in game time (negative: none), checked each frame, so a
  // shown hint costs no routine.
  double hideAt_ = -1.0;
  eng::RoutineHandle watchdog_;
};

#pragma once
// The instruction strip: a one-line hint at the top of the screen telling the player what to do next.
// Every system shows its hints by number through ShowSimpleInstrucion(k) and, when k is to stay the
// standing hint, sets curIndex = k right after.
//
// For now it shows the strip (UIManager.instructionPanel) with the text for the index from a small
// built-in table and keeps curIndex and isInstctionisShowing; later work extends it with the scene's
// own text list, the self-hiding timer, the outro animation and the watchdog that brings the current
// hint back.
#include <string>

#include "foundation/Singleton.h"

class InstructionManager : public Singleton<InstructionManager> {
 public:
  // The hint the player should be seeing; callers set it after showing a standing hint.
  int curIndex = 0;
  // True while a hint is up (from showing it until it is hidden).
  bool isInstctionisShowing = false;

  // Shows hint _index now, replacing whatever is up. Does not change curIndex.
  void ShowSimpleInstrucion(int _index);
  // Hides the strip.
  void HideInstructionPanel();
  // The text of hint _index; "Have Fun!" for an index without a text.
  static std::string GetInstructionByIndex(int _index);

  static void Reflect(eng::Reflector<InstructionManager>& r);
};

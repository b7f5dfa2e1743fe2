#pragma once
// The screen-by-screen UI lesson of a brand-new install. Play only starts it when the "tutorial" key
// is still 0, which the first-run defaults never leave, so in a normal start it stays idle.
//
// For now StartTutorial marks the lesson running and, as the lesson does when it ends, writes 1 to
// "tutorial" so that the next start does not ask for it again; later work extends it with the lesson's
// steps (DecideUITutorialAction and the step counter).
#include "foundation/Singleton.h"

class TutorialHandler : public Singleton<TutorialHandler> {
 public:
  bool isTutorialIsRunning = false;

  void StartTutorial();

  static void Reflect(eng::Reflector<TutorialHandler>& r);
};

#include "tutorial/TutorialHandler.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"

void TutorialHandler::StartTutorial() {
  // The lesson has no steps yet, so it ends as soon as it starts: never leave "tutorial" at 0, or every
  // start would ask for it again.
  isTutorialIsRunning = false;
  Prefs::Set(PrefKeys::tutorial, 1);
  eng::log::Debug("TutorialHandler: the UI lesson has no steps; marked as done");
}

void TutorialHandler::Reflect(eng::Reflector<TutorialHandler>& r) {
  r.field("isTutorialIsRunning", &TutorialHandler::isTutorialIsRunning)
      .op("StartTutorial", &TutorialHandler::StartTutorial);
}

/*
 * Holds the station triggers' shared guards and helpers that skip missing objects; the lesson
 * counts as running while its pref is 0.
 */
#include "tutorial/StationLessonTrigger.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "tutorial/InstructionManager.h"

namespace stationlesson {

bool LessonRunning() { return Prefs::Get(PrefKeys::Gas_StationTutorial) == 0; }

bool IsTutorialCar(const eng::Collider& other) { return other.gameObject().tag == "Tutorial"; }

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Tag(const eng::Ref<eng::GameObject>& go, const char* tag) {
  if (eng::GameObject* g = go.get()) g->tag = tag;
}

// ShowSimpleInstrucion leaves curIndex alone, so it is set here too; otherwise the watchdog would
// bring back the previous hint.
void Standing(int k) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(k);
    im->curIndex = k;
  }
}

}  // namespace stationlesson

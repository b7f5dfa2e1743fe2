// The store's side of the guided tutorial: while a lesson waits for a purchase, only that purchase's
// tab and row can be pressed, a hand points at it and the close button is hidden; each lesson's
// purchase gives the close button back. Tab i is TutorialsManager.StoreButtonsDisable[i], row i of
// the maintenance tab shopBtns[i] and its hand shopHands[i]; a scene with shorter lists logs the
// index it lacks and carries on.
#include <string>
#include <vector>

#include "economy/ShopLinks.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "tutorial/TutorialsManager.h"

namespace {

using shoplinks::QuestActive;
using shoplinks::QuestFlag;

// An unset reference is skipped without a log, unlike a list index that At finds too high.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

// Null comes back in two cases: an index past the end, which is logged, and an entry in range that
// is unset, which is not. Callers test the pointer either way.
template <class T>
T* At(const std::vector<eng::Ref<T>>& list, std::size_t i, const char* what) {
  if (i < list.size()) return list[i].get();
  eng::log::Error(std::string("Store tutorial: the scene has no ") + what + " " + std::to_string(i));
  return nullptr;
}

void Tab(TutorialsManager& tm, std::size_t i, bool on) {
  if (eng::Button* b = At(tm.StoreButtonsDisable, i, "store tab")) b->interactable = on;
}
void Row(TutorialsManager& tm, std::size_t i, bool on) {
  if (eng::Button* b = At(tm.shopBtns, i, "store row")) b->interactable = on;
}
void Hand(TutorialsManager& tm, std::size_t i, bool on) {
  if (eng::GameObject* h = At(tm.shopHands, i, "store hand")) h->SetActive(on);
}

// Only a stored 1 counts as done; an absent key reads as its fallback, 0 for the keys used here.
bool Key(const IntPref& p) { return Prefs::Get(p) == 1; }
bool HuntLessonDone() { return Key(PrefKeys::Hunt_Tutorial) && Key(PrefKeys::Quest_Tutorial); }

}  // namespace

// The steps run top to bottom, more than one can apply in the same call, and a later one overrides
// an earlier one, so their order matters. The latches (first to fifth, onetime2) live on the
// level, so they last across openings of the store.
void ShopManager::StoreOpenedTutorialSteps(LevelManager& level) {
  TutorialsManager* tmp = TutorialsManager::Instance();
  if (!tmp) return;
  TutorialsManager& tm = *tmp;
  tm.StoreOpened();  // STORE's own cue has done its job
  if (!Key(PrefKeys::Quest_Tutorial) && QuestActive(0) && !level.first) {
    level.first = true;
    Show(tm.close_Btn, false);
    Show(tm.ShopHandButton, false);
    // With the close button gone the gasoline row is the way on: point at it.
    Hand(tm, 2, true);
    shoplinks::ShowInstruction(20, false);
  }
  if (!Key(PrefKeys::Hunt_Tutorial) && QuestActive(1)) {
    Show(tm.ShopHandButton, false);
    if (Key(PrefKeys::Quest_Tutorial) && QuestFlag("HuntAnimals")) {
      Show(tm.WeaponsShopHandButton, true);
      Tab(tm, 1, true);
      Tab(tm, 3, false);
      // Only the row locks and the hidden close button are latched; the hand and the tabs above
      // are set again at each opening that matches.
      if (!level.second) {
        level.second = true;
        for (std::size_t i : {0u, 1u, 2u}) Row(tm, i, false);
        Show(tm.close_Btn, false);
      }
    }
  }
  if (HuntLessonDone() && QuestActive(2) && !Key(PrefKeys::Quest_Tutorial2) && QuestFlag("EngineGo")) {
    Row(tm, 0, false);
    Row(tm, 2, false);
    Row(tm, 1, true);
    Tab(tm, 3, false);
    Tab(tm, 1, false);
    Hand(tm, 1, true);
    if (!level.third) {
      level.third = true;
      Show(tm.close_Btn, false);
    }
  }
  // The close button and tab 1 are given back first, then the coolant step may take them away:
  // with CoolantGo set and fourth still false, tab 1 goes on then off and the close button is
  // shown then hidden. Once fourth is true, the locks are applied again but the close button stays
  // shown.
  if (HuntLessonDone() && QuestActive(3) && Key(PrefKeys::Quest_Tutorial2)) {
    Show(tm.close_Btn, true);
    Tab(tm, 1, true);
    if (!Key(PrefKeys::Quest_Tutorial3) && QuestFlag("CoolantGo")) {
      Row(tm, 1, false);
      Row(tm, 2, false);
      Tab(tm, 3, false);
      Tab(tm, 1, false);
      Row(tm, 0, true);
      Hand(tm, 0, true);
      if (!level.fourth) {
        level.fourth = true;
        Show(tm.close_Btn, false);
      }
    }
  }
  // Quest_Tutorial3 at 1 rules out the coolant step above, so these row unlocks never compete with
  // its locks in one call.
  if (HuntLessonDone() && QuestActive(3) && Key(PrefKeys::Quest_Tutorial2) && Key(PrefKeys::Quest_Tutorial3)) {
    for (std::size_t i : {1u, 2u, 0u}) Row(tm, i, true);
    Tab(tm, 1, true);
    if (!level.fifth) {
      level.fifth = true;
      Show(tm.close_Btn, true);
    }
  }
  // Here the latch covers the whole step, so a second opening repeats none of it.
  if (Key(PrefKeys::Quest_Tutorial3) && !Key(PrefKeys::Quest_Tutorial4) && QuestActive(4) && !level.onetime2) {
    Tab(tm, 2, true);
    Tab(tm, 3, false);
    Tab(tm, 1, true);
    level.onetime2 = true;
    Show(tm.CampHandButtonStore, true);
    Show(tm.close_Btn, false);
  }
  // Comes after the steps because several of them lock tab 3, and this must win. No other line in
  // this file unlocks that tab.
  if (Key(PrefKeys::Quest_Tutorial4)) Tab(tm, 3, true);
  if (!Key(PrefKeys::Quest_Tutorial4) && shoplinks::AnalyticsPresent()) shoplinks::SendEvent("Tutorial_11_StoreOpened");
}

void ShopManager::WeaponTabTutorialSteps() {
  TutorialsManager* tm = TutorialsManager::Instance();
  if (!tm || Key(PrefKeys::Hunt_Tutorial)) return;
  Show(tm->WeaponsShopHandButton, false);
  if (Key(PrefKeys::Quest_Tutorial)) {
    for (std::size_t i : {2u, 0u, 3u}) Tab(*tm, i, false);
    if (QuestFlag("HuntAnimals")) Show(tm->huntingWeaponsHand, true);
  }
}

// Acts once, at night. The latch is set only when the step really runs, so looking at the tab by
// day does not use it up. It is the level's onetime, not the ShopManager field of the same name.
void ShopManager::CampTabTutorialSteps(LevelManager& level) {
  TutorialsManager* tm = TutorialsManager::Instance();
  if (!tm || shoplinks::IsDay() || level.onetime || Key(PrefKeys::Quest_Tutorial4)) return;
  for (std::size_t i : {1u, 0u, 3u}) Tab(*tm, i, false);
  level.onetime = true;
  Show(tm->CampHandButtonStore, false);
  Show(tm->campBuyHandButton, true);
}

// Undoes the close button hidden by the hunt step of StoreOpenedTutorialSteps, while tab 3 stays
// locked.
void ShopManager::KnifeLessonTutorialSteps() {
  TutorialsManager* tm = TutorialsManager::Instance();
  if (!tm) return;
  Show(tm->huntingWeaponsHand, false);
  Show(tm->FireHand, true);
  Show(tm->QuestHandInteractionButton, false);
  Show(tm->close_Btn, true);
  Tab(*tm, 1, true);
  Tab(*tm, 3, false);
  for (const auto& b : tm->WeaponHunts) {
    if (eng::Button* button = b.get()) button->interactable = true;
  }
}

// Quick players in the real gameplay scene: a lesson quest's start puts its STORE hand and its hints
// off by short waits of game time, which stand still while the store is open. A tap on STORE and a
// purchase made inside those waits must leave one hand at most (never STORE's again) and the
// purchase's hint on the strip, whenever they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "economy/EconomyFixture.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"

namespace {

using eng::GameObject;

void HandsShown(const GameObject& go, std::vector<const GameObject*>& found) {
  if (!go.activeInHierarchy()) return;
  if (const auto* img = go.GetComponent<eng::Image>(); img && img->sprite == "icon_hand") {
    found.push_back(go.parent() ? go.parent() : &go);  // the hand object holds its picture
  }
  for (const auto& c : go.children()) HandsShown(*c, found);
}

class LessonRaces : public economy_test::Economy {
 protected:
  QuestsManager& Quests() { return *QuestsManager::Instance(); }
  // Every pointing hand drawn now, anywhere in the UI, by its TutorialsManager field where it has one.
  std::vector<std::string> Hands() {
    GameObject* canvas = Ui().instructionPanel.get();
    while (canvas->parent()) canvas = canvas->parent();
    std::vector<const GameObject*> shown;
    HandsShown(*canvas, shown);
    TutorialsManager& t = *TutorialsManager::Instance();
    const std::pair<const char*, const eng::Ref<GameObject>*> fields[] = {
        {"QuestHandInteractionButton", &t.QuestHandInteractionButton}, {"ShopHandButton", &t.ShopHandButton},
        {"WeaponsShopHandButton", &t.WeaponsShopHandButton},           {"huntingWeaponsHand", &t.huntingWeaponsHand},
        {"FireHand", &t.FireHand},                                      {"weaponDropHand", &t.weaponDropHand},
        {"HandButtonInteractionForCar", &t.HandButtonInteractionForCar}};
    std::vector<std::string> hands;
    for (const GameObject* h : shown) {
      std::string name = h->name;
      for (const auto& [field, ref] : fields) {
        if (ref->get() == h) name = field;
      }
      hands.push_back(name);
    }
    return hands;
  }
  std::string Strip() {
    GameObject* strip = Ui().instructionPanel.get();
    return strip->activeInHierarchy() ? strip->child(0)->GetComponent<eng::Text>()->text : std::string();
  }
  std::string Hint(int k) { return InstructionManager::Instance()->GetInstructionByIndex(k); }
  void Deferred(const std::function<void()>& fn) {
    eng::Engine::DeferScope defer(engine());
    fn();
  }
};

// The lesson's quest is offered with the player in the car at rest; it is started, and STORE is
// tapped `tap` seconds later; the lesson's purchase follows in the store.
TEST_F(LessonRaces, AQuickTapOnStoreAndPurchaseLeaveOneHandAndThePurchasesHint) {
  struct Lesson {
    const char* name;
    int quest;
    std::vector<std::pair<const IntPref*, int>> keys;
    std::function<void()> buy;
    int hint;  // what the strip shows after the purchase
  };
  const std::vector<std::pair<const IntPref*, int>> station = {
      {&PrefKeys::Movement_Tutorial, 1}, {&PrefKeys::Car_Tutorials, 1}, {&PrefKeys::Gas_StationTutorial, 1},
      {&PrefKeys::Quest_Tutorial, 1}, {&PrefKeys::FirstTime, 1},
      {&PrefKeys::Hunt_Tutorial, 0},     {&PrefKeys::HunTutorialPart, 0}, {&PrefKeys::WeaponBought, 0}};
  auto afterHunt = station;
  afterHunt.insert(afterHunt.end(), {{&PrefKeys::Hunt_Tutorial, 1}, {&PrefKeys::HunTutorialPart, 1}});
  const Lesson lessons[] = {
      {"hunt", 1, station,
       [this] {
         Deferred([this] { Level().OpenWeaponStorePanel(1); });
         Deferred([this] { Level().buyStoreWeaponBtnClick(0); });
       },
       21},
      {"engine oil", 2, afterHunt, [this] { Deferred([this] { Shop().BuyMaintenanceItem(1); }); }, 8},
  };
  for (const Lesson& lesson : lessons) {
    for (double tap : {0.1, 0.5, 1.0, 3.0}) {
      SCOPED_TRACE(std::string(lesson.name) + ", STORE " + std::to_string(tap) + " s after the start");
      StartGameplay();
      for (auto [k, v] : lesson.keys) Prefs::Set(*k, v);
      StartGameplay();
      SetCash(5000);
      Frame();
      Deferred([&] { Cars().registerRCCCar(0); });
      Run(1.0);
      ASSERT_TRUE(Level().isPlayerInCar);
      QuestsManager& q = Quests();
      q.Quest[static_cast<std::size_t>(lesson.quest)] = true;
      q.Quests[static_cast<std::size_t>(lesson.quest - 1)].questStatus = {true, true, true, false};
      q.Quests[static_cast<std::size_t>(lesson.quest)].questStatus = {true, false, false, false};
      Deferred([&] { q.StartQuest(lesson.quest); });
      ASSERT_TRUE(q.isQuestStarted);
      Run(tap);
      Deferred([&] { Level().OnStoreBtnClick(); });
      Run(0.5);  // play stands still in the store
      lesson.buy();
      std::string wrong;  // the first frame with two hands or STORE's hand back
      for (int i = 0; i < 5 * 60 && wrong.empty(); ++i) {
        Frame();
        const std::vector<std::string> hands = Hands();
        const bool storeHand = std::find(hands.begin(), hands.end(), "ShopHandButton") != hands.end();
        if (hands.size() > 1 || storeHand) {
          for (const std::string& h : hands) wrong += h + " ";
          wrong += "after " + std::to_string(i) + " frames";
        }
      }
      EXPECT_EQ(wrong, "");
      EXPECT_EQ(Strip(), Hint(lesson.hint));
      eng::Time::SetTimeScale(1.f);
    }
  }
}

}  // namespace

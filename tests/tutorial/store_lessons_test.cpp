// The store through the guided tutorial in the real gameplay scene: at each lesson's purchase only
// that purchase can be pressed, one hand points at it (never two hands on screen), the close button
// waits for the purchase, the hands and pictures stay clear of the texts, and the weapons button
// shows exactly while a weapon is owned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/EconomyFixture.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "quests/QuestsManager.h"
#include "tutorial/TutorialsManager.h"

namespace {

using eng::GameObject;

class StoreLessons : public economy_test::Economy {
 protected:
  void SetUp() override {
    Economy::SetUp();
    StartGameplay();
    Frame();
    SetCash(5000);
  }
  TutorialsManager& Tm() { return *TutorialsManager::Instance(); }
  QuestsManager& Quests() { return *QuestsManager::Instance(); }
  void Keys(std::initializer_list<std::pair<const IntPref*, int>> keys) {
    for (auto [k, v] : keys) Prefs::Set(*k, v);
  }
  void ActiveQuest(int i) {
    for (std::size_t q = 0; q < Quests().Quest.size(); ++q) Quests().Quest[q] = static_cast<int>(q) == i;
  }
  void OpenStore() {
    eng::Engine::DeferScope defer(engine());
    Level().OnStoreBtnClick();
  }
  static bool Shown(const eng::Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
  static bool Pressable(const eng::Ref<eng::Button>& b) { return b && b->interactable; }
  bool CloseShown() { return Shown(Tm().close_Btn); }

  // Every hand the tutorial has, by name, and those on screen.
  std::vector<std::pair<std::string, eng::Ref<GameObject>>> AllHands() {
    TutorialsManager& t = Tm();
    std::vector<std::pair<std::string, eng::Ref<GameObject>>> hands = {
        {"HandButtonInteractionForCar", t.HandButtonInteractionForCar},
        {"CarBrakeHandInteractionButton", t.CarBrakeHandInteractionButton},
        {"CarLeftHandInteraction", t.CarLeftHandInteraction},
        {"RightArrowHandInteraction", t.RightArrowHandInteraction},
        {"AccelerationHandInteraction", t.AccelerationHandInteraction},
        {"GetOutHandTutorial", t.GetOutHandTutorial},
        {"QuestHandInteractionButton", t.QuestHandInteractionButton},
        {"ShopHandButton", t.ShopHandButton},
        {"WeaponsShopHandButton", t.WeaponsShopHandButton},
        {"huntingWeaponsHand", t.huntingWeaponsHand},
        {"CampHandButtonStore", t.CampHandButtonStore},
        {"campBuyHandButton", t.campBuyHandButton},
        {"FireHand", t.FireHand},
        {"gunSelectionHand", t.gunSelectionHand},
        {"weaponDropHand", t.weaponDropHand}};
    for (std::size_t i = 0; i < t.shopHands.size(); ++i) hands.emplace_back("shopHands" + std::to_string(i), t.shopHands[i]);
    return hands;
  }
  std::vector<std::string> HandsOnScreen() {
    std::vector<std::string> on;
    for (const auto& [name, go] : AllHands()) {
      if (Shown(go)) on.push_back(name);
    }
    return on;
  }
  // At most one hand, and it is this one.
  void ExpectOnlyHand(const std::string& name) {
    const std::vector<std::string> on = HandsOnScreen();
    EXPECT_EQ(on, std::vector<std::string>{name});
  }
  void ExpectNoHand() { EXPECT_EQ(HandsOnScreen(), std::vector<std::string>{}); }

  // The layer (HUD, hints, panels, pop-ups) an element is drawn in: a higher one covers a lower one.
  static const GameObject* Layer(const GameObject* go) {
    while (go && go->parent() && go->parent()->parent()) go = go->parent();
    return go;
  }
  // The shown hand pointers and lock pictures stay off the letters of every shown text of their
  // layer (a letter taken as 0.6 of the font size wide, placed by the text's alignment in its box).
  void ExpectCuesClearOfTexts() {
    std::vector<eng::UiElement> list;
    eng::CollectUiElements(engine(), list);
    struct Placed {
      std::string name;
      eng::UiRect rect;
      const GameObject* layer;
    };
    std::vector<Placed> cues, inks;
    for (const eng::UiElement& e : list) {
      if (auto* img = e.object->GetComponent<eng::Image>(); img && img->isActiveAndEnabled() &&
                                                           (img->sprite == "icon_hand" || img->sprite.rfind("icon_lock", 0) == 0 ||
                                                            e.object->name == "LockImage")) {
        cues.push_back({e.object->name + " on " + e.object->parent()->name, e.rect, Layer(e.object)});
      }
      auto* text = e.object->GetComponent<eng::Text>();
      if (!text || !text->isActiveAndEnabled() || text->text.empty() || e.group.alpha <= 0.f) continue;
      const float w = std::min(e.rect.size.x, 0.6f * text->fontSize * static_cast<float>(text->text.size()));
      const float h = std::min(e.rect.size.y, text->fontSize);
      eng::UiRect ink = e.rect;
      const int a = static_cast<int>(text->alignment);
      const int col = a % 3, row = a / 3;  // upper, middle, lower rows; left, centre, right columns
      ink.min.x += (e.rect.size.x - w) * 0.5f * static_cast<float>(col);
      ink.min.y += (e.rect.size.y - h) * 0.5f * static_cast<float>(2 - row);
      ink.size = {w, h};
      inks.push_back({e.object->parent() ? e.object->parent()->name + "/" + e.object->name : e.object->name, ink,
                      Layer(e.object)});
    }
    EXPECT_FALSE(cues.empty()) << "no hand or lock picture on screen to check";
    for (const auto& [cue, r, cueLayer] : cues) {
      for (const auto& [name, ink, inkLayer] : inks) {
        if (cueLayer != inkLayer) continue;
        const bool apart = r.min.x + r.size.x <= ink.min.x || ink.min.x + ink.size.x <= r.min.x ||
                           r.min.y + r.size.y <= ink.min.y || ink.min.y + ink.size.y <= r.min.y;
        EXPECT_TRUE(apart) << cue << " covers the text " << name;
      }
    }
  }
};

TEST_F(StoreLessons, TheLockPicturesShowWhatTheTutorialStillHolds) {
  struct Case {
    int hunt, quest4;
    bool huntAnimals, onceCamp;
    const char *hunting, *camp;
  };
  const Case cases[] = {{0, 0, false, false, "icon_lock", "icon_lock"},
                        {0, 0, true, false, "icon_drumstick", "icon_lock"},
                        {1, 0, false, false, "icon_drumstick", "icon_lock"},
                        {1, 0, false, true, "icon_drumstick", "icon_star"},
                        {1, 1, false, false, "icon_drumstick", "icon_star"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hunt) + std::to_string(c.quest4) + std::to_string(c.huntAnimals) +
                 std::to_string(c.onceCamp));
    Keys({{&PrefKeys::Hunt_Tutorial, c.hunt}, {&PrefKeys::Quest_Tutorial4, c.quest4}});
    Quests().HuntAnimals = c.huntAnimals;
    Quests().once_Camp = c.onceCamp;
    OpenStore();
    GameObject* store = Ui().StorePanel.get();
    EXPECT_EQ(store->FindChild("WeaponsTab/LockImage")->GetComponent<eng::Image>()->sprite, c.hunting);
    EXPECT_EQ(store->FindChild("CampTab/LockImage")->GetComponent<eng::Image>()->sprite, c.camp);
    Level().OnStoreCloseBtnClick();
  }
}

TEST_F(StoreLessons, EachLessonOpensOnlyItsPurchaseWithOneHandAndTheCloseButtonAfterIt) {
  // The station lesson: only the refuel quest runs; the gasoline row is the way out.
  Keys({{&PrefKeys::Quest_Tutorial, 0}, {&PrefKeys::Hunt_Tutorial, 0}});
  ActiveQuest(0);
  OpenStore();
  EXPECT_FALSE(CloseShown());
  ExpectOnlyHand("shopHands2");
  ExpectCuesClearOfTexts();
  Shop().BuyMaintenanceItem(2);
  EXPECT_TRUE(CloseShown());
  ExpectNoHand();
  Level().OnStoreCloseBtnClick();

  // The hunt: the weapons tab, then the knife.
  Keys({{&PrefKeys::Quest_Tutorial, 1}});
  ActiveQuest(1);
  Quests().HuntAnimals = true;
  OpenStore();
  ExpectOnlyHand("WeaponsShopHandButton");
  EXPECT_FALSE(CloseShown());
  EXPECT_TRUE(Pressable(Tm().StoreButtonsDisable[1]));
  EXPECT_FALSE(Pressable(Tm().StoreButtonsDisable[3]));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Pressable(Tm().shopBtns[i])) << i;
  ExpectCuesClearOfTexts();
  {
    eng::Engine::DeferScope defer(engine());
    Level().OpenWeaponStorePanel(1);
  }
  ExpectOnlyHand("huntingWeaponsHand");
  for (std::size_t i : {0u, 2u, 3u}) EXPECT_FALSE(Pressable(Tm().StoreButtonsDisable[i])) << i;
  ExpectCuesClearOfTexts();
  {
    eng::Engine::DeferScope defer(engine());
    Level().buyStoreWeaponBtnClick(0);
  }
  Frame();
  EXPECT_EQ(Prefs::Get(PrefKeys::Hunt_Tutorial), 1);
  ExpectOnlyHand("FireHand");
  for (const auto& b : Tm().WeaponHunts) EXPECT_TRUE(Pressable(b));
  Tm().FireHand->SetActive(false);  // the first shot takes it away

  // Engine oil: only its row, its hand; the purchase gives the close button back.
  Prefs::Set(PrefKeys::HunTutorialPart, 1);
  ActiveQuest(2);
  Quests().EngineGo = true;
  OpenStore();
  ExpectOnlyHand("shopHands1");
  EXPECT_FALSE(CloseShown());
  EXPECT_TRUE(Pressable(Tm().shopBtns[1]));
  EXPECT_FALSE(Pressable(Tm().shopBtns[0]));
  EXPECT_FALSE(Pressable(Tm().shopBtns[2]));
  ExpectCuesClearOfTexts();
  Shop().BuyMaintenanceItem(1);
  ExpectNoHand();
  EXPECT_TRUE(Tm().close_Btn->activeSelf());

  // Coolant, after the oil.
  Prefs::Set(PrefKeys::Quest_Tutorial2, 1);
  ActiveQuest(3);
  Quests().CoolantGo = true;
  OpenStore();
  ExpectOnlyHand("shopHands0");
  EXPECT_TRUE(Pressable(Tm().shopBtns[0]));
  EXPECT_FALSE(Pressable(Tm().shopBtns[1]));
  ExpectCuesClearOfTexts();
  Shop().BuyMaintenanceItem(0);
  ExpectNoHand();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Pressable(Tm().shopBtns[i])) << i;

  // The camp, at night: the camp tab, then its row.
  Prefs::Set(PrefKeys::Quest_Tutorial3, 1);
  ActiveQuest(4);
  auto* sky = Refs().DayAndNightController->GetComponent<eng::DayAndNightController>();
  ASSERT_NE(sky, nullptr);
  sky->currentTime = 0.1f;
  Frame();
  ASSERT_FALSE(sky->isDay);
  OpenStore();
  ExpectOnlyHand("CampHandButtonStore");
  EXPECT_FALSE(CloseShown());
  EXPECT_TRUE(Pressable(Tm().StoreButtonsDisable[2]));
  ExpectCuesClearOfTexts();
  {
    eng::Engine::DeferScope defer(engine());
    Level().OpenCampStorePanel(2);
  }
  ExpectOnlyHand("campBuyHandButton");
  for (std::size_t i : {0u, 1u, 3u}) EXPECT_FALSE(Pressable(Tm().StoreButtonsDisable[i])) << i;
  ExpectCuesClearOfTexts();
  Shop().BuyCampItem(0);
  EXPECT_FALSE(Shown(Tm().campBuyHandButton));
  for (const auto& b : Tm().StoreButtonsDisable) EXPECT_TRUE(Pressable(b));
  EXPECT_LE(HandsOnScreen().size(), 1u);
}

// A first start: the walking lesson's zones lie on its path and the car lesson has not begun, so
// the car standing by the ring must not count as driving through the lesson's detector.
TEST_F(StoreLessons, OnAFirstStartTheWalkingDetectorWaitsForThePlayerAndIgnoresTheStandingCar) {
  TutorialsManager& tm = Tm();
  ASSERT_EQ(Prefs::Get(PrefKeys::Movement_Tutorial), 0);
  ASSERT_TRUE(tm.FirstTriggerTutorial);
  ASSERT_TRUE(tm.MagicRing && tm.MagicRing->FindChild("TutorialDetector"));
  Run(1.0);
  EXPECT_FALSE(Cars().brakeDone);
  EXPECT_FALSE(tm.OffTheMovement);
  EXPECT_FALSE(tm.Hungery);
  EXPECT_LE(HandsOnScreen().size(), 1u);
  // Walking onto the ring stops the walk for the look round; the car lesson still waits.
  Refs().FpsPlayer->transform().SetPosition(tm.MagicRing->transform().position() + glm::vec3(0.f, 1.f, 0.f));
  Run(0.2);
  EXPECT_TRUE(tm.OffTheMovement);
  EXPECT_FALSE(Cars().brakeDone);
  EXPECT_LE(HandsOnScreen().size(), 1u);
}

// The hunt lesson's start-up shows the weapons button and the weapon set hides it when nothing is
// owned; which one ran last decided what the player saw.
TEST_F(StoreLessons, TheWeaponsButtonShowsExactlyWhileAWeaponIsOwned) {
  GameObject& button = *Ui().WeaponsButton;
  ASSERT_FALSE(Shop().isWeaponItemBaughted());
  button.SetActive(true);  // as the hunt lesson's start does
  Frame();
  EXPECT_FALSE(button.activeSelf());
  {
    eng::Engine::DeferScope defer(engine());
    Shop().BuyWeaponItem(0);
  }
  Frame();
  EXPECT_TRUE(button.activeSelf());
  Restart();
  EXPECT_TRUE(Shop().isWeaponItemBaughted());
  Ui().WeaponsButton->SetActive(false);
  Ui().WeaponsButton->SetActive(true);
  EXPECT_TRUE(Ui().WeaponsButton->activeSelf());
}

}  // namespace

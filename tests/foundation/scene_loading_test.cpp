// Loading scenes by index, the main menu's play button, and the gameplay scene's wiring of every
// shared reference.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameFixture.h"
#include "economy/ShopManager.h"
#include "foundation/PrefsAndLoadingConstants.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/ui/Ui.h"
#include "quests/QuestsManager.h"

namespace {

using foundation_test::GameFixture;

class SceneLoading : public GameFixture {
 protected:
  void Frame() { engine().Tick(1.0 / 60.0); }
};

TEST_F(SceneLoading, BackgroundLoadFromTheMenuReplacesItOnlyAfterReachingNinetyPercent) {
  ASSERT_TRUE(engine().LoadScene(scenes::kMainMenuScene));
  Frame();
  auto load = PrefsAndLoadingConstants::LoadNextLevelwithAsync(scenes::kMainMenuScene);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->sceneIndex(), scenes::kGameplayScene);
  float last = -1.f;
  int frames = 0;
  while (load->progress() < 0.9f - 1e-6f && frames < 100) {
    EXPECT_GE(load->progress(), last);
    last = load->progress();
    EXPECT_EQ(engine().sceneIndex(), scenes::kMainMenuScene);
    EXPECT_FALSE(load->isDone());
    Frame();
    ++frames;
  }
  EXPECT_EQ(engine().sceneIndex(), scenes::kMainMenuScene) << "not replaced in the frame it reached 0.9";
  Frame();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(engine().sceneIndex(), scenes::kGameplayScene);
}

TEST_F(SceneLoading, PlayButtonStartsTheGameplayScene) {
  ASSERT_TRUE(engine().LoadScene(scenes::kMainMenuScene));
  Frame();
  eng::GameObject* play = engine().Find("PLAY");
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->GetComponent<eng::Button>()->Click());
  EXPECT_TRUE(engine().Find("LoadingPanel")->activeSelf());
  // The menu waits a second before it starts loading, then the load takes a few frames.
  for (int i = 0; i < 200 && engine().sceneIndex() != scenes::kGameplayScene; ++i) Frame();
  EXPECT_EQ(engine().sceneIndex(), scenes::kGameplayScene);
  Frame();
  EXPECT_NE(LevelManager::Instance(), nullptr);
}

TEST_F(SceneLoading, LoadsByIndexRelativeToTheCurrentScene) {
  struct Case {
    const char* name;
    void (*load)(int);
    int from, expected;
  };
  const Case cases[] = {
      {"next", PrefsAndLoadingConstants::LoadNextLevel, 0, 1},
      {"previous", PrefsAndLoadingConstants::LoadPreviousScene, 1, 0},
      {"specific", PrefsAndLoadingConstants::LoadSpecificScene, 1, 1},
      {"no such scene", PrefsAndLoadingConstants::LoadNextLevel, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine().LoadScene(0));
    eng::LogCapture logs;
    c.load(c.from);
    Frame();
    EXPECT_EQ(engine().sceneIndex(), c.expected);
    EXPECT_EQ(logs.contains(eng::LogLevel::Error, "no scene with index"), std::string(c.name) == "no such scene");
  }
}

// Every reference field of a holder points at a live object of the scene; lists are filled.
void ExpectAllWired(const eng::Component& holder, const std::set<std::string>& emptyLists) {
  ASSERT_FALSE(holder.type().fields().empty()) << holder.type().name() << " registers no fields";
  for (const eng::FieldInfo& f : holder.type().fields()) {
    if (f.kind != eng::ValueKind::Object) continue;
    SCOPED_TRACE(holder.type().name() + "." + f.name);
    if (f.size) {
      const std::size_t n = f.size(&holder);
      if (emptyLists.count(f.name)) continue;
      EXPECT_GT(n, 0u);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(std::holds_alternative<eng::ObjectValue>(f.at(&holder, i))) << "element " << i;
      }
    } else {
      EXPECT_TRUE(std::holds_alternative<eng::ObjectValue>(f.get(&holder)));
    }
  }
}

TEST_F(SceneLoading, GameplaySceneWiresEverySharedReference) {
  StartGameplay();
  ASSERT_NE(UIManager::Instance(), nullptr);
  ASSERT_NE(ReferenceManager::Instance(), nullptr);
  ExpectAllWired(*UIManager::Instance(), {});
  ExpectAllWired(*ReferenceManager::Instance(), {"dropObjects"});  // nothing lies dropped at the start
}

// What code addresses by child index or by position.
TEST_F(SceneLoading, GameplaySceneLayoutThatCodeReliesOn) {
  StartGameplay();
  ReferenceManager& refs = *ReferenceManager::Instance();
  UIManager& ui = *UIManager::Instance();

  // The pop-up: child 1 the frame; in it the message, the button row (okay, store, video with its
  // label and icon) and the video hint.
  eng::GameObject* frame = ui.popUpPanel->child(1);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->childCount(), 3u);
  EXPECT_NE(frame->child(0)->GetComponent<eng::Text>(), nullptr);
  eng::GameObject* row = frame->child(1);
  ASSERT_EQ(row->childCount(), 3u);
  for (std::size_t b = 0; b < 3; ++b) EXPECT_NE(row->child(b)->GetComponent<eng::Button>(), nullptr) << b;
  EXPECT_NE(row->child(2)->child(0)->GetComponent<eng::Text>(), nullptr);
  EXPECT_NE(row->child(2)->child(1)->GetComponent<eng::Image>(), nullptr);

  // Hand items by pickable index: 0 coolant can, 1 engine-oil can, 2 gasoline can, 3 the camp.
  ASSERT_EQ(refs.PickUpObjects->childCount(), 4u);
  EXPECT_EQ(refs.PickUpObjects->child(0)->name, "CoolantCan");
  EXPECT_EQ(refs.PickUpObjects->child(3)->name, "Camp");
  EXPECT_EQ(refs.PlayerCamera->child(0), &refs.playerCamera->gameObject());
  // Leaving the car puts the player back under the parent of the parent of the ReferenceManager.
  EXPECT_EQ(refs.FpsPlayer->parent(), refs.gameObject().parent()->parent());

  // Shop: four tabs; each row's price text at child 2 / child 1; the gasoline row's litres at
  // child 1 / child 1. Upgrades: one row per kind.
  ASSERT_EQ(refs.storeContentParents.size(), 4u);
  EXPECT_EQ(refs.storePanels.size(), 4u);
  EXPECT_EQ(refs.storeActiveButtons.size(), 4u);
  eng::GameObject& maintenanceRows = refs.storeContentParents[0]->gameObject();
  ASSERT_EQ(maintenanceRows.childCount(), 3u);
  eng::GameObject* gasRow = maintenanceRows.child(2);
  EXPECT_NE(gasRow->child(2)->child(1)->GetComponent<eng::Text>(), nullptr);
  EXPECT_NE(gasRow->child(1)->child(1)->GetComponent<eng::Text>(), nullptr);
  EXPECT_EQ(refs.storeContentParents[1]->gameObject().childCount(), 5u);
  EXPECT_EQ(ui.CashButtons.size(), 3u);

  // The quest slots and the catalogue the rest of the game relies on.
  const auto& quests = QuestsManager::Instance()->Quests;
  ASSERT_GE(quests.size(), 6u);
  for (std::size_t i = 0; i < quests.size(); ++i) EXPECT_EQ(quests[i].isRestrictedByNight, i == 4) << i;
  const auto& weapons = ShopManager::Instance()->weaponItems;
  ASSERT_EQ(weapons.size(), 5u);
  for (std::size_t i = 0; i < weapons.size(); ++i) EXPECT_EQ(weapons[i].weaponIndex, static_cast<int>(i) + 1);
  const auto& maintenance = ShopManager::Instance()->maintenanceItems;
  ASSERT_EQ(maintenance.size(), 3u);
  for (std::size_t i = 0; i < maintenance.size(); ++i) EXPECT_EQ(maintenance[i].itemIndex, static_cast<int>(i));
  EXPECT_EQ(ShopManager::Instance()->campItems.size(), 1u);
}

}  // namespace

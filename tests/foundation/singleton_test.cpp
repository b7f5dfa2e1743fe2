// Reaching managers through Singleton<T> across scene loads, the process-wide GameManager, and the
// base for components that outlive scene loads.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "economy/ShopManager.h"
#include "foundation/GameManager.h"
#include "foundation/SingletonNonDestroy.h"
#include "gameplay/LevelManager.h"

namespace {

using foundation_test::GameFixture;

// Adds nothing of its own. The alias gives these tests the same engine and scene start-up under a
// suite name of their own.
class SingletonAccess : public GameFixture {};

TEST_F(SingletonAccess, AfterAReloadTheNewScenesManagerIsFound) {
  StartGameplay();
  LevelManager* first = LevelManager::Instance();
  ASSERT_NE(first, nullptr);
  // The handle is copied out while the first manager is alive, because the reload destroys it and
  // `first` must not be followed afterwards. Comparing handles also avoids relying on addresses,
  // which a new object may reuse.
  const eng::ObjectHandle firstHandle = first->handle();
  eng::Ref<LevelManager> old = first;

  StartGameplay();

  EXPECT_FALSE(old) << "the first scene's manager is gone";
  LevelManager* second = LevelManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->handle(), firstHandle);
  EXPECT_EQ(second, engine().FindObjectOfType<LevelManager>());
}

TEST_F(SingletonAccess, InactiveManagersAreNeverFound) {
  eng::GameObject& go = engine().CreateObject("Shop");
  ShopManager& shop = go.AddComponent<ShopManager>();
  go.SetActive(false);
  EXPECT_EQ(ShopManager::Instance(), nullptr);
  go.SetActive(true);
  EXPECT_EQ(ShopManager::Instance(), &shop);
}

TEST_F(SingletonAccess, ADestroyedManagerGivesWayToTheNextActiveOne) {
  eng::GameObject& a = engine().CreateObject("ShopA");
  a.AddComponent<ShopManager>();
  eng::GameObject& b = engine().CreateObject("ShopB");
  ShopManager& second = b.AddComponent<ShopManager>();
  // With two active shops the lookup settles on the one created first. Asking before the
  // destruction also means a remembered answer would have to be given up later.
  ASSERT_EQ(ShopManager::Instance(), a.GetComponent<ShopManager>());
  engine().Destroy(a);
  engine().Tick(1.0 / 60.0);
  EXPECT_EQ(ShopManager::Instance(), &second);
}

TEST_F(SingletonAccess, GameManagerIsOneObjectForTheWholeProcess) {
  GameManager& before = GameManager::Instance();
  EXPECT_FLOAT_EQ(before.soundvalue, 0.5f);
  EXPECT_FLOAT_EQ(before.musicvalue, 0.2f);
  StartGameplay();
  StartGameplay();
  // Addresses are compared, so a fresh object holding the same default volumes would still fail.
  EXPECT_EQ(&GameManager::Instance(), &before);
  EXPECT_FLOAT_EQ(GameManager::Instance().soundvalue, 0.5f);
  EXPECT_FLOAT_EQ(GameManager::Instance().musicvalue, 0.2f);
}

// The type passes itself to the base, and its empty body means that surviving and staying single
// come from the base alone.
class Keeper : public SingletonNonDestroy<Keeper> {};

TEST_F(SingletonAccess, ASurvivingComponentStaysSingleAcrossLoads) {
  // Two scenes build the same object, so the survivor of scene 20 meets a rival when 21 loads.
  for (int index : {20, 21}) {
    engine().RegisterScene(index, "WithKeeper", [](eng::Engine& e) { e.CreateObject("Keeper").AddComponent<Keeper>(); });
  }
  ASSERT_TRUE(engine().LoadScene(20));
  engine().Tick(1.0 / 60.0);
  Keeper* first = Keeper::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->gameObject().isPersistent());

  ASSERT_TRUE(engine().LoadScene(21));  // brings a second copy, which removes itself
  engine().Tick(1.0 / 60.0);
  engine().Tick(1.0 / 60.0);
  EXPECT_EQ(Keeper::instance.get(), first);
  // The pointer check alone would pass with a spare copy still in the scene.
  EXPECT_EQ(engine().FindObjectsOfType<Keeper>().size(), 1u);
}

}  // namespace

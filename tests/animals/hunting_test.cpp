// Animals, weapons and meat in the real gameplay scene: the walk and the charge, damage from the
// car and from weapons, the meat and its quest rule, the weapon hand-over and the player's death.
#include <gtest/gtest.h>

#include "animals/AnimalAI.h"
#include "animals/AnimalSpawner.h"
#include "animals/FoodPickup.h"
#include "animals/PlayerDeath.h"
#include "animals/WeaponsManager.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "platform/character/Weapon.h"
#include "platform/physics/BoxCollider.h"
#include "platform/log/Log.h"
#include "quests/QuestsManager.h"
#include "scenes/HuntBuild.h"
#include "tutorial/InstructionManager.h"

namespace {

using gameplay_test::Gameplay;

// The running gameplay scene with the player at a known spot; the tests place animals relative to
// that spot or far away from it.
class Hunting : public Gameplay {
 protected:
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
    Frame();
    // Written after the first frame, so that whatever the start of the scene left in the time
    // scale and the game-over flag is replaced.
    eng::Time::SetTimeScale(1.f);
    Level().isGameOver = false;
    player = &Fps();
    // The boar test counts on this place: its boar at z = -4.5 stands 1.5 m in front of the
    // player.
    player->transform().SetPosition({0.f, 1.f, -6.f});
  }
  // Walk points at `points` under a fresh parent.
  eng::GameObject& WalkPoints(std::initializer_list<glm::vec3> points) {
    eng::GameObject& parent = engine().CreateObject("WalkPoints" + std::to_string(++made_));
    int i = 0;
    for (glm::vec3 p : points) parent.CreateChild("P" + std::to_string(i++)).transform().SetPosition(p);
    return parent;
  }
  AnimalAI& Spawn(int kind, glm::vec3 at, eng::GameObject* points) {
    AnimalAI* a = AnimalSpawner::Instance()->Spawn(kind, at, points);
    EXPECT_NE(a, nullptr);
    return *a;
  }
  // Counts active pieces only, so an inactive pickup in the scene does not disturb the before and
  // after comparison.
  int Meat() {
    int n = 0;
    for (FoodPickup* f : engine().FindObjectsOfType<FoodPickup>()) n += f->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }
  eng::FirstPersonController* player = nullptr;
  // Numbers the parents, so each call of WalkPoints makes one with its own name.
  int made_ = 0;
};

TEST_F(Hunting, ACarHitTakesTheWholeSpeedAndOnlyAFatalOneKills) {
  AnimalAI& deer = Spawn(hunt::kDeer, {20.f, 0.f, 20.f}, &WalkPoints({{22.f, 0.f, 20.f}}));
  deer.hitPoints = 30.f;
  // The cast cuts 12.9 down to 12, which leaves 30 - 12 = 18 hit points.
  deer.Take_Damage(deer.transform().position(), static_cast<int>(12.9f), false);
  EXPECT_FLOAT_EQ(deer.hitPoints, 18.f);
  EXPECT_FALSE(deer._isDie);
  deer.Take_Damage(deer.transform().position(), 12, false);
  EXPECT_FLOAT_EQ(deer.hitPoints, 6.f);
  // The third blow takes 12 from the remaining 6, and only now is the deer dead.
  deer.Take_Damage(deer.transform().position(), 12, false);
  EXPECT_TRUE(deer._isDie);
  // The weapon flag of a blow after death must not turn the car's kill into a weapon kill.
  deer.Take_Damage(deer.transform().position(), 12, true);  // later blows only bleed
  EXPECT_FALSE(deer.isKilledWithGun());
}

TEST_F(Hunting, AWeaponKillLeavesMeatAfterTwoSecondsAndACarKillLeavesNone) {
  struct Row {
    bool isGun;
    int meat;
  };
  for (const Row r : {Row{true, 1}, Row{false, 0}}) {
    SCOPED_TRACE(r.isGun);
    const int before = Meat();
    AnimalAI& deer = Spawn(hunt::kDeer, {20.f, 0.f, 20.f}, &WalkPoints({{22.f, 0.f, 20.f}}));
    // The Ref turns null when the deer is destroyed, so its end can be tested without touching the
    // dead object through `deer`.
    const eng::Ref<AnimalAI> ref(&deer);
    deer.Take_Damage(deer.transform().position(), 1000, r.isGun);
    // The two runs lie on either side of the 2 s mark: 1.5 s is before it, 2.5 s after it.
    Run(1.5);
    EXPECT_TRUE(ref) << "gone before its 2 s";
    EXPECT_EQ(Meat(), before);
    Run(1.0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Meat() - before, r.meat);
  }
}

TEST_F(Hunting, AShyAnimalWalksBetweenItsPointsAndRunsBackWhenThePlayerComes) {
  AnimalAI& deer = Spawn(hunt::kDeer, {20.f, 0.f, 20.f}, &WalkPoints({{24.f, 0.f, 20.f}}));
  // At 1 m/s the deer gets from x = 20 to 21 on its way to the point at 24.
  Run(1.0);
  EXPECT_FLOAT_EQ(deer._speed, 1.f);
  EXPECT_NEAR(deer.transform().position().x, 21.f, 0.1f);
  deer.TogglePlayerInrange(true);
  // A quarter of a second at 4 m/s adds another metre: 21 to 22.
  Run(0.25);
  EXPECT_FLOAT_EQ(deer._speed, 4.f);
  EXPECT_NEAR(deer.transform().position().x, 22.f, 0.15f);
}

TEST_F(Hunting, AnAnimalOffTheGroundKeepsItsHeightAndStepsOntoGroundItMeets) {
  // Far from the road's chunks there is no ground: the deer walks on at its height until it comes
  // over a slab, and then stands on the slab.
  const glm::vec3 start{-3000.f, 2.f, 300.f};
  eng::GameObject& slab = engine().CreateObject("Slab");
  slab.transform().SetPosition({-2997.f, 0.f, 300.f});
  slab.AddComponent<eng::BoxCollider>(glm::vec3(2.f, 1.f, 4.f));  // top at 0.5, from x -2998 on
  AnimalAI& deer = Spawn(hunt::kDeer, start, &WalkPoints({start + glm::vec3(4.f, 0.f, 0.f)}));
  // One metre of walking ends at x = -2999, still a metre short of the slab's edge.
  Run(1.0);
  EXPECT_NEAR(deer.transform().position().x, -2999.f, 0.1f);
  EXPECT_FLOAT_EQ(deer.transform().position().y, 2.f);
  // After 2.5 s in all the deer is at x = -2997.5, half a metre onto the slab, and its height has
  // gone from 2 to 0.5.
  Run(1.5);
  EXPECT_NEAR(deer.transform().position().x, -2997.5f, 0.15f);
  EXPECT_NEAR(deer.transform().position().y, 0.5f, 1e-3f);
}

TEST_F(Hunting, AWalkPointParentWithNoPointsLeavesTheAnimalStandingAndIsLoggedOnce) {
  eng::LogCapture log;
  AnimalAI& deer = Spawn(hunt::kDeer, {20.f, 0.f, 20.f}, &WalkPoints({}));
  Run(0.5);
  // Asked to move a second time, the animal meets the same empty parent again; the count below
  // shows that this adds no second line.
  deer.StartMoving();
  Run(0.5);
  EXPECT_FALSE(deer.isMoving());
  EXPECT_EQ(deer.transform().position(), glm::vec3(20.f, 0.f, 20.f));
  int lines = 0;
  for (const std::string& l : log.errorLines()) lines += l.find("no walk points") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Hunting, AChargingAnimalShowsTheAttackHintOncePerApproachAndTargetsTheCarWhileDriving) {
  AnimalAI& boar = Spawn(hunt::kBoar, {0.f, 0.f, -4.5f}, &WalkPoints({{10.f, 0.f, 10.f}}));
  InstructionManager& hints = *InstructionManager::Instance();
  boar.TogglePlayerInrange(true);
  Frame();
  EXPECT_EQ(hints.curIndex, 11);
  EXPECT_EQ(boar._currentPoint.get(), &player->gameObject());
  // Cleared by hand, so that a hint raised a second time would show up as 11 again.
  hints.curIndex = 0;
  Run(0.5);
  EXPECT_EQ(hints.curIndex, 0) << "the hint was raised again while the boar stood at the player";
  // Leaving the range ends the approach and lets the next one raise the hint.
  boar.TogglePlayerInrange(false);
  Frame();
  boar.TogglePlayerInrange(true);
  Frame();
  EXPECT_EQ(hints.curIndex, 11) << "a new approach shows it again";

  // Being in the car moves the target from the player to the car while the boar is still in range.
  Level().isPlayerInCar = true;
  Frame();
  EXPECT_EQ(boar._currentPoint.get(), &Cars().playerCar->gameObject());
  Level().isPlayerInCar = false;
}

TEST_F(Hunting, EatingFillsUpToAHundredAndAFullPlayerLeavesTheMeat) {
  struct Row {
    float hunger, after;
    bool eaten;
  };
  // A piece is worth 15 points: 50 becomes 65, and 95 stops at 100 instead of 110. At 100 nothing
  // is eaten and the piece stays.
  for (const Row r : {Row{95.f, 100.f, true}, Row{50.f, 65.f, true}, Row{100.f, 100.f, false}}) {
    SCOPED_TRACE(r.hunger);
    // Cloned from the meat piece of the first animal template, so the scene's own food value is
    // what gets tested.
    eng::GameObject& meat = engine().Instantiate(*AnimalSpawner::Instance()->animalTemplates[0]->GetComponent<AnimalAI>()->meatPiece);
    meat.SetActive(true);
    const eng::Ref<eng::GameObject> ref(&meat);
    Frame();
    player->hungerPoints = r.hunger;
    meat.GetComponent<FoodPickup>()->PickUpItem();
    Frame();
    EXPECT_FLOAT_EQ(player->hungerPoints, r.after);
    EXPECT_EQ(!ref, r.eaten);
    // Uneaten meat is removed, so no row leaves a piece behind for the next.
    if (ref) engine().Destroy(*ref);
  }
}

TEST(MeatQuestRule, OnlyTheHuntQuestIsCompletedByEating) {
  struct Row {
    const char* what;
    int started;  // quest under way, -1 none
    bool huntActive, huntCompleted, completes;
  };
  // Eating completes the hunt when it is active, not yet completed, and no other quest is under
  // way. The first row has an active hunt too, but the refuel quest blocks it.
  const Row rows[] = {
      {"refuel under way, hunt offered", 0, true, false, false},
      {"refuel under way, hunt not offered", 0, false, false, false},
      {"hunt under way", 1, true, false, true},
      {"hunt offered, nothing under way", -1, true, false, true},
      {"hunt done", -1, true, true, false},
      {"nothing at all", -1, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QuestsManager q;
    q.Quests.resize(QuestIndex::Count);
    if (r.started >= 0) q.Quests[static_cast<std::size_t>(r.started)].questStatus = {true, true, false, false};
    QuestStatus& hunt = q.Quests[QuestIndex::Hunt].questStatus;
    // Or-ed in, so that a hunt set going by `started` does not lose its flag again.
    hunt.isActive = hunt.isActive || r.huntActive;
    hunt.isCompleted = r.huntCompleted;
    EXPECT_EQ(FoodPickup::CompletesHuntQuest(q), r.completes);
  }
}

TEST_F(Hunting, ABoughtKnifeIsHandedOverAndKillsWhatItStrikes) {
  ShopManager& shop = *ShopManager::Instance();
  shop.weaponItems[0].isBaughted = true;  // the knife
  WeaponsManager& weapons = *WeaponsManager::Instance();
  // The hand-over comes before the selection, because the controller refuses a slot whose weapon
  // is not owned.
  weapons.ConfigureBaughtedWeapons();
  weapons.selectWeaponLocaly(shop.weaponItems[0].weaponIndex);
  ASSERT_EQ(player->currentWeapon, 1);
  auto* knife = player->weaponOrder[1]->GetComponent<eng::Weapon>();
  EXPECT_TRUE(knife->haveWeapon);
  EXPECT_EQ(knife->ammo, WeaponsManager::kAmmo);
  EXPECT_TRUE(Ui().FireButton->activeSelf());
  EXPECT_FALSE(Ui().ActionButton->activeSelf());
  EXPECT_TRUE(Ui().WeaponsButton->activeSelf());

  // A deer right in front of the camera, within the knife's reach.
  eng::Transform* cam = &player->cameraObject->transform();
  // The deer's origin is set 1.4 m ahead and 0.8 m below the line of sight, so the strike meets
  // the body rather than the feet.
  const glm::vec3 at = cam->position() + cam->forward() * 1.4f - glm::vec3(0.f, 0.8f, 0.f);
  AnimalAI& deer = Spawn(hunt::kDeer, at, &WalkPoints({at}));
  // Few enough hit points that a single strike has to be fatal.
  deer.hitPoints = 40.f;
  deer.transform().SetPosition(at);  // stood in the knife's line, off the ground
  Frame();
  ASSERT_TRUE(player->Fire());
  EXPECT_TRUE(deer._isDie);
  EXPECT_TRUE(deer.isKilledWithGun());

  // Slot 0 is empty hands: the fire button gives way to the action button again.
  weapons.selectWeaponLocaly(0);
  EXPECT_FALSE(Ui().FireButton->activeSelf());
  EXPECT_TRUE(Ui().ActionButton->activeSelf());
}

TEST_F(Hunting, AWeaponIndexOutOfRangeIsLoggedOnceAndTheOthersAreStillHandedOver) {
  eng::LogCapture log;
  ShopManager& shop = *ShopManager::Instance();
  shop.weaponItems[0].weaponIndex = 42;
  shop.weaponItems[0].isBaughted = true;
  // A second, valid purchase shows that the bad index before it does not end the hand-over.
  shop.weaponItems[1].isBaughted = true;
  WeaponsManager& weapons = *WeaponsManager::Instance();
  weapons.ConfigureBaughtedWeapons();
  // Repeated on purpose: together with the selection below, the bad slot is met three times but
  // may be logged once.
  weapons.ConfigureBaughtedWeapons();
  weapons.selectWeaponLocaly(42);
  EXPECT_EQ(player->currentWeapon, 0);
  EXPECT_TRUE(player->weaponOrder[2]->GetComponent<eng::Weapon>()->haveWeapon);
  int lines = 0;
  for (const std::string& l : log.errorLines()) lines += l.find("names weapon slot 42") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Hunting, ThePlayerDiesOnceHoweverManyBlowsAndChecksSeeIt) {
  player->hitPoints = 3.f;
  // Leaves 0.5 hit points, which already counts as dead because the limit is 1, not 0.
  player->TakeDamage(2.5f);
  EXPECT_TRUE(Level().isPlayerDead);
  EXPECT_TRUE(Level().isGameOver);
  for (int i = 0; i < 3; ++i) player->TakeDamage(10.f);
  Frame();
  Frame();
  EXPECT_EQ(player->gameObject().GetComponent<PlayerDeath>()->deaths, 1);
}

TEST_F(Hunting, TheAnimalKillTextGoesAgain) {
  Level().AnimalKilled(true);
  // The text is checked at 0.6 s, still showing, and at 3.1 s, gone.
  Run(0.6);
  EXPECT_TRUE(Refs().animalKillText->activeSelf());
  Run(2.5);
  EXPECT_FALSE(Refs().animalKillText->activeSelf());
}

}  // namespace

namespace {

// Once the station lesson is done the road's chunks put out our deer and boar at their walk points.
class ChunkAnimals : public gameplay_test::Gameplay {};

TEST_F(ChunkAnimals, TheRoadsChunksSpawnTheHuntersAnimalsWalking) {
  // Set before the scene starts, so that the chunks find the lesson done when they are made.
  Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  StartGameplay();
  Run(0.5);
  // Spawned animals sit under a patch of a chunk; the ones of active patches roam.
  int active = 0, walking = 0;
  for (AnimalAI* a : engine().FindObjectsOfType<AnimalAI>()) {
    const eng::GameObject* parent = a->gameObject().parent();
    if (!parent || parent->name == "Animals") continue;  // the start's own pair
    ++active;
    walking += a->isMoving() ? 1 : 0;
    EXPECT_NE(a->waypoints.get(), nullptr);
  }
  // Without this the comparison below would also hold for 0 animals.
  EXPECT_GT(active, 0);
  EXPECT_EQ(walking, active);
}

}  // namespace

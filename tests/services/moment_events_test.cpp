// The analytics of the moments the game has built, in the real gameplay scene: each moment done twice,
// its events counted in the sink, and its once-only key (if it has one) left se A moment outside
// its lesson sends nothing and leaves its key alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animals/AnimalAI.h"
#include "animals/AnimalSpawner.h"
#include "animals/FoodPickup.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/GameplayFixture.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/services/Analytics.h"
#include "survival/PickupObjectBehaviour.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "economy/ShopManager.h"
#include "platform/input/TouchControls.h"
#include "tutorial/TutorialsManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"

namespace {

using gameplay_test::Gameplay;

// Sets up a scene in which moments can be repeated undisturbed. The helpers put the player and the
// car into the state a moment needs, so no test has to play its way there.
class MomentEvents : public Gameplay {
 protected:
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
    Run(1.0);  // the analytics dependency check has answered
    // Set explicitly so that the waits in the moments pass in game time, whatever scale the start
    // left behind.
    eng::Time::SetTimeScale(1.f);
    Level().isGameOver = false;
    // The start's boar charges a player who stands about long enough to be killed, which ends the
    // run in a game over; these moments are not about it.
    for (AnimalAI* a : engine().FindObjectsOfType<AnimalAI>()) {
      if (a->_animalBehaviour == AnimalBehaviour::Attacking) a->gameObject().SetActive(false);
    }
  }
  std::size_t Count(const std::string& name) { return eng::AnalyticsService::Of(engine()).CountLogged(name); }
  RCCCarHandler& Handler() { return *Cars().playerCar->gameObject().GetComponent<RCCCarHandler>(); }
  CarController& Car() { return *Cars().playerCar; }
  // Puts a can into the player's hand without a pickup. The visible model, its quantity and the
  // two fields of the level describe the same held item and have to agree; in the calls below
  // index 0 is coolant, 1 engine oil and 2 gasoline.
  void Hold(int index, float litres) {
    eng::GameObject* model = Refs().PickUpObjects->child(static_cast<std::size_t>(index));
    model->SetActive(true);
    model->GetComponent<PickupObjectBehaviour>()->quantity = litres;
    Level().isHandNotEmpty = true;
    Level().currentPickUpID = index;
  }
};

// One value per tutorial key, 1 for a finished lesson and 0 for an open one, in the order the
// initialisers below rely on.
struct Lessons {
  int station, quest, hunt, lesson2, lesson3, lesson4;
};
void SetLessons(const Lessons& l) {
  Prefs::Set(PrefKeys::Gas_StationTutorial, l.station);
  Prefs::Set(PrefKeys::Quest_Tutorial, l.quest);
  Prefs::Set(PrefKeys::Hunt_Tutorial, l.hunt);
  Prefs::Set(PrefKeys::Quest_Tutorial2, l.lesson2);
  Prefs::Set(PrefKeys::Quest_Tutorial3, l.lesson3);
  Prefs::Set(PrefKeys::Quest_Tutorial4, l.lesson4);
}

TEST_F(MomentEvents, EachMomentSendsItsEventsAsOftenAsItsKeyAllows) {
  struct Row {
    const char* moment;
    Lessons lessons;
    std::function<void()> once;  // does the moment one time
    std::vector<std::string> events;
    const IntPref* onceKey;  // null: sent every time
    std::size_t sentAfterTwo;
  };
  // In the oil lesson the first three keys are done and lesson2 is open; in the coolant lesson
  // lesson2 is done as well and lesson3 is open.
  const Lessons duringOil{1, 1, 1, 0, 0, 0}, duringCoolant{1, 1, 1, 1, 0, 0}, allDone{1, 1, 1, 1, 1, 1};
  const auto killDeer = [this] {
    AnimalAI* deer = AnimalSpawner::Instance()->Spawn(0, {20.f, 0.f, 20.f}, nullptr);
    // A failure here leaves only the lambda, so the loop goes on to the counts, which then report
    // the missing event under the row's name.
    ASSERT_NE(deer, nullptr);
    deer->Take_Damage(deer->transform().position(), 1000, true);
    Run(2.5);
  };
  const auto eatMeat = [this] {
    // A new piece is made from the first animal template each time, so the second meal does not
    // depend on what is left of the first.
    eng::GameObject& meat =
        engine().Instantiate(*AnimalSpawner::Instance()->animalTemplates[0]->GetComponent<AnimalAI>()->meatPiece);
    meat.SetActive(true);
    Frame();
    // Hunger is put back to the same value before each meal, so both start from equal conditions.
    Fps().hungerPoints = 40.f;
    meat.GetComponent<FoodPickup>()->PickUpItem();
    Frame();
  };
  const auto pour = [this](int kind) {
    return [this, kind] {
      // The level is lowered before every pour. Without this the second pour would meet a car
      // already topped up by the first, and the row would not compare two equal moments.
      if (kind == 1) Car()._currentEngineOil = 10.f;
      if (kind == 0) Car()._currentWaterCoolent = 10.f;
      Hold(kind, kind == 1 ? 4.f : 2.f);
      kind == 1 ? Handler().EngineOilFilling(1) : Handler().CoolantFilling(0);
      Run(6.0);  // the gauge, the half-second gap, the follow-up's wait
    };
  };
  const auto pourGasCan = [this] {
    // Tank and can are reset on each call for the same reason as in pour: both fillings must find
    // the same room and the same amount.
    Car().fuelTank = 5.f;
    Hold(2, 10.f);
    if (eng::GameObject* gauge = Ui().Gas_Can.get()) gauge->SetActive(true);
    Handler().GasolineFilling(2);
    Run(8.0);
  };
  // Buys the lesson's can (engine oil 1, coolant 0) and presses the use button twice: the second
  // press finds the step disarmed.
  const auto buyAndOpenBonnet = [this](int kind) {
    return [this, kind] {
      // Refilled before each purchase so that the second can is not refused for lack of money.
      Prefs::Set(PrefKeys::totalCash, 5000);
      ShopManager::Instance()->BuyMaintenanceItem(kind);
      Run(0.5);
      auto& tc = engine().system<eng::TouchControls>();
      for (int press = 0; press < 2; ++press) {
        tc.Press("Use", eng::InputSource::Script);
        // A frame after the press and another after the release let the game see two separate
        // presses instead of one long one.
        Frame();
        tc.Release("Use", eng::InputSource::Script);
        Frame();
      }
      // Empties the hand again, so the second round buys its can under the same conditions as the
      // first.
      if (eng::GameObject* held = Refs().PickUpObjects->child(static_cast<std::size_t>(kind))) held->SetActive(false);
      Level().isHandNotEmpty = false;
    };
  };
  // Without a key an event goes out on each of the two rounds, hence 2; with a key only the first
  // sends, hence 1. Rows with 0 are moments outside their lesson. They reuse event names from
  // other rows to show that the lesson decides, not the action alone.
  const std::vector<Row> rows = {
      {"bonnet opened after buying the lesson's oil", duringOil, buyAndOpenBonnet(1), {"T_18_BonetOpened"}, nullptr, 2},
      {"bonnet opened after buying the lesson's coolant", duringCoolant, buyAndOpenBonnet(0), {"T_23_BonetOpened"}, nullptr,
       2},
      {"bonnet opened after the lessons", allDone, buyAndOpenBonnet(1), {"T_18_BonetOpened", "T_23_BonetOpened"}, nullptr,
       0},
      {"animal killed by a weapon", allDone, killDeer, {"T_13_AnimalKilled"}, &PrefKeys::Tutorial_Animal_Kill, 1},
      {"meat eaten", allDone, eatMeat, {"T_14_MeatCollected", "SF_T_AnimalKill_GotMeat"}, &PrefKeys::Tutorial_Meat, 1},
      {"meat eaten before the hunt lesson", {1, 1, 0, 0, 0, 0}, eatMeat, {"T_14_MeatCollected"}, &PrefKeys::Tutorial_Meat, 0},
      {"engine oil in its lesson", duringOil, pour(1), {"T_19_EngineOil_Filled", "SF_T_EngineOil_Filled"},
       &PrefKeys::Tutorial_Engine_Oil, 1},
      {"engine oil after the lessons", allDone, pour(1), {"T_19_EngineOil_Filled", "SF_T_EngineOil_Filled"},
       &PrefKeys::Tutorial_Engine_Oil, 0},
      {"coolant in its lesson", duringCoolant, pour(0), {"T_24_CoolantFilled", "SF_T_Collant_Filled"},
       &PrefKeys::Tutorial_Coolant_Oil, 1},
      {"coolant during the oil lesson", duringOil, pour(0), {"T_24_CoolantFilled"}, &PrefKeys::Tutorial_Coolant_Oil, 0},
      {"gasoline can during the lessons", duringCoolant, pourGasCan, {"T_Bottle_GasFilled"}, nullptr, 2},
      {"gasoline can after the lessons", allDone, pourGasCan, {"T_Bottle_GasFilled"}, nullptr, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.moment);
    SetLessons(r.lessons);
    // An earlier row may have set the same key, which would silence this one.
    if (r.onceKey) Prefs::Set(*r.onceKey, 0);
    std::vector<std::size_t> before;
    // All rows share one scene and one sink, and names such as T_18_BonetOpened occur in several
    // rows, so only the increase since this point is compared.
    for (const std::string& e : r.events) before.push_back(Count(e));
    r.once();
    r.once();
    for (std::size_t i = 0; i < r.events.size(); ++i) {
      EXPECT_EQ(Count(r.events[i]) - before[i], r.sentAfterTwo) << r.events[i];
    }
    // The key must be 1 after a row that sent something and still 0 after a row that did not, so a
    // moment outside its lesson does not use up its single chance.
    if (r.onceKey) EXPECT_EQ(Prefs::Get(*r.onceKey), r.sentAfterTwo > 0 ? 1 : 0) << r.onceKey->key;
  }
}

// The trip's patch events: none in the scene's first 2 s, then numbered from 1 by every patch a
// chunk enters.
class TripPatches : public Gameplay {};

TEST_F(TripPatches, PatchEventsCountFromOneOnceTripCountingIsOn) {
  StartGameplay();
  RoadGenerator& road = *RoadGenerator::Instance();
  PatchObjects& chunk = *road._chunkArray[static_cast<std::size_t>(road.currentChunkIndex)]->GetComponent<PatchObjects>();
  // Guarantees that patches 1 and 2, which are entered by hand below, exist in this chunk.
  ASSERT_GE(chunk.patchCount(), 3);
  const auto count = [&](int n) {
    return eng::AnalyticsService::Of(engine()).CountLogged("SF_Trip_Patch_" + std::to_string(n) + "_Entred");
  };
  // One second lies within the first two, so the entry below is ignored; the further 1.2 s bring
  // the scene past them and switch counting on.
  Run(1.0);
  chunk.ActivateChunks(1);
  EXPECT_EQ(count(1), 0u) << "trip counting is not on yet";
  EXPECT_EQ(TutorialsManager::Instance()->PatchesCheck, 0);
  Run(1.2);
  ASSERT_TRUE(TutorialsManager::Instance()->check);
  ASSERT_EQ(TutorialsManager::Instance()->PatchesCheck, 0) << "the car stood still: no patch entered meanwhile";
  // The event number is a running count and not the index of the patch. Entering 2, 1, 2 gives the
  // numbers 1, 2, 3, and the second visit to patch 2 counts again.
  for (int p : {2, 1, 2}) chunk.ActivateChunks(p);
  EXPECT_EQ(count(1), 1u);
  EXPECT_EQ(count(2), 1u);
  EXPECT_EQ(count(3), 1u);
  EXPECT_EQ(count(4), 0u);
}

}  // namespace

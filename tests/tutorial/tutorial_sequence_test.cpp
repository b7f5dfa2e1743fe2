// The first-play tutorial in the real gameplay scene: its state rebuilt from the keys at every
// start, the station lesson's triggers, and the faults that used to stall the first trip.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "economy/ShopManager.h"
#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "platform/environment/DayAndNightController.h"
#include "stations/GasPumpScript.h"
#include "stations/RefuelingManager.h"
#include "tutorial/GasStationTutorialEnterance.h"
#include "tutorial/Gas_Station_Exit.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"

namespace {

using eng::GameObject;

constexpr double kFrame = 1.0 / 60.0;

// Fixture for the full gameplay scene. The store outlives a scene load, so calling Start() a
// second time within one test acts as quitting and playing again.
class Tutorial : public foundation_test::GameFixture {
 public:  // the table rows reach the helpers
  void Run(double seconds) {
    // Counts its own time in fixed frames instead of reading the engine's clock, so it ends after
    // the same number of ticks even if the game's time is frozen.
    for (double t = 0.0; t < seconds; t += kFrame) engine().Tick(kFrame);
  }
  // A start of play on the store as it is: the scene loads and its components start.
  void Start() {
    StartGameplay();
    Run(0.1);
  }
  // This and the helpers below look their object up on each call and keep nothing, so they remain
  // right after a second Start() has loaded the scene again. A reference a test took before that
  // call does not.
  TutorialsManager& tm() { return *TutorialsManager::Instance(); }
  eng::DayAndNightController* clock() {
    auto clocks = engine().FindObjectsOfType<eng::DayAndNightController>();
    // Null when the scene has no such controller, so callers assert on it first. The other lookups
    // here dereference at once and need their object to exist.
    return clocks.empty() ? nullptr : clocks.front();
  }
  QuestsManager& quests() { return *QuestsManager::Instance(); }
  UIManager& ui() { return *UIManager::Instance(); }
  CarController& car() { return *CarManager::Instance()->playerCar; }
  RCCCarHandler& handler() { return *car().gameObject().GetComponent<RCCCarHandler>(); }
  RefuelingManager& meter() { return *RefuelingManager::Instance(); }
  GasPumpScript& pump() { return *engine().FindObjectsOfType<GasPumpScript>().front(); }
  GameObject* Named(const char* name) { return engine().Find(name); }
  eng::Collider& carTrigger() {
    return *car().gameObject().FindChild("CarTutorialCollider")->GetComponent<eng::Collider>();
  }
  // The tutorial car meets a lesson trigger, as driving through it does.
  template <class Trigger>
  void Drive(Trigger& trigger) {
    eng::Engine::DeferScope defer(engine());
    trigger.OnTriggerEnter(carTrigger());
  }
  std::string PopUp() {
    // An empty string means that no message is up, whether the panel is missing or hidden. The
    // text is read from the first child of the panel's second child, so reordering the panel's
    // children breaks this helper.
    GameObject* p = ui().popUpPanel.get();
    if (!p || !p->activeInHierarchy()) return {};
    return p->child(1)->child(0)->GetComponent<eng::Text>()->text;
  }
  // A missing reference counts as not shown, and so does an object that is on under a parent that
  // is off.
  static bool Shown(const eng::Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
};

// ---- a restart at each lesson boundary resumes where the player left off

struct Boundary {
  // Also becomes the suffix of the test's name, so it must be unique and made of letters and
  // digits only.
  const char* name;
  std::vector<std::pair<const char*, int>> keys;  // stored before the restart
  // A plain function pointer, so the lambdas in the table can capture nothing. That is why the
  // fixture and both managers are passed in.
  void (*check)(Tutorial&, TutorialsManager&, QuestsManager&);
};

// Found by GoogleTest through the argument's namespace, so a failing row is reported by its name
// rather than as raw bytes.
void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

class RestartAt : public Tutorial, public ::testing::WithParamInterface<Boundary> {};

TEST_P(RestartAt, ResumesWhereThePlayerLeftOff) {
  Start();  // the first run writes its defaults
  // Written between two starts: the row's values replace the defaults of the first run, and the
  // second start has to rebuild the tutorial from them. A key that the row leaves out keeps what
  // the first run gave it.
  for (const auto& [key, value] : GetParam().keys) Prefs::SetInt(key, value);
  Start();
  GetParam().check(*this, tm(), quests());
}

// The rows follow the order of play and their keys pile up, so each describes a player one step
// further on. A check looks at what the second start made of the keys, not at the keys the row
// stored, except where that start may change or remove them.
const Boundary kBoundaries[] = {
    {"DuringTheWalk", {},
     [](Tutorial&, TutorialsManager& tm, QuestsManager&) {
       EXPECT_TRUE(tm.Footsteps->activeSelf()) << "the walk starts again from the beginning";
       EXPECT_TRUE(tm.MagicRing->activeSelf());
       EXPECT_EQ(InstructionManager::Instance()->curIndex, 12);
     }},
    {"AfterTheWalk", {{"Movement_Tutorial", 1}},
     [](Tutorial&, TutorialsManager& tm, QuestsManager&) {
       EXPECT_FALSE(tm.Footsteps->activeSelf());
       EXPECT_FALSE(tm.MagicRing->activeSelf());
       EXPECT_TRUE(UIManager::Instance()->QuestButton->GetComponent<eng::Button>()->interactable);
       EXPECT_EQ(InstructionManager::Instance()->curIndex, 25) << "drive to the gas station";
     }},
    {"AfterTheCarLesson", {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}},
     [](Tutorial&, TutorialsManager& tm, QuestsManager&) {
       EXPECT_TRUE(tm.Gas_Trigger->activeSelf()) << "the station lesson is still ahead";
       EXPECT_EQ(Prefs::Get(PrefKeys::Quest_Tutorial), 0);
     }},
    // The lesson's refuelling marks the tank filled; the exit trigger was never reached.
    {"AfterTheLessonsRefuellingBeforeTheExit",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"GasHasBeenFilled", 1}},
     [](Tutorial& t, TutorialsManager& tm, QuestsManager& q) {
       // The row never stores this key or the quest key below. The start has to derive both from
       // the filled tank.
       EXPECT_EQ(Prefs::Get(PrefKeys::Gas_StationTutorial), 1);
       EXPECT_EQ(Prefs::Get(PrefKeys::Quest_Tutorial), 1) << "the exit's lasting steps are applied";
       for (const auto* part : {&tm.bootspace, &tm.bonnet, &tm.GasolinePoint}) EXPECT_EQ((*part)->tag, "Usable");
       EXPECT_FALSE(q.Hungry);
       // The flag is checked before and after the wait, so it must be the timer running out,
       // within 31 s, that makes the player hungry and not the restart itself.
       t.Run(31.0);
       EXPECT_TRUE(q.Hungry) << "the hunger timer of the exit runs";
     }},
    {"AfterTheStationLesson", {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}},
     [](Tutorial&, TutorialsManager& tm, QuestsManager&) {
       EXPECT_FALSE(tm.Gas_Trigger->activeSelf());
       EXPECT_TRUE(UIManager::Instance()->StoreButton->GetComponent<eng::Button>()->interactable);
     }},
    // The knife was bought, the meat never picked up: the hunt starts again from the purchase.
    {"AfterTheKnifeBeforeTheMeat",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1}},
     [](Tutorial&, TutorialsManager&, QuestsManager&) { EXPECT_FALSE(Prefs::HasKey("Hunt_Tutorial")); }},
    {"AfterTheHunt",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1},
      {"HunTutorialPart", 1}},
     [](Tutorial&, TutorialsManager&, QuestsManager& q) {
       // Only HunTutorialPart differs from the row above. With it the hunt key survives the
       // restart; without it the start deletes the key.
       EXPECT_EQ(Prefs::Get(PrefKeys::Hunt_Tutorial), 1);
       EXPECT_TRUE(q.EngineOil) << "the engine-oil lesson is offered next";
     }},
    {"AfterTheEngineOil",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1},
      {"HunTutorialPart", 1}, {"Quest_Tutorial2", 1}},
     [](Tutorial&, TutorialsManager&, QuestsManager& q) { EXPECT_TRUE(q.Coolant) << "the coolant lesson is offered next"; }},
    // The coolant filled, the camp night still ahead: the camp lesson is offered once night falls.
    {"AfterTheCoolantBeforeTheCamp",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1},
      {"HunTutorialPart", 1}, {"Quest_Tutorial2", 1}, {"Quest_Tutorial3", 1}},
     [](Tutorial& t, TutorialsManager&, QuestsManager& q) {
       eng::DayAndNightController* clock = t.clock();
       ASSERT_TRUE(clock);
       // Stopping the clock keeps it at 0.1 for the whole wait, so the night cannot end before the
       // lesson is offered.
       clock->timeMultiplier = 0.f;
       clock->currentTime = 0.1f;  // night
       EXPECT_FALSE(q.Camping);
       t.Run(90.0);
       EXPECT_TRUE(q.Camping) << "the camp lesson is offered at night";
       // Being offered is not being finished: the camp's own key must still be 0.
       EXPECT_EQ(Prefs::Get(PrefKeys::Quest_Tutorial4), 0);
     }},
    // The clock already jumped to the first night once: a restart by day does not jump it again,
    // and the camp lesson waits for a real night.
    {"AfterTheNightJumpBeforeTheCamp",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1},
      {"HunTutorialPart", 1}, {"Quest_Tutorial2", 1}, {"Quest_Tutorial3", 1}, {"TimerTutorial", 1}},
     [](Tutorial& t, TutorialsManager&, QuestsManager& q) {
       eng::DayAndNightController* clock = t.clock();
       ASSERT_TRUE(clock);
       // With the clock stopped at midday, the only thing that could move it off 0.5 is a jump,
       // which makes the exact comparison below meaningful.
       clock->timeMultiplier = 0.f;
       clock->currentTime = 0.5f;  // midday
       q.QuestTimer = true;        // as a coolant completion in this run would leave it
       t.Run(60.0);
       EXPECT_FLOAT_EQ(clock->currentTime, 0.5f) << "no second jump to night";
       EXPECT_FALSE(q.Camping);
       // The camp flag alone would miss a quest that was activated directly, so the entry's own
       // status is checked as well.
       EXPECT_FALSE(q.Quests[4].questStatus.isActive);
     }},
    {"AfterTheCamp",
     {{"Movement_Tutorial", 1}, {"Car_Tutorials", 1}, {"Gas_StationTutorial", 1}, {"Quest_Tutorial", 1}, {"Hunt_Tutorial", 1},
      {"HunTutorialPart", 1}, {"Quest_Tutorial2", 1}, {"Quest_Tutorial3", 1}, {"Quest_Tutorial4", 1}},
     [](Tutorial&, TutorialsManager&, QuestsManager& q) {
       // Joined with or, so a single lesson still on offer fails the row.
       EXPECT_FALSE(q.Hungry || q.EngineOil || q.Coolant) << "no lesson is offered once the tutorial is over";
     }},
};

INSTANTIATE_TEST_SUITE_P(Lessons, RestartAt, ::testing::ValuesIn(kBoundaries),
                         [](const ::testing::TestParamInfo<Boundary>& i) { return std::string(i.param.name); });

// ---- the station lesson

TEST_F(Tutorial, TheFirstRunsCashPaysForTheStationLessonAndOnlyTheLesson) {
  Start();
  // The expected order below depends on these two starting values, so the test stops here if the
  // first run's defaults change.
  ASSERT_EQ(Prefs::Get(PrefKeys::totalCash), 400);
  ASSERT_FLOAT_EQ(car().fuelTank, 4.f);
  pump().PickUpItem();
  // Grabbing the nozzle takes time after the pick-up. Fuelling is started only once the pump
  // reports it as grabbed.
  Run(2.0);
  ASSERT_TRUE(pump().grabbed);
  handler().FuelingStart();
  EXPECT_EQ(PopUp(), "") << "the lesson is never refused for cash";
  EXPECT_TRUE(meter().refuelingMode);
  // Worked out: 400 less 150 leaves 250, and 250 at 25 a litre is 10 litres.
  EXPECT_FLOAT_EQ(meter().fuelOrdered, 10.f) << "the 10 litres that 400 buys at 25, less the 150 kept for the later lessons";
}

TEST_F(Tutorial, AfterTheLessonAFullTankTheCashCannotCoverIsRefused) {
  Start();
  // Set after the start and on top of the same first-run cash, so the finished lesson is what
  // turns the accepted order of the test above into a refusal.
  Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  pump().PickUpItem();
  Run(2.0);
  handler().FuelingStart();
  EXPECT_EQ(PopUp(), "You don't have enough cash");
  EXPECT_FALSE(meter().refuelingMode);
}

TEST_F(Tutorial, TheEntranceStartsTheLessonAndReportsTheStationOncePerInstallation) {
  Start();
  auto& entrance = *engine().FindObjectsOfType<GasStationTutorialEnterance>().front();
  EXPECT_TRUE(Shown(entrance.Direction_Arrows));
  Drive(entrance);
  EXPECT_TRUE(tm().EntranceInGasStation);
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 26);
  EXPECT_EQ(tm().Door->tag, "Untagged");
  EXPECT_EQ(Prefs::Get(PrefKeys::Tutorial_4_ReahedGasStation), 1);
  // The third object is checked twice, hidden straight after the entrance and visible 3.1 s later,
  // which shows that it appears on a delay and not at once.
  EXPECT_FALSE(Shown(entrance.third));
  Run(3.1);
  EXPECT_TRUE(Shown(entrance.first) && Shown(entrance.second) && Shown(entrance.third));

  // The lesson replayed after a restart sends nothing a second time.
  auto& analytics = eng::AnalyticsService::Of(engine());
  ASSERT_EQ(analytics.CountLogged("T_4_ReachedGasStation"), 1u);
  // The station lesson was never finished, so this start offers it again. The entrance is looked
  // up afresh because the earlier reference belongs to the scene that was just replaced.
  Start();
  Drive(*engine().FindObjectsOfType<GasStationTutorialEnterance>().front());
  Run(0.1);
  EXPECT_EQ(eng::AnalyticsService::Of(engine()).CountLogged("T_4_ReachedGasStation"), 1u);
}

TEST_F(Tutorial, TheExitDoesNothingUntilTheLessonsRefuellingThenFinishesTheLesson) {
  Start();
  auto& exit = *engine().FindObjectsOfType<Gas_Station_Exit>().front();
  // Driven through too early, the exit must also stay active, because the same trigger is needed
  // again once the refuelling is done.
  Drive(exit);
  EXPECT_EQ(Prefs::Get(PrefKeys::Gas_StationTutorial), 0);
  EXPECT_TRUE(exit.gameObject().activeSelf());

  // The flag is set directly, so the exit is tested without running the pump. It alone separates
  // this drive from the one above that did nothing.
  tm().fuelUp = true;
  Drive(exit);
  EXPECT_EQ(Prefs::Get(PrefKeys::Gas_StationTutorial), 1);
  EXPECT_EQ(Prefs::Get(PrefKeys::Quest_Tutorial), 1);
  EXPECT_FALSE(exit.gameObject().activeSelf());
  EXPECT_FALSE(Shown(exit.Blocker));
  EXPECT_EQ(exit.pumpHandle->tag, "Usable");
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 1);
  EXPECT_FALSE(tm().EntranceInGasStation);
}

// ---- the tutorial manager's own operations

TEST_F(Tutorial, PrefSetMarksEveryTutorialKeySoTheCampQuestAndTheLiftAreOffered) {
  Start();
  tm().PrefSet();
  for (const char* key : {"Movement_Tutorial", "Car_Tutorials", "Gas_StationTutorial", "Quest_Tutorial", "Hunt_Tutorial",
                          "HunTutorialPart", "Quest_Tutorial2", "Quest_Tutorial3", "Quest_Tutorial4"}) {
    // The default of -1 tells a key that was never written apart from one stored as 0.
    EXPECT_EQ(Prefs::GetInt(key, -1), 1) << key;
  }
}

TEST_F(Tutorial, TheWeaponsButtonIsShownExactlyWhileAWeaponIsOwned) {
  struct Row {
    int huntTutorial;
    bool owned;
  };
  // All four pairings of the hunt key and ownership, so a button that followed the key instead of
  // the weapon would fail two of them.
  for (const Row row : {Row{0, false}, Row{0, true}, Row{1, false}, Row{1, true}}) {
    Start();
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
    Prefs::Set(PrefKeys::HunTutorialPart, 1);
    Prefs::Set(PrefKeys::Hunt_Tutorial, row.huntTutorial);
    // Only the first weapon is changed. The rows without one rely on the loaded scene leaving the
    // others unowned.
    ShopManager::Instance()->weaponItems[0].isBaughted = row.owned;
    // This is the manager's own Start, not the fixture's. It is run again by hand because the keys
    // and the ownership were set after the scene had started, and a reload could replace the
    // ownership.
    tm().Start();
    EXPECT_EQ(ui().WeaponsButton->activeSelf(), row.owned) << "hunt lesson key " << row.huntTutorial;
  }
}

TEST_F(Tutorial, TheWalkOpensAllButTheLastGatingColliderAndCopesWithNone) {
  Start();
  for (int n : {0, 1, 4}) {
    std::vector<GameObject*> made;
    tm().TutorialColliders.clear();
    for (int i = 0; i < n; ++i) {
      GameObject& c = engine().CreateObject("Gate" + std::to_string(i));
      c.SetActive(false);
      tm().TutorialColliders.emplace_back(&c);
      made.push_back(&c);
    }
    tm().start_Tutorial();
    // With 4 gates, 0 to 2 open and 3 stays shut, the same index that TutorialDetector opens when
    // the player reaches it. A single gate is also the last one and stays shut. With none the loop
    // has nothing to check, and the call only has to return.
    for (int i = 0; i < n; ++i) EXPECT_EQ(made[static_cast<std::size_t>(i)]->activeSelf(), i + 1 < n) << n << " colliders";
  }
}

TEST_F(Tutorial, TheWalkingInputIsGatedByTheLessonsStep) {
  Start();
  struct Row {
    int movement, gas;
    bool offTheMovement, restrict, entrance;
    glm::vec2 in, out;
  };
  // The fifth row also shows the limits: an input of 2 and -3 comes out as 1 and -1. The last two
  // differ from the standing row in one way each that matters: being in the station without the
  // restriction, or having finished the lesson, which overrides the restriction.
  const Row rows[] = {
      {0, 0, false, false, false, {0.7f, -1.f}, {0.f, 0.f}},      // forward only, never back
      {0, 0, false, false, false, {0.5f, 1.f}, {0.f, 0.9f}},      // and at most 0.9
      {0, 0, true, false, false, {0.5f, 1.f}, {0.5f, 0.f}},       // held at the ring
      {1, 0, false, true, false, {0.5f, 1.f}, {0.f, 0.f}},        // standing at the pump
      {1, 0, false, false, true, {2.f, -3.f}, {1.f, -1.f}},       // free in the station
      {1, 1, false, true, false, {0.5f, -1.f}, {0.5f, -1.f}},     // after the lessons: free
  };
  for (const Row& r : rows) {
    // Both keys and all three flags are written for every row, so no row depends on what the one
    // before it left.
    Prefs::Set(PrefKeys::Movement_Tutorial, r.movement);
    Prefs::Set(PrefKeys::Gas_StationTutorial, r.gas);
    tm().OffTheMovement = r.offTheMovement;
    tm().restrictPlayerMovement = r.restrict;
    tm().EntranceInGasStation = r.entrance;
    const glm::vec2 out = tm().GateWalkInput(r.in);
    // On failure the five settings are printed side by side as digits. The row standing at the
    // pump, for example, reads 10010: movement done, station lesson not, not held at the ring,
    // restricted, not in the station.
    EXPECT_FLOAT_EQ(out.x, r.out.x) << r.movement << r.gas << r.offTheMovement << r.restrict << r.entrance;
    EXPECT_FLOAT_EQ(out.y, r.out.y) << r.movement << r.gas << r.offTheMovement << r.restrict << r.entrance;
  }
}

}  // namespace

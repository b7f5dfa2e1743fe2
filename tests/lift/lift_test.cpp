// The hitch-hiker lift in the real gameplay scene: boarding at a stop, the ride as the odometer counts
// it, the drop at a later stop and the quest's completion, and the stops built short of figures.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "lift/Bus_Candidates_List.h"
#include "lift/CandidateBehavior.h"
#include "lift/Check_If_Quest_Enable.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "quests/QuestRecords.h"
#include "quests/QuestsManager.h"
#include "vehicle/CarController.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"

namespace {

using gameplay_test::Gameplay;

class Lift : public Gameplay {
 protected:
  // The first start writes the first-run defaults; the trip then starts again after every lesson,
  // well past the first mile, with the lift service due.
  void StartAfterTheLessons() {
    StartGameplay();
    for (auto key : {PrefKeys::Movement_Tutorial, PrefKeys::Car_Tutorials, PrefKeys::Gas_StationTutorial,
                     PrefKeys::Hunt_Tutorial, PrefKeys::Quest_Tutorial, PrefKeys::Quest_Tutorial2,
                     PrefKeys::Quest_Tutorial3, PrefKeys::Quest_Tutorial4}) {
      Prefs::Set(key, 1);
    }
    Prefs::Set(PrefKeys::carMiles, 12.f);
    Prefs::Set(PrefKeys::LiftService, 1);
    StartGameplay();
  }
  void Start() {
    StartAfterTheLessons();
    Frame();
    // Midday, and the clock stands.
    if (auto* sky = Refs().DayAndNightController->GetComponent<eng::DayAndNightController>()) {
      sky->timeMultiplier = 0.f;
      sky->currentTime = 0.5f;
    }
    Run(1.5);  // the quest chain offers the lift
    ASSERT_EQ(Quests().countQuest, QuestIndex::Lift);
    Quests().StartQuest(QuestIndex::Lift);
    ASSERT_TRUE(Level().Lift_Quest_Started);
    Level().isPlayerInCar = true;
  }
  QuestsManager& Quests() { return *QuestsManager::Instance(); }
  CarController& Car() { return *Cars().playerCar; }

  // The stops of the live chunks, in road order.
  std::vector<Bus_Candidates_List*> Stops() {
    std::vector<Bus_Candidates_List*> out;
    for (const auto& chunk : RoadGenerator::Instance()->_chunkArray) {
      for (const auto& s : chunk->GetComponent<PatchObjects>()->_bus_Stop_List) out.push_back(s.get());
    }
    return out;
  }
  // The car reaches the stop: its patch is live (the stop has started) and the car drives into its zone.
  void Enter(Bus_Candidates_List& stop) {
    Wake(stop);
    eng::Engine::DeferScope defer(engine());
    Level().StopEntered(*stop.zone());
  }
  void Wake(Bus_Candidates_List& stop) {
    bool woke = false;
    for (eng::GameObject* go = &stop.gameObject(); go; go = go->parent()) {
      if (!go->activeSelf()) {
        go->SetActive(true);
        woke = true;
      }
    }
    if (woke) Frame();
  }
  // Runs frames until `done` holds, at most `seconds`.
  template <class F>
  bool RunUntil(F done, double seconds, double frame = kFrame) {
    for (int i = 0, n = static_cast<int>(seconds / frame); i < n; ++i) {
      if (done()) return true;
      engine().Tick(frame);
    }
    return done();
  }
  void Board(Bus_Candidates_List& stop) {
    Enter(stop);
    ASSERT_EQ(Level()._Ref_Candidates.get(), &stop);
    ASSERT_TRUE(RunUntil([&] { return Level().picked_Candidates; }, 40.0));
  }
  // The completion panel's two lines of text.
  std::string CompletionLines() {
    std::string out;
    eng::GameObject* frame = Ui().tutorialCompletePanel->child(0);
    for (std::size_t c = 0; c < frame->childCount(); ++c) {
      if (auto* text = frame->child(c)->GetComponent<eng::Text>()) out += text->text + "|";
    }
    return out;
  }
};

TEST_F(Lift, BoardingSeatsEachShownFigureOnceHowEverManyTimesTheyWave) {
  Start();
  Bus_Candidates_List& stop = *Stops().at(0);
  Enter(stop);
  const std::size_t shown = stop.candidates_List_After_Shuffling.size();
  ASSERT_GE(shown, 2u);
  EXPECT_FALSE(Car().canControl);
  EXPECT_TRUE(Cars().cut_Scene_Camera->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return Level().candidates_List.size() == shown; }, 20.0));
  // Every figure's wave ends in a call to board; the later ones, during the walk and after it, must
  // neither send the lead round the car again nor count the ride afresh.
  for (int i = 0; i < 3; ++i) {
    Level().check_Patch_For_Candidates(0);
    Run(1.0);
  }
  ASSERT_TRUE(RunUntil([&] { return Level().picked_Candidates; }, 30.0));
  const float boarded = Level().boardingMiles();
  Car()._TotalMiles += 0.5f;
  Level().check_Patch_For_Candidates(0);
  Run(12.0);
  EXPECT_EQ(Level().Seated_Candidates_In_Car_List.size(), shown);
  EXPECT_EQ(Level().candidates_List.size(), shown);
  EXPECT_FLOAT_EQ(Level().boardingMiles(), boarded);
  EXPECT_NEAR(Level()._Check_Miles_For_Dropping_Candidates, 0.5f, 1e-4f);
  EXPECT_TRUE(Car().canControl);
  EXPECT_FALSE(Cars().cut_Scene_Camera->activeSelf());
  EXPECT_FALSE(stop.parent_Candidates->activeInHierarchy());
}

TEST_F(Lift, OnFootAStopPicksNobodyUp) {
  Start();
  Level().isPlayerInCar = false;
  Bus_Candidates_List& stop = *Stops().at(0);
  Enter(stop);
  Run(10.0);
  EXPECT_FALSE(Level()._Ref_Candidates);
  EXPECT_FALSE(Level().picked_Candidates);
  EXPECT_FALSE(stop.zone()->_Hurdle_Point);
}

// The ride counts what the car's odometer counted since boarding, whatever the frame rate: a drive
// sampled a frame at a time on a real-time beat loses most of it at high frame rates.
TEST_F(Lift, TheRideIsWhatTheOdometerCountedAtAnyFrameRate) {
  for (const double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    TearDown();
    SetUp();
    Start();
    Board(*Stops().at(0));
    const float boarded = Level().boardingMiles();
    EXPECT_FLOAT_EQ(boarded, Car()._TotalMiles);
    for (int i = 0, n = static_cast<int>(8.0 * fps); i < n; ++i) {
      Car().rigid()->velocity = glm::vec3(25.f, 0.f, 0.f);
      engine().Tick(1.0 / fps);
    }
    const float driven = Car()._TotalMiles - boarded;
    EXPECT_GT(driven, 0.1f);
    EXPECT_NEAR(Level()._Check_Miles_For_Dropping_Candidates, driven, 1e-4f);
  }
}

// More than eight miles opens the drop points, and a drop takes place only then.
TEST_F(Lift, TheDropNeedsMoreThanEightMilesSinceBoarding) {
  struct Case {
    float miles;
    bool opens;
  };
  const Case cases[] = {{7.9f, false}, {8.0f, false}, {8.1f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.miles);
    TearDown();
    SetUp();
    Start();
    std::vector<Bus_Candidates_List*> stops = Stops();
    // A round number to start from, so that 8.0 is 8.0 after the subtraction.
    Car()._TotalMiles = 100.f;
    Board(*stops.at(0));
    Run(6.0);  // the stop served is let go after 5 s
    const float boarded = Level().boardingMiles();
    ASSERT_FLOAT_EQ(boarded, 100.f);
    Car()._TotalMiles = boarded + c.miles;
    Run(0.5);
    EXPECT_EQ(Level().check_IF_8_miles_are_Completed, c.opens);
    EXPECT_EQ(stops.at(1)->_check_Collider->activeSelf(), c.opens);
    EXPECT_FALSE(stops.at(1)->parent_Candidates->activeSelf()) << "the drop points show nobody";
    // Force the zone open: it is the miles that decide.
    stops.at(1)->_check_Collider->SetActive(true);
    Enter(*stops.at(1));
    EXPECT_EQ(stops.at(1)->zone()->dropped, c.opens);
    EXPECT_EQ(Level()._Ref_Candidates.get() == stops.at(1), c.opens);
    EXPECT_EQ(Level().Seated_Candidates_In_Car_List.empty(), c.opens);
  }
}

TEST_F(Lift, TheStopThePassengersCameFromIsNoDropPoint) {
  Start();
  Bus_Candidates_List& from = *Stops().at(0);
  Board(from);
  Run(6.0);
  Car()._TotalMiles += 9.f;
  Run(0.5);
  ASSERT_TRUE(Level().check_IF_8_miles_are_Completed);
  Enter(from);
  EXPECT_FALSE(from.zone()->dropped);
  EXPECT_TRUE(Level().picked_Candidates);
}

class LiftCompletion : public Lift, public ::testing::WithParamInterface<bool> {};

// The whole drop: the walkers step out, the quest pays, the stop's group goes home hidden. At night
// the quest on offer is the camp's; the lift still takes its own completion.
TEST_P(LiftCompletion, ADropCompletesTheLiftAndPaysItsReward) {
  const bool night = GetParam();
  Start();
  std::vector<Bus_Candidates_List*> stops = Stops();
  Bus_Candidates_List& from = *stops.at(0);
  Board(from);
  Run(6.0);
  if (night) {
    Refs().DayAndNightController->GetComponent<eng::DayAndNightController>()->currentTime = 0.1f;
    Quests().Camping = true;
    Run(1.5);
    ASSERT_EQ(Quests().countQuest, QuestIndex::Camp);
  }
  const int cash = Prefs::Get(PrefKeys::totalCash);
  int reward = 0;
  for (const Reward1& r : Quests().Quests[QuestIndex::Lift].questRewards) {
    if (r.type == RequirementType::Cash) reward = r.quantity;
  }
  ASSERT_GT(reward, 0);
  Car()._TotalMiles += 8.5f;
  Run(0.5);
  ASSERT_TRUE(Level().check_IF_8_miles_are_Completed);
  Enter(*stops.at(1));
  ASSERT_TRUE(RunUntil([&] { return Level().lookTowardPlayer; }, 2.0));
  ASSERT_TRUE(RunUntil([&] { return !Level().picked_Candidates; }, 30.0));
  Run(5.0);
  EXPECT_EQ(CompletionLines().rfind("You have successfully Completed|Pick And Drop Service|", 0), 0u) << CompletionLines();
  EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), cash + reward);
  EXPECT_EQ(Prefs::Get(PrefKeys::LiftService), 0);
  EXPECT_FALSE(Quests().NightQuestCompleted);
  EXPECT_FALSE(Quests().Quests[QuestIndex::Camp].questStatus.isCompleted);
  EXPECT_FALSE(Level().Lift_Quest_Started);
  EXPECT_TRUE(Car().canControl);
  EXPECT_FALSE(Cars().cut_Scene_Camera->activeSelf());
  // The passengers' group is back at its stop, hidden, every figure where it stood.
  ASSERT_TRUE(from.parent_Candidates);
  Frame();
  EXPECT_EQ(from.parent_Candidates->parent(), &from.gameObject());
  EXPECT_FALSE(from.parent_Candidates->activeSelf());
  for (const auto& f : from.candidates_List) {
    const CandidateBehavior& who = *f->GetComponent<CandidateBehavior>();
    EXPECT_EQ(f->transform().localPosition(), who.homePosition);
  }
  EXPECT_EQ(Cars().Candidates_Taker_Parent->childCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, LiftCompletion, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AtNight" : "ByDay"; });

// A stop built with fewer than three figures shows all it has and says so once; one with none
// stops nobody's car.
TEST_F(Lift, AStopShortOfFiguresShowsWhatItHas) {
  struct Case {
    int figures;
    bool boards;
  };
  for (const Case c : {Case{2, true}, Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(c.figures);
    TearDown();
    SetUp();
    StartAfterTheLessons();
    eng::LogCapture log;
    Bus_Candidates_List& stop = *Stops().at(0);
    // Started again, as a stop made with that many figures would start.
    Wake(stop);
    stop.candidates_List.resize(static_cast<std::size_t>(c.figures));
    stop.Start();
    EXPECT_EQ(stop.candidates_List_After_Shuffling.size(), static_cast<std::size_t>(c.figures));
    const auto errors = log.errorLines();
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& l) { return l.find("hitch-hikers, not 3") != std::string::npos; }),
              1);
    Frame();
    Run(1.5);
    Quests().StartQuest(QuestIndex::Lift);
    Level().isPlayerInCar = true;
    Enter(stop);
    EXPECT_EQ(Level()._Ref_Candidates.get() == &stop, c.boards);
    EXPECT_EQ(Cars().cut_Scene_Camera->activeSelf(), c.boards);
    if (c.boards) {
      EXPECT_TRUE(RunUntil([&] { return Level().picked_Candidates; }, 40.0));
      EXPECT_EQ(Level().Seated_Candidates_In_Car_List.size(), static_cast<std::size_t>(c.figures));
    }
  }
}

}  // namespace

namespace {

// A game saved during a lift starts again with the lift on and its stops waiting: the quest stays
// started in the save, and with the stops hidden it could never be finished.
TEST_F(Lift, ALiftSavedUnderWayWaitsAtTheStopsAfterARestart) {
  Start();
  Board(*Stops().at(0));
  Level().saveGameInternally();
  StartGameplay();
  Frame();
  EXPECT_TRUE(Quests().isQuestStarted);
  EXPECT_TRUE(Level().Lift_Quest_Started);
  EXPECT_FALSE(Level().picked_Candidates);
  int open = 0;
  for (Bus_Candidates_List* stop : Stops()) {
    open += stop->parent_Candidates->activeSelf() && stop->_check_Collider->activeSelf();
  }
  EXPECT_EQ(open, static_cast<int>(Stops().size()));
}

}  // namespace

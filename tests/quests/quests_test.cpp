// The quest chain in the running gameplay scene: the offer rules, starting, the one completion per
// report, the quest panel's rows and locks, persistence across a restart, and the instruction strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/GameplayFixture.h"
#include "economy/EconomyManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/log/Log.h"
#include "platform/render/Sky.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "quests/Quest_Panel.h"
#include "tutorial/InstructionManager.h"

namespace {

using Status = QuestStatus;
// The test statuses, with flags in the order Show prints them: active, started, completed,
// expired. Tests compare a status as a whole, so one stray flag fails the check.
const Status kOffered{true, false, false, false};
const Status kExpired{false, false, false, true};
const Status kCleared{false, false, false, false};
const Status kStarted{true, true, false, false};
const Status kDone{true, true, true, false};

// Text for failure messages. Each set flag adds its word, so kStarted reads "{active started }"
// and kCleared reads "{}".
std::string Show(const Status& s) {
  return std::string("{") + (s.isActive ? "active " : "") + (s.isStarted ? "started " : "") +
         (s.isCompleted ? "completed " : "") + (s.isExpired ? "expired" : "") + "}";
}

// Fixture for the chain after the tutorial. Most tests arrange the needs, then call UnlockPass
// themselves, so they need not wait for the routine that makes the same pass about once a second.
class Quests : public gameplay_test::Gameplay {
 public:  // the cases of a table arrange the scene through these
  // After the tutorial, past the first mile, by day with the clock stopped, all tanks full.
  void SetUp() override {
    Gameplay::SetUp();
    // The keys are written before Begin starts the scene, so its start-up code already finds every
    // lesson finished.
    for (const IntPref* k : {&PrefKeys::Movement_Tutorial, &PrefKeys::Car_Tutorials, &PrefKeys::Gas_StationTutorial,
                             &PrefKeys::Hunt_Tutorial, &PrefKeys::Quest_Tutorial, &PrefKeys::Quest_Tutorial2,
                             &PrefKeys::Quest_Tutorial3, &PrefKeys::Quest_Tutorial4}) {
      Prefs::Set(*k, 1);
    }
    // The hour is a fraction of the day, 0.5 being midday. The clock takes its hour from this key
    // when the scene starts.
    Prefs::Set(PrefKeys::totalSecondsPassed, 0.5f);
    Prefs::Set(PrefKeys::OnlyOneTime, 1);  // no first-run wipe of the above
    Begin();
  }

  // The scene has to be running before the clock, car and player can be reached. A stopped clock
  // keeps long runs from drifting into night, and full gauges mean nothing is on offer until a
  // test lowers one.
  void Begin() {
    StartGameplay();
    Clock().timeMultiplier = 0.f;
    Car()._TotalMiles = 5.f;
    Tanks(1.f, 1.f, 1.f);
    Hunger(100.f);
  }

  // A restart on the same store and data folder, as the restart button does.
  void Restart() {
    // Tanks, hunger and miles are not set again here as Begin does, so a test sees what the
    // restart itself brought back. The accessors below look their object up on each call; use them
    // afterwards rather than a reference taken before the restart.
    ASSERT_TRUE(engine().LoadScene(scenes::kGameplayScene));
    Frame();
    Frame();
    Clock().timeMultiplier = 0.f;
  }

  QuestsManager& Q() { return *QuestsManager::Instance(); }
  CarController& Car() { return *Cars().playerCar; }
  eng::DayAndNightController& Clock() {
    return *Refs().DayAndNightController->GetComponent<eng::DayAndNightController>();
  }
  const Status& S(int i) { return Q().Quests[static_cast<std::size_t>(i)].questStatus; }
  // Writes the status alone. The running flag and _currentQuest stay as they were, so a test that
  // needs a properly started quest calls StartQuest or sets those too.
  void Set(int i, Status s) { Q().Quests[static_cast<std::size_t>(i)].questStatus = s; }

  // Gauges as fractions of the car's tanks, shown on the bars as the car shows them.
  void Tanks(float fuel, float oil, float coolant) {
    // Scaling by the car's own capacities lets a case say "half full" without knowing the tank
    // sizes.
    Car().fuelTank = fuel * Car().fuelTankCapacity;
    Car()._currentEngineOil = oil * Car().engineOilAmount;
    Car()._currentWaterCoolent = coolant * Car().waterCoolentAmount;
    Car().UpdateUIValues();
  }
  // Points run downwards as the player gets hungrier: 100 is fed, and 50 is enough for the hunt to
  // be offered.
  void Hunger(float h) { Fps().hungerPoints = h; }
  void Night(bool night) {
    // Day begins just above 0.25, so 0.1 is night and 0.5 is day. The frame gives the clock an
    // update in which to apply the new hour before a caller looks at the quests or the sky.
    Clock().currentTime = night ? 0.1f : 0.5f;
    Frame();
  }

  int Cash() { return Prefs::Get(PrefKeys::totalCash); }
  int Xp() { return Prefs::Get(PrefKeys::currentXPs); }
  // The indicator speaks for the whole chain, not for one quest: it shows when something is on
  // offer.
  bool Indicator() { return Refs().questPlayButton->activeSelf(); }
  // Rows are found by child order, row i for quest i. Inside a row, child 3 is the start button
  // and child 4 the state label.
  eng::GameObject& Row(int i) { return *Refs().questContentParent->gameObject().child(static_cast<std::size_t>(i)); }
};

// ---- offers

TEST_F(Quests, EachOfferRuleOffersItsQuestAndOnlyWhenItsConditionHolds) {
  // `expected` is the status of `quest` alone, while `indicator` covers the chain, so the two can
  // differ: with the lift pending, the refuel is expired and the indicator is still on because the
  // lift is offered.
  struct Case {
    const char* what;
    std::function<void(Quests&)> arrange;
    int quest;
    Status expected;
    bool indicator;
  };
  // Returns a step that marks quests 0 to `last` done, which makes the next one eligible:
  // chainDoneUpTo(2) leaves the coolant quest, 3, next in line. `last` is captured by value
  // because the step outlives this call.
  const auto chainDoneUpTo = [](int last) {
    return [last](Quests& t) {
      for (int i = 0; i <= last; ++i) t.Set(i, kDone);
    };
  };
  // Most rules are paired with a near miss. Half a tank offers the refuel and 0.9 does not, so the
  // threshold lies between them. A refused day quest stays cleared by day but becomes expired at
  // night, and the camp quest is expired whenever it may not be offered, even by day.
  const Case cases[] = {
      {"fuel low", [](Quests& t) { t.Tanks(0.5f, 1.f, 1.f); }, 0, kOffered, true},
      {"fuel above the threshold", [](Quests& t) { t.Tanks(0.9f, 1.f, 1.f); }, 0, kCleared, false},
      {"fuel low but the refuel quest is done this cycle",
       [&](Quests& t) { chainDoneUpTo(0)(t), t.Tanks(0.1f, 1.f, 1.f); }, 0, kDone, false},
      {"hungry after the refuel", [&](Quests& t) { chainDoneUpTo(0)(t), t.Hunger(50.f); }, 1, kOffered, true},
      {"hungry but the refuel is not done", [](Quests& t) { t.Hunger(50.f); }, 1, kCleared, false},
      {"hungry while hunting in a camping zone",
       [&](Quests& t) { chainDoneUpTo(0)(t), t.Hunger(50.f), t.Q().hunting = true; }, 1, kCleared, false},
      {"the need flag without hunger", [&](Quests& t) { chainDoneUpTo(0)(t), t.Q().Hungry = true; }, 1, kOffered, true},
      {"engine oil low after the hunt", [&](Quests& t) { chainDoneUpTo(1)(t), t.Tanks(1.f, 0.5f, 1.f); }, 2, kOffered, true},
      {"coolant low after the engine oil", [&](Quests& t) { chainDoneUpTo(2)(t), t.Tanks(1.f, 1.f, 0.4f); }, 3, kOffered, true},
      {"coolant low while another quest runs",
       [&](Quests& t) {
         // The order counts: the chain step marks quest 0 done, then Set turns it back to started.
         // The running flag is raised by hand because Set does not touch it.
         chainDoneUpTo(2)(t), t.Tanks(1.f, 1.f, 0.4f), t.Set(0, kStarted);
         t.Q().isQuestStarted = true;
       },
       3, kCleared, false},
      {"night with camping allowed", [](Quests& t) { t.Q().Camping = true, t.Night(true); }, 4, kOffered, true},
      {"night with camping not yet allowed", [](Quests& t) { t.Night(true); }, 4, kExpired, false},
      {"night inside a camping zone", [](Quests& t) { t.Q().Camping = t.Q().QuestForCamp = true, t.Night(true); }, 4,
       kExpired, false},
      {"night takes the day quests", [](Quests& t) { t.Tanks(0.1f, 1.f, 1.f), t.Night(true); }, 0, kExpired, false},
      {"the camp quest by day", [](Quests& t) { t.Q().Camping = true; }, 4, kExpired, false},
      {"lift pending: the lift is offered", [](Quests& t) { Prefs::Set(PrefKeys::LiftService, 1); }, 5, kOffered, true},
      {"lift pending: an empty tank offers no refuel",
       [](Quests& t) { Prefs::Set(PrefKeys::LiftService, 1), t.Tanks(0.f, 1.f, 1.f); }, 0, kExpired, true},
      {"before the first mile", [](Quests& t) { t.Car()._TotalMiles = 0.2f, t.Tanks(0.1f, 1.f, 1.f); }, 0, kCleared,
       false},
      {"before the first mile once the car was entered in the tutorial",
       [](Quests& t) { t.Car()._TotalMiles = 0.2f, Prefs::Set(PrefKeys::FirstTime, 1), t.Tanks(0.1f, 1.f, 1.f); }, 0,
       kOffered, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one scene, so everything a case may change is put back first. A new case
    // that touches another flag, key or gauge needs its reset added here, or it will leak into the
    // cases after it.
    for (int i = 0; i < QuestIndex::Count; ++i) Set(i, kCleared);
    Q().isQuestStarted = Q().hunting = Q().QuestForCamp = Q().Camping = Q().Hungry = false;
    Prefs::Set(PrefKeys::LiftService, 0);
    Prefs::Set(PrefKeys::FirstTime, 0);
    Car()._TotalMiles = 5.f;
    Tanks(1.f, 1.f, 1.f);
    Hunger(100.f);
    Night(false);
    c.arrange(*this);
    Q().UnlockPass();
    EXPECT_EQ(S(c.quest), c.expected) << Show(S(c.quest));
    EXPECT_EQ(Indicator(), c.indicator);
  }
}

// UnlockPass is not called here. After 0.5 s nothing has happened; after 0.5 + 0.7 = 1.2 s the
// routine has made its pass.
TEST_F(Quests, TheUnlockRoutinePassesOnItsOwnOnceASecond) {
  Tanks(0.5f, 1.f, 1.f);
  Run(0.5);
  EXPECT_EQ(S(0), kCleared) << "offered before the first second";
  Run(0.7);
  EXPECT_EQ(S(0), kOffered);
  EXPECT_TRUE(Indicator());
}

// The running flag must fall together with the status, since a running quest blocks new offers.
// Fuel stays at 0.3 throughout, so the same need is still there in the morning.
TEST_F(Quests, NightfallEndsAStartedDayQuestAndMorningOffersItAgain) {
  Tanks(0.3f, 1.f, 1.f);
  Q().UnlockPass();
  Q().StartQuest(0);
  ASSERT_TRUE(Q().isQuestStarted);
  ASSERT_EQ(S(0), kStarted);
  Night(true);
  Q().UnlockPass();
  EXPECT_EQ(S(0), kExpired);
  EXPECT_FALSE(Q().isQuestStarted) << "a quest the night took away still counts as running";
  Night(false);
  Q().UnlockPass();
  EXPECT_EQ(S(0), kOffered) << "the morning offers nothing while the lost quest counts as running";
}

// ---- starting

TEST_F(Quests, StartingTakesOnlyAQuestOnOfferAndClosesThePanel) {
  // `running` also gives the panel's expected state: a successful start closes it, and a refused
  // one leaves it open.
  struct Case {
    Status before;
    Status after;
    bool running;
  };
  // The offered case comes first and leaves the running flag up, so each round lowers it. Quests 0
  // and 1 are never marked done: StartQuest goes by the chosen quest's own status, not by its
  // place in the chain.
  for (const Case& c : {Case{kOffered, kStarted, true}, Case{kExpired, kExpired, false}, Case{kDone, kDone, false},
                        Case{kCleared, kCleared, false}}) {
    SCOPED_TRACE(Show(c.before));
    Q().isQuestStarted = false;
    Set(2, c.before);
    Level().OnQuestBtnClick();
    ASSERT_TRUE(Ui().QuestPanel->activeSelf());
    Q().StartQuest(2);
    EXPECT_EQ(S(2), c.after);
    EXPECT_EQ(Q().isQuestStarted, c.running);
    EXPECT_EQ(Ui().QuestPanel->activeSelf(), !c.running);
    if (c.running) {
      EXPECT_EQ(Q()._currentQuest, 2);
      EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f) << "closing the panel resumes the game";
    }
    Level().OnQuestCloseBtnClick();
  }
}

// Valid indices are 0 to 5, so 6 is the first one past the end.
TEST_F(Quests, AnIndexOutsideTheChainStartsNothingAndLogsOneLine) {
  for (int bad : {-1, 6, 1000}) {
    SCOPED_TRACE(bad);
    // A fresh capture in each round, so the count of one line belongs to this index only.
    eng::LogCapture logs;
    // A snapshot of all statuses, filled by a lambda called on the spot so that it can be const.
    const std::vector<Status> before = [&] {
      std::vector<Status> v;
      for (const auto& q : Q().Quests) v.push_back(q.questStatus);
      return v;
    }();
    Q().StartQuest(bad);
    EXPECT_EQ(logs.errorLines().size(), 1u) << logs.joined(eng::LogLevel::Error);
    EXPECT_FALSE(Q().isQuestStarted);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Q().Quests[i].questStatus, before[i]);
  }
}

// ---- completion

TEST_F(Quests, ACompletionShowsItsPanelAndPaysOnce) {
  Tanks(0.3f, 1.f, 1.f);
  Q().UnlockPass();
  Q().StartQuest(0);
  // Rewards are checked as differences from these totals, so the starting balance does not matter.
  const int cash = Cash(), xp = Xp();
  Q().QuestCompleted();
  Q().QuestCompleted();  // a second report while the first plays is nothing
  // The quest is marked done within these 1.3 s, but the panel waits 2.5 s from the mark. The next
  // 2.6 s bring the total to 3.9 s, enough for the panel and the reward whenever in the first
  // stretch the mark fell.
  Run(1.3);
  EXPECT_EQ(S(0), kDone);
  EXPECT_FALSE(Q().isQuestStarted);
  EXPECT_FALSE(Ui().tutorialCompletePanel->activeSelf()) << "the panel comes 2.5 s after the mark";
  Run(2.6);
  ASSERT_TRUE(Ui().tutorialCompletePanel->activeSelf());
  eng::GameObject& frame = *Ui().tutorialCompletePanel->child(0);
  EXPECT_EQ(frame.child(0)->GetComponent<eng::Text>()->text, "You have successfully refilled");
  EXPECT_EQ(frame.child(1)->GetComponent<eng::Text>()->text, "gasoline tank.");
  EXPECT_EQ(Cash() - cash, 50);
  EXPECT_EQ(Xp() - xp, 20);
  EXPECT_TRUE(std::filesystem::exists(savePath())) << "the completion saves";
  Run(0.5);
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 28);
  // Long enough for a second payment, had the repeated report queued one behind the first.
  Run(12.0);
  EXPECT_EQ(Cash() - cash, 50) << "paid again later";
}

// The completion has to hold on to the quest it began with. The unlock routine keeps running
// during its waits and moves countQuest on to 4, so reading that again after a wait would pay for
// and mark the camp quest as well.
TEST_F(Quests, AnOfferDuringTheCompletionDoesNotRunASecondRow) {
  // The hunt is completed at dusk: the unlock routine offers the camp quest during the panel's waits.
  Set(0, kDone);
  Hunger(50.f);
  Q().UnlockPass();
  ASSERT_EQ(S(1), kOffered);
  Q().StartQuest(1);
  const int cash = Cash(), xp = Xp();
  Q().QuestCompleted();
  // Lets the completion get under way before night falls.
  Run(0.5);
  Q().Camping = true;
  Night(true);
  Run(10.0);
  // Guards the set-up: had the camp quest not been offered in the meantime, the checks below would
  // pass without testing anything.
  ASSERT_EQ(Q().countQuest, 4) << "the camp quest was not offered during the completion";
  EXPECT_EQ(Cash() - cash, 60) << "the reward was paid by more than one row";
  EXPECT_EQ(Xp() - xp, 25);
  EXPECT_FALSE(S(4).isCompleted) << "the camp quest was marked done without its task";
  EXPECT_FALSE(Q().NightQuestCompleted);
}

TEST_F(Quests, CompletingAQuestOnOfferMarksThatQuestNotTheLastStarted) {
  // The refuel was started and done; the hunt is on offer and its task is done without starting it.
  Set(0, kOffered);
  // StartQuest sets _currentQuest to 0, and nothing moves it when the hunt is merely offered. The
  // completion must therefore go by the offer, quest 1, and pay the hunt's 60.
  Q().StartQuest(0);
  Set(0, kDone);
  Q().isQuestStarted = false;
  Hunger(50.f);
  Q().UnlockPass();
  ASSERT_EQ(S(1), kOffered);
  ASSERT_EQ(Q()._currentQuest, 0);
  const int cash = Cash();
  Q().QuestCompleted();
  Run(4.5);
  EXPECT_TRUE(S(1).isCompleted) << Show(S(1));
  EXPECT_EQ(Cash() - cash, 60);
}

// Entries of one kind are not added up: cash of 10 and then 30 pays 30, not 40. An empty list pays
// nothing, yet the panel still shows.
TEST_F(Quests, RewardsComeFromTheLastEntryOfEachKind) {
  struct Case {
    const char* what;
    std::vector<Reward1> rewards;
    int cash, xp;
  };
  const Case cases[] = {
      {"two cash entries", {{10, RequirementType::Cash}, {30, RequirementType::Cash}, {7, RequirementType::XP}}, 30, 7},
      {"none", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Q().Quests[3].questRewards = c.rewards;
    // Both cases complete the same quest in one scene, so the completion's flags are set back for
    // each round.
    Q().checkQuest.assign(5, false);
    Q().onlyTime = false;
    Set(2, kDone);
    Set(3, kOffered);
    // Stands for the offer that UnlockPass would make, as this test sets the status by hand.
    Q().countQuest = 3;
    const int cash = Cash(), xp = Xp();
    Q().QuestCompleted();
    Run(4.5);
    EXPECT_TRUE(Ui().tutorialCompletePanel->activeSelf()) << "the panel shows with any reward";
    EXPECT_EQ(Cash() - cash, c.cash);
    EXPECT_EQ(Xp() - xp, c.xp);
    Cars().OutroOff();
    // Time for one completion's remaining waits to pass before the next case begins.
    Run(6.0);
  }
}

// ---- persistence

TEST_F(Quests, AStartedQuestAndTheStatusesComeBackAfterARestart) {
  Set(0, kDone);
  Hunger(50.f);
  Q().UnlockPass();
  Q().StartQuest(1);
  Level().saveGameInternally();
  std::vector<Status> before;
  for (const auto& q : Q().Quests) before.push_back(q.questStatus);

  Restart();
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Q().Quests[i].questStatus, before[i]) << i;
  EXPECT_TRUE(Q().isQuestStarted) << "a started quest came back as not running";
  EXPECT_EQ(Q()._currentQuest, 1);
}

// Nothing here saves by hand, unlike the test above; the completion's own save has to carry the
// status over.
TEST_F(Quests, ACompletionIsSavedForTheNextStart) {
  Tanks(0.3f, 1.f, 1.f);
  Q().UnlockPass();
  Q().StartQuest(0);
  Q().QuestCompleted();
  Run(4.5);
  Restart();
  EXPECT_EQ(S(0), kDone);
  EXPECT_FALSE(Q().isQuestStarted);
}

// ---- the quest panel

TEST_F(Quests, PanelRowsShowTheirQuestsState) {
  struct Case {
    Status status;
    glm::vec4 color;
    bool start;
    const char* label;  // nullptr: hidden
  };
  const glm::vec4 white{1.f, 1.f, 1.f, 1.f}, green{0.f, 1.f, 0.f, 1.f};
  // Where flags overlap, completed wins: the second row is also expired and not active, yet reads
  // COMPLETED. Green marks an active quest still to be finished, and the start button shows only
  // while it is on offer and not started.
  const Case cases[] = {
      {kDone, white, false, "COMPLETED"},         {{false, true, true, true}, white, false, "COMPLETED"},
      {kStarted, green, false, "STARTED"},        {kOffered, green, true, nullptr},
      {kExpired, white, false, "Coming Soon"},    {kCleared, white, false, nullptr},
  };
  // The six statuses are in place before the panel opens, so a single opening covers them all.
  for (int i = 0; i < 6; ++i) Set(i, cases[i].status);
  Level().OnQuestBtnClick();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.f) << "the open panel pauses the game";
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(Show(cases[i].status));
    EXPECT_EQ(Row(i).GetComponent<eng::Image>()->color, cases[i].color);
    EXPECT_EQ(Row(i).child(3)->activeSelf(), cases[i].start);
    EXPECT_EQ(Row(i).child(4)->activeSelf(), cases[i].label != nullptr);
    if (cases[i].label) EXPECT_EQ(Row(i).child(4)->GetComponent<eng::Text>()->text, cases[i].label);
  }
}

// Cutting the list to four leaves rows 4 and 5 without a quest. One line is expected for the whole
// opening, not one for each such row.
TEST_F(Quests, ARowPastAShorterQuestListIsLoggedAndTheOthersStillShow) {
  Q().Quests.resize(4);
  Set(2, kOffered);
  eng::LogCapture logs;
  Level().OnQuestBtnClick();
  EXPECT_EQ(logs.errorLines().size(), 1u) << logs.joined(eng::LogLevel::Error);
  EXPECT_TRUE(Row(2).child(3)->activeSelf());
  EXPECT_TRUE(Ui().QuestPanel->activeSelf());
}

// Two lessons are set back to unfinished. Lock 1 stays off because its quest is on offer, while
// lock 2, with nothing on offer, covers its row.
TEST_F(Quests, LocksCoverTheRowsOfTutorialQuestsStillAhead) {
  Prefs::Set(PrefKeys::Hunt_Tutorial, 0);
  Prefs::Set(PrefKeys::Quest_Tutorial2, 0);
  Set(1, kOffered);
  Level().OnQuestBtnClick();
  // In spite of the name quest_Btns, an active object here is a lock shown over its row.
  const auto locked = [&](int k) { return Ui().quest_Btns[static_cast<std::size_t>(k)]->gameObject().activeSelf(); };
  EXPECT_FALSE(locked(0)) << "its lesson is done";
  EXPECT_FALSE(locked(1)) << "its lesson is ahead but the quest is on offer";
  EXPECT_TRUE(locked(2));
  EXPECT_FALSE(locked(3));
}

TEST_F(Quests, LockPopUpsSayHowFarTheQuestIs) {
  Level().OnQuestBtnClick();
  Quest_Panel& panel = *Ui().QuestPanel->GetComponent<Quest_Panel>();
  // The second value is the mile at which the hunt starts. At 7.5 miles the text says 20 - 7.5 =
  // 12.5. At 25 it says -5.0: the distance is not held at zero, and it keeps one decimal.
  panel.Quest_Values = {0.f, 20.f, 0.f, 0.f};
  for (auto [miles, shown] : {std::pair{7.5f, "12.5"}, std::pair{25.f, "-5.0"}}) {
    Prefs::Set(PrefKeys::carMiles, miles);
    panel.Hunt_Button_Instruction();
    EXPECT_EQ(Ui().Quest_Text->text,
              std::string("Hunting Animal Quest will start after travelling ") + shown + " miles, continue your journey");
    EXPECT_TRUE(Ui().Quest_Pop_Up_Panel->activeSelf());
  }
  panel.Camp_Button_Instruction();
  EXPECT_EQ(Ui().Quest_Text->text, "Sleep In Camp Quest will start in Night");
}

// ---- the instruction strip

TEST_F(Quests, AHintReplacesTheOneUpAndHidesItsWaitAfter) {
  InstructionManager& hints = *InstructionManager::Instance();
  eng::GameObject& strip = *Ui().instructionPanel;
  // Looks the text up at each call, so it shows what the strip says at that moment.
  const auto text = [&] { return strip.child(0)->GetComponent<eng::Text>()->text; };
  hints.ShowSimpleInstrucion(29);
  Run(0.6);
  // The new text is expected at once, without a frame in between.
  hints.ShowSimpleInstrucion(3);
  EXPECT_EQ(text(), hints.GetInstructionByIndex(3));
  EXPECT_TRUE(hints.isInstctionisShowing);
  Run(hints.wait - 0.7);
  EXPECT_TRUE(strip.activeSelf()) << "hidden on the first hint's timer";
  // Counted from the second hint, wait - 0.7 + 1.5 = wait + 0.8 s have passed, so its own wait is
  // over.
  Run(1.5);
  EXPECT_FALSE(hints.isInstctionisShowing);
  EXPECT_FALSE(strip.activeSelf());
}

TEST_F(Quests, UnknownHintsShowHaveFunAndOnlyANegativeOneIsLogged) {
  InstructionManager& hints = *InstructionManager::Instance();
  struct Case {
    int index;
    std::size_t errors;
  };
  for (Case c : {Case{-3, 1u}, Case{500, 0u}, Case{6, 0u}}) {
    SCOPED_TRACE(c.index);
    eng::LogCapture logs;
    hints.ShowSimpleInstrucion(c.index);
    EXPECT_EQ(Ui().instructionPanel->child(0)->GetComponent<eng::Text>()->text, "Have Fun!");
    EXPECT_EQ(logs.errorLines().size(), c.errors) << logs.joined(eng::LogLevel::Error);
  }
  // The fallback must not swallow real hints, so one index with a text of its own is checked too.
  EXPECT_NE(hints.GetInstructionByIndex(29), "Have Fun!") << "a quest's own hint has no text";
}

// The lesson behind hint 39 is left unfinished, so the hint still stands. Hiding the strip does
// not bring it back at once: it is still down after 1 s and up again by 6 s.
TEST_F(Quests, TheWatchdogBringsTheStandingHintBack) {
  InstructionManager& hints = *InstructionManager::Instance();
  Prefs::Set(PrefKeys::Quest_Tutorial3, 0);
  hints.curIndex = 39;
  hints.HideInstructionPanel();
  Run(1.0);
  ASSERT_FALSE(Ui().instructionPanel->activeSelf());
  Run(5.0);
  EXPECT_TRUE(Ui().instructionPanel->activeSelf());
  EXPECT_EQ(Ui().instructionPanel->child(0)->GetComponent<eng::Text>()->text, hints.GetInstructionByIndex(39));
}

// ---- the day-night clock

TEST_F(Quests, TheClockAdvancesWithGameTimeWrapsAtMidnightAndKeepsItsHour) {
  eng::DayAndNightController& c = Clock();
  // With a day of 10 s, one second is 0.1 of a day: 0.95 + 0.1 = 1.05, which wraps to 0.05 and
  // adds a day. That hour is below 0.25, so it is night.
  c.SecondsInAFullDay = 10.f;
  c.timeMultiplier = 1.f;
  c.currentTime = 0.95f;
  const int day = c.currentDay;
  Run(1.0);
  EXPECT_NEAR(c.currentTime, 0.05f, 0.01f);
  EXPECT_EQ(c.currentDay, day + 1);
  EXPECT_FALSE(c.isDay);
  EXPECT_NEAR(Prefs::Get(PrefKeys::totalSecondsPassed), c.currentTime, 1e-5f);
  eng::Time::SetTimeScale(0.f);
  const float paused = c.currentTime;
  Run(1.0);
  EXPECT_FLOAT_EQ(c.currentTime, paused) << "the clock ran while the game was paused";
  // The time scale is shared by the whole game, so it is put back before the restart below.
  eng::Time::SetTimeScale(1.f);

  c.timeMultiplier = 0.f;
  c.currentTime = 0.6f;
  // This frame lets the clock store 0.6 under its key; the restart then reads the hour from there.
  Frame();
  Restart();
  EXPECT_NEAR(Clock().currentTime, 0.6f, 1e-4f);
}

// The boundary itself still counts as night: 0.25 is night and 0.2501 is day. There is no matching
// dusk late in the range, as 0.9 is still day.
TEST_F(Quests, NightIsDarkAndTheDayBoundaryIsAQuarter) {
  EXPECT_FALSE(eng::DayAndNightController::IsDayAt(0.25f));
  EXPECT_TRUE(eng::DayAndNightController::IsDayAt(0.2501f));
  EXPECT_TRUE(eng::DayAndNightController::IsDayAt(0.9f));
  const eng::Sky& sky = engine().system<eng::Sky>();
  // A rough figure for comparing two skies: the colour channels summed and weighted by intensity,
  // ambient light plus sun.
  const auto brightness = [](const eng::SkySettings& s) {
    return (s.ambientSkyColor.r + s.ambientSkyColor.g + s.ambientSkyColor.b) * s.ambientIntensity +
           (s.sunColor.r + s.sunColor.g + s.sunColor.b) * s.sunIntensity;
  };
  Night(false);
  const float day = brightness(sky.settings());
  // The direction is the way the light travels, so a more negative y means a higher sun.
  EXPECT_LT(sky.settings().sunDirection.y, -0.3f) << "the midday sun is low";
  Night(true);
  const float night = brightness(sky.settings());
  EXPECT_LT(night, day * 0.3f);
  EXPECT_FALSE(sky.settings().drawSunDisc);
}

TEST_F(Quests, AStoredHourOutsideTheDayIsLoggedAndIgnored) {
  // The restart follows with no frame in between, because a running frame would let the clock
  // store its own hour over the 7.
  Prefs::Set(PrefKeys::totalSecondsPassed, 7.f);
  eng::LogCapture logs;
  Restart();
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "outside 0..1")) << logs.joined(eng::LogLevel::Error);
  EXPECT_GE(Clock().currentTime, 0.f);
  // The upper end is excluded, since a full day wraps to 0.
  EXPECT_LT(Clock().currentTime, 1.f);
}

}  // namespace

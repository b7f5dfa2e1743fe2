// The first lessons' cues in the real gameplay scene, played from a fresh data folder with the
// player's own inputs: after each step the strip shows that step's hint (never the stale "drive to
// the station"), at most one pointing hand is on screen, and with the nozzle in hand an arrow at the
// screen's edge says which way the fuel cork is until it is in view. The turn cue's side on its own
// is checked against a bare player.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/Script.h"
#include "scenario/TempDir.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TurnToTargetCue.h"

namespace {

using eng::GameObject;

// Pointing hands drawn now, anywhere in the UI, by their parents' names.
void HandsShown(const GameObject& go, std::vector<std::string>& found) {
  if (!go.activeInHierarchy()) return;
  if (const auto* img = go.GetComponent<eng::Image>(); img && img->sprite == "icon_hand") {
    found.push_back((go.parent() ? go.parent()->name + "/" : std::string()) + go.name);
  }
  for (const auto& c : go.children()) HandsShown(*c, found);
}

std::string Strip() {
  UIManager* ui = UIManager::Instance();
  GameObject* strip = ui ? ui->instructionPanel.get() : nullptr;
  if (!strip || !strip->activeInHierarchy()) return {};
  return strip->child(0)->GetComponent<eng::Text>()->text;
}

TurnToTargetCue* CorkCue() {
  eng::Engine* e = eng::Engine::Current();
  auto cues = e ? e->FindObjectsOfType<TurnToTargetCue>() : std::vector<TurnToTargetCue*>{};
  return cues.empty() ? nullptr : cues.front();
}

struct Step {
  const char* what;
  const char* script;
  const char* hint;  // the strip's text once the step is done (empty: the strip may be hidden)
};

// The trip of scenarios/tutorial_full.scn, cut at each step of the station lesson.
const Step kSteps[] = {
    {"into the car", "walk-to name:DriverDoor\nuse name:DriverDoor\nwait 2.5\n", ""},
    {"car lesson, gas", "press brake\nwait 0.5\nrelease brake\nhold gas 1\nframes 1\n", "Steer right to stay on the road."},
    {"car lesson, steered", "hold right 0.1\nwait 5\n", ""},
    {"refuel quest taken",
     "wait-until QuestsManager.Quests[0].questStatus.isActive == true 10\nclick ui.QuestButton\nwait 3\n"
     "click ui.QuestPanel/1/0/0/3\nwait 0.5\n",
     ""},
    {"in at the station", "press gas\npress right\nwait 1.2\nrelease right\nwait 1.0\nrelease gas\nhold brake 2\n",
     "Get out and take the pump nozzle."},
    {"nozzle taken", "use name:Pump_0\nwait 1\n", "Take the pump nozzle and use the car's fuel cork."},
    {"fuelling", "aim name:FillerRing\njoystick 0 1 1\nwait 6\n", "Hold the fuel button and let go at the order."},
    {"tank filled", "hold fuel 1.5\nwait 8\n", "Tank full! Hang the nozzle back and drive on."},
};

TEST(StationCues, EachStepShowsItsOwnHintOneHandAtMostAndTheWayToTheCork) {
  testutil::TempDir dir("trailmoor-station-cues");
  eng::LogCapture logs;
  scenario::HostOptions options;
  options.dataDir = dir.path();
  auto host = scenario::GameHost::Create(options);
  ASSERT_TRUE(host);
  std::ostringstream out;
  scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &out});
  int mostHands = 0;
  std::string twoHands;  // the first time more than one was up
  std::vector<std::string> staleAt;
  std::string step;
  runner.afterFrame = [&] {
    UIManager* ui = UIManager::Instance();
    if (GameObject* canvas = ui ? ui->instructionPanel.get() : nullptr) {
      while (canvas->parent()) canvas = canvas->parent();
      std::vector<std::string> hands;
      HandsShown(*canvas, hands);
      if (hands.size() > 1 && twoHands.empty()) {
        for (const auto& h : hands) twoHands += h + " ";
      }
      mostHands = std::max(mostHands, static_cast<int>(hands.size()));
    }
    if (Strip() == "Drive to the gas station." && (step == "fuelling" || step == "nozzle taken")) {
      if (staleAt.empty() || staleAt.back() != step) staleAt.push_back(step);
    }
  };
  auto run = [&](const std::string& text) {
    auto parsed = scenario::ParseScript(text, "cues.scn");
    ASSERT_FALSE(parsed.error) << parsed.error->ToString();
    EXPECT_EQ(runner.Run(parsed.script).exitCode(), 0) << out.str();
  };
  run("start\n");
  for (const Step& s : kSteps) {
    step = s.what;
    mostHands = 0;
    twoHands.clear();
    run(s.script);
    SCOPED_TRACE(s.what);
    if (*s.hint) EXPECT_EQ(Strip(), s.hint);
    EXPECT_LE(mostHands, 1) << "two hands on screen by the end of " << s.what << ": " << twoHands;
    TurnToTargetCue* cue = CorkCue();
    ASSERT_NE(cue, nullptr) << "the scene has no cue towards the fuel cork";
    const bool pointing = (cue->left && cue->left->activeInHierarchy()) || (cue->right && cue->right->activeInHierarchy());
    if (step == "nozzle taken") {
      // The player faced the pump to take it; the car is behind.
      EXPECT_TRUE(pointing);
      EXPECT_NE(cue->Direction(), 0);
    } else {
      EXPECT_FALSE(pointing);
    }
  }
  EXPECT_TRUE(staleAt.empty()) << "\"Drive to the gas station.\" was up during: " << staleAt.front();
}

// A player at the origin facing +Z (right is +X, as the camera draws it); the target somewhere.
TEST(StationCues, TheTurnCuePointsTheShorterWayAndNotAtWhatIsInView) {
  eng::Engine engine;
  GameObject& player = engine.CreateObject("Player");
  GameObject& target = engine.CreateObject("Target");
  GameObject& left = engine.CreateObject("Left");
  GameObject& right = engine.CreateObject("Right");
  auto& cue = engine.CreateObject("Cue").AddComponent<TurnToTargetCue>();
  cue.player = &player;
  cue.target = &target;
  cue.left = &left;
  cue.right = &right;
  struct Case {
    glm::vec3 at;
    float yaw;  // of the player, degrees about +Y
    bool targetShown;
    int dir;
  } cases[] = {
      {{0.f, 0.f, 5.f}, 0.f, true, 0},      // straight ahead
      {{1.f, 2.f, 5.f}, 0.f, true, 0},      // a little right and up: still in view
      {{5.f, 0.f, 0.f}, 0.f, true, 1},      // on the right
      {{-5.f, 0.f, 1.f}, 0.f, true, -1},    // on the left
      {{1.f, 0.f, -5.f}, 0.f, true, 1},     // behind, a little right: turn right
      {{-1.f, 0.f, -5.f}, 0.f, true, -1},   // behind, a little left
      {{5.f, 0.f, 0.f}, 90.f, true, 0},     // turned right to face it
      {{0.f, 0.f, 5.f}, 90.f, true, -1},    // what was ahead is now on the left
      {{5.f, 0.f, 0.f}, 0.f, false, 0},     // the step is not current: no cue
  };
  for (const Case& c : cases) {
    target.transform().SetPosition(c.at);
    target.SetActive(c.targetShown);
    player.transform().SetRotation(glm::angleAxis(glm::radians(c.yaw), glm::vec3(0.f, 1.f, 0.f)));
    engine.Tick(1.0 / 60.0);
    SCOPED_TRACE(testing::Message() << "target " << c.at.x << "," << c.at.z << " yaw " << c.yaw);
    EXPECT_EQ(cue.Direction(), c.dir);
    EXPECT_EQ(left.activeSelf(), c.dir < 0);
    EXPECT_EQ(right.activeSelf(), c.dir > 0);
  }
}

}  // namespace

namespace {

// The hunger zone of the hunt lesson stands on the road past the station's exit: the car reaching
// it after the station lesson hides it and hands the quest pacing its hunger; once the hunt lesson
// has begun, a restart leaves it out.
TEST(StationCues, TheHungerZoneIsOnTheRoadPastTheStationsExit) {
  testutil::TempDir dir("trailmoor-hunger-zone");
  eng::LogCapture logs;
  scenario::HostOptions options;
  options.dataDir = dir.path();
  auto host = scenario::GameHost::Create(options);
  ASSERT_TRUE(host);
  std::ostringstream out;
  scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &out});
  auto run = [&](const std::string& text) {
    auto parsed = scenario::ParseScript(text, "hunger.scn");
    ASSERT_FALSE(parsed.error) << parsed.error->ToString();
    EXPECT_EQ(runner.Run(parsed.script).exitCode(), 0) << out.str();
  };
  run("start\nset Movement_Tutorial int 1\nset Car_Tutorials int 1\nset Gas_StationTutorial int 1\n"
      "set Quest_Tutorial int 1\nrestart\n"
      "expect TutorialsManager.HungerTrigger:active == true\n"
      "let exitX name:Gas_Station_Exit:x\n"
      "expect name:HungerTrigger:x > $exitX\n"
      "trigger-enter name:HungerTrigger name:CarTutorialCollider\nwait 0.5\n"
      "expect TutorialsManager.HungerTrigger:active == false\n"
      // The pacing routine took the hunger up.
      "expect TutorialsManager.Hungery == false\n"
      "set Hunt_Tutorial int 1\nset HunTutorialPart int 1\nrestart\n"
      "expect TutorialsManager.HungerTrigger:active == false\n");
}

}  // namespace

namespace {

// A new player who stands at the start of the walking trail for ten seconds is told where it leads;
// one who set off along it is not.
TEST(StationCues, StandingStillAtTheTrailsStartBringsTheWalkHint) {
  const struct {
    const char* what;
    const char* moves;
    const char* then;
  } cases[] = {
      {"stands still", "wait 9\nexpect InstructionManager.curIndex == 12\nwait 2\n", "== 15"},
      // Along the trail to the ring, where the look-around is the step.
      {"walks on", "joystick 0 1 3\nwait 9\n", "== 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir("trailmoor-linger");
    eng::LogCapture logs;
    scenario::HostOptions options;
    options.dataDir = dir.path();
    auto host = scenario::GameHost::Create(options);
    ASSERT_TRUE(host);
    std::ostringstream out;
    scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &out});
    auto parsed = scenario::ParseScript(std::string("start\n") +
                                            c.moves + "expect InstructionManager.curIndex " + c.then + "\n",
                                        "linger.scn");
    ASSERT_FALSE(parsed.error) << parsed.error->ToString();
    EXPECT_EQ(runner.Run(parsed.script).exitCode(), 0) << out.str();
  }
}

}  // namespace

// The runner's input commands against a small scene of their own: fingers on driving buttons and UI
// objects, holding the gas of a real car, the joystick walking a real character, walking up to
// things and using them, and the demo trip's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/TempDir.h"
#include "platform/character/FirstPersonController.h"
#include "platform/character/IUsable.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleController.h"
#include "scenario/Demo.h"
#include "scenario/GameHost.h"
#include "scenario/Input.h"
#include "scenario/Runner.h"
#include "scenes/UiBuild.h"

namespace {
namespace fs = std::filesystem;

// Each test gets its own folder, named after it.
class TempDir : public testutil::TempDir {
 public:
  TempDir() : testutil::TempDir("trailmoor-input") {}
};

// Counts the use messages its object hears.
class InUseProbe : public eng::Component, public eng::IUsable {
 public:
  int picks = 0, activations = 0;
  void PickUpItem() override { ++picks; }
  void ActivateObject() override { ++activations; }
};

// Records the pointer events that reach its object, in order.
class InPointerProbe : public eng::Component,
                       public eng::IPointerDownHandler,
                       public eng::IPointerUpHandler,
                       public eng::IPointerClickHandler {
 public:
  std::vector<std::string> events;
  void OnPointerDown(const eng::PointerEventData& e) override { events.push_back("down#" + std::to_string(e.pointerId)); }
  void OnPointerUp(const eng::PointerEventData& e) override { events.push_back("up#" + std::to_string(e.pointerId)); }
  void OnPointerClick(const eng::PointerEventData&) override { events.push_back("click"); }
};

constexpr float kStandY = 0.95f;

// Gameplay (1): Ground; Player [FirstPersonController, tag Player] at the origin facing +Z;
//   Crate (usable, 2.5 m ahead and to the right), Far (usable, 20 m ahead), Plain (not usable,
//   ahead and to the left), Sky (usable, 40 m up); Car [VehicleController] reading the panel
//   Canvas/Controls [DriveButtons] with Gas, Brake, Left, Right; Canvas/Pad [InPointerProbe].
// Menu (0): nothing to press.
void BuildInputScene(eng::Engine& e) {
  auto& ground = e.CreateObject("Ground");
  ground.transform().SetPosition({0.f, -0.5f, 0.f});
  ground.AddComponent<eng::BoxCollider>(glm::vec3(400.f, 1.f, 400.f));

  auto& player = e.CreateObject("Player");
  player.tag = "Player";
  player.transform().SetPosition({0.f, kStandY, 0.f});
  player.AddComponent<eng::Rigidbody>().isKinematic = true;
  player.AddComponent<eng::CapsuleCollider>(0.4f, 1.8f);
  auto& look = player.CreateChild("PlayerCamera");
  look.transform().SetLocalPosition({0.f, 0.7f, 0.f});
  look.CreateChild("Camera").AddComponent<eng::Camera>();
  player.AddComponent<eng::FirstPersonController>();

  const auto box = [&](const char* name, glm::vec3 at, const char* tag) -> eng::GameObject& {
    auto& b = e.CreateObject(name);
    b.transform().SetPosition(at);
    b.AddComponent<eng::BoxCollider>(glm::vec3(0.8f));
    b.AddComponent<InUseProbe>();
    b.tag = tag;
    return b;
  };
  box("Crate", {1.5f, 1.2f, 2.f}, "Usable");
  box("Far", {0.f, 1.2f, 20.f}, "Usable");
  box("Plain", {-1.5f, 1.2f, 2.f}, "Untagged");
  box("Sky", {0.f, 40.f, 5.f}, "Usable");

  auto& canvas = scenes::ui::Canvas(e, "Canvas", 0);
  auto& panel = scenes::ui::Stretched(canvas, "Controls");
  float x = 100.f;
  for (const char* name : {"Gas", "Brake", "Left", "Right"}) {
    auto& b = scenes::ui::Element(panel, name, {x, 100.f}, {150.f, 150.f}, scenes::ui::kBottomLeft);
    scenes::ui::AddImage(b, scenes::ui::kWhite);
    b.AddComponent<eng::DriveButton>();
    x += 200.f;
  }
  auto& buttons = panel.AddComponent<eng::DriveButtons>();
  auto& pad = scenes::ui::Element(canvas, "Pad", {0.f, 0.f}, {200.f, 200.f});
  scenes::ui::AddImage(pad, scenes::ui::kWhite);
  pad.AddComponent<InPointerProbe>();

  auto& car = e.CreateObject("Car");
  car.transform().SetPosition({30.f, 0.7f, 0.f});
  car.AddComponent<eng::Rigidbody>().mass = 1400.f;
  car.AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
  auto& controller = car.AddComponent<eng::VehicleController>();
  controller.SetStandardWheels();
  controller.driveButtons = &buttons;
}

void RegisterInputScenes(eng::Engine& e) {
  e.RegisterScene(0, "menu", [](eng::Engine& en) { en.CreateObject("Menu"); });
  e.RegisterScene(1, "gameplay", BuildInputScene);
}

class InputCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::SetEchoToStderr(false);
    host = NewHost();
    ASSERT_TRUE(host);
  }
  void TearDown() override { eng::log::SetEchoToStderr(true); }

  std::unique_ptr<scenario::GameHost> NewHost() {
    scenario::HostOptions o;
    o.dataDir = dir.path();
    o.registerScenes = RegisterInputScenes;
    return scenario::GameHost::Create(o);
  }

  scenario::RunResult Run(const std::string& text) {
    auto parsed = scenario::ParseScript(text, "input.scn");
    EXPECT_FALSE(parsed.error) << parsed.error->ToString();
    out.str("");
    err.str("");
    // One runner per host, as one scenario file has: fingers stay down from one call to the next.
    if (!runner || runnerHost != host.get()) {
      runner = std::make_unique<scenario::Runner>(*host, logs, scenario::RunOptions{60, &out, &err});
      runnerHost = host.get();
    }
    return runner->Run(parsed.script);
  }

  eng::GameObject& Object(const char* name) { return *host->engine().Find(name); }
  template <class C>
  C& On(const char* name) {
    return *Object(name).GetComponent<C>();
  }
  eng::FirstPersonController& player() { return On<eng::FirstPersonController>("Player"); }
  eng::VehicleController& car() { return On<eng::VehicleController>("Car"); }

  TempDir dir;
  eng::LogCapture logs;
  std::unique_ptr<scenario::GameHost> host;
  std::unique_ptr<scenario::Runner> runner;
  const scenario::GameHost* runnerHost = nullptr;
  std::ostringstream out, err;
};

// ------------------------------------------------------------------ syntax

TEST(InputCommandSyntax, GoodLinesParse) {
  for (const char* line : {"press gas", "release brake", "click left", "hold right 0.5", "hold gas 5",
                           "press name:Pad", "click ui.GetOut", "hold ref.drivingControlsCanvas/0 2",
                           "joystick 0 1 2", "joystick -1 0.5 0", "use name:Door/0", "walk-to ref.FpsPlayer/1",
                           "walk-to name:Car -1.5 0.5", "walk-to name:Car 0 -3", "look 90 -60", "look -0.5 0"}) {
    const auto r = scenario::ParseLine(line, 1);
    EXPECT_FALSE(r.error) << line << ": " << r.error.value_or("");
    EXPECT_TRUE(r.command) << line;
  }
}

TEST(InputCommandSyntax, BadArgumentsFailTheWholeFileWithTheirLine) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"press", "press: missing TARGET (usage: press TARGET)"},
      {"press gas brake", "press: unexpected 'brake'"},
      {"press throttle", "unknown target 'throttle' (gas, brake, left, right or an object path)"},
      {"press Gas", "unknown target 'Gas'"},
      {"release pref.a", "'pref.a' is not an object path"},
      {"click name:Pad:text", "'name:Pad:text' is not an object path"},
      {"press \"gas\"", "expected TARGET, got a text"},
      {"hold gas", "hold: missing SECONDS (usage: hold TARGET SECONDS)"},
      {"hold gas soon", "bad value 'soon'"},
      {"hold gas -1", "SECONDS must be a number from 0 to 1e7"},
      {"hold gas 1 2", "unexpected '2'"},
      {"joystick 0 1", "joystick: missing SECONDS (usage: joystick X Y SECONDS)"},
      {"joystick 0", "missing Y"},
      {"joystick 1.5 0 1", "X must be a number from -1 to 1, got 1.5"},
      {"joystick 0 -2 1", "Y must be a number from -1 to 1, got -2"},
      {"joystick 0 1 \"2\"", "SECONDS must be a number"},
      {"joystick 0 1 2 3", "unexpected '3'"},
      {"use", "use: missing PATH (usage: use PATH)"},
      {"use gas", "bad name 'gas'"},
      {"use name:Door:active", "is not an object path"},
      {"use name:Door name:Car", "unexpected 'name:Car'"},
      {"walk-to", "walk-to: missing PATH (usage: walk-to PATH [RIGHT AHEAD])"},
      {"walk-to event.x", "is not an object path"},
      {"walk-to name:Car 1", "missing AHEAD"},
      {"walk-to name:Car \"1\" 2", "RIGHT must be a number of metres, got \"1\""},
      {"walk-to name:Car 1 true", "AHEAD must be a number of metres, got true"},
      {"walk-to name:Car 1 2 3", "unexpected '3'"},
      {"look 10", "look: missing UP (usage: look RIGHT UP)"},
      {"look 400 0", "RIGHT must be a number of degrees from -360 to 360, got 400"},
      {"look 0 \"up\"", "UP must be a number of degrees"},
      {"look 0 0 0", "unexpected '0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = scenario::ParseScript(std::string("start\n# ok so far\n") + c.line + "\nexpect pref.a == 1\n", "t.scn");
    ASSERT_TRUE(r.error) << "parsed as a command";
    EXPECT_EQ(r.error->line, 3);
    EXPECT_NE(r.error->message.find(c.error), std::string::npos) << r.error->message;
    EXPECT_EQ(r.error->ToString().rfind("t.scn:3: ", 0), 0u) << r.error->ToString();
  }
}

// ------------------------------------------------------------------ unknown things stop the run

TEST_F(InputCommandsTest, UnknownTargetsAndObjectsStopTheRunWithTheirLine) {
  const struct {
    const char* lines;  // after "start"
    const char* error;
  } cases[] = {
      {"press name:Nobody", "no active object named 'Nobody'"},
      {"use name:Nobody", "no active object named 'Nobody'"},
      {"walk-to name:Nobody", "no active object named 'Nobody'"},
      {"hold name:Nobody 1", "no active object named 'Nobody'"},
      {"menu\npress gas", "the scene has no driving button 'Gas'"},
      {"menu\nuse name:Menu", "the scene has no player on foot"},
      {"release name:Pad", "'name:Pad' is not pressed"},
      {"press name:Pad\npress name:Pad", "'name:Pad' is pressed already"},
      {"click name:Ground", "object 'Ground' (name:Ground) has no Button"},
      {"click name:Canvas", "take no touch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    runner.reset();
    host.reset();
    host = NewHost();
    const std::string script = std::string("start\n") + c.lines + "\nexpect pref.never == 1\n";
    const auto r = Run(script);
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_EQ(r.failed, 0) << "the run stops before the next line";
    const int line = 2 + static_cast<int>(std::count(c.lines, c.lines + std::strlen(c.lines), '\n'));
    EXPECT_EQ(err.str().rfind("input.scn:" + std::to_string(line) + ": ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
}

// ------------------------------------------------------------------ fingers

TEST_F(InputCommandsTest, PressAndReleaseReachThePointerHandlersAsAFingerWould) {
  auto r = Run("start\npress name:Pad\n");
  ASSERT_EQ(r.exitCode(), 0) << err.str();
  auto& pad = On<InPointerProbe>("Pad");
  EXPECT_EQ(pad.events, (std::vector<std::string>{"down#0"}));
  // A second finger may go down elsewhere while the first is held.
  r = Run("press gas\npress left\n");
  ASSERT_EQ(r.exitCode(), 0) << err.str();
  auto& buttons = On<eng::DriveButtons>("Controls");
  EXPECT_TRUE(buttons.gasPressed());
  EXPECT_TRUE(buttons.leftPressed());
  EXPECT_FALSE(buttons.brakePressed());

  r = Run("release name:Pad\nrelease gas\n");
  ASSERT_EQ(r.exitCode(), 0) << err.str();
  // Lifted over the object it pressed: that is a click too.
  EXPECT_EQ(pad.events, (std::vector<std::string>{"down#0", "up#0", "click"}));
  EXPECT_FALSE(buttons.gasPressed());
  EXPECT_TRUE(buttons.leftPressed()) << "the other finger is still down";

  r = Run("release left\nclick name:Pad\nclick brake\n");
  ASSERT_EQ(r.exitCode(), 0) << err.str();
  EXPECT_FALSE(buttons.leftPressed());
  EXPECT_FALSE(buttons.brakePressed()) << "a tap lets go at once";
  EXPECT_EQ(pad.events.size(), 6u);
  EXPECT_EQ(pad.events.back(), "click");
}

TEST_F(InputCommandsTest, AHiddenTargetIgnoresThePressAndItsRelease) {
  ASSERT_EQ(Run("start\n").exitCode(), 0) << err.str();
  eng::GameObject& controls = Object("Controls");
  controls.SetActive(false);
  const auto r = Run("press gas\nframes 5\nrelease gas\nhold gas 0.5\n");
  EXPECT_EQ(r.exitCode(), 0) << err.str();
  controls.SetActive(true);
  EXPECT_FALSE(On<eng::DriveButtons>("Controls").gasPressed());
  EXPECT_FLOAT_EQ(car().throttleInput, 0.f);
  EXPECT_NE(logs.joined(eng::LogLevel::Debug).find("no finger can press 'gas' now"), std::string::npos);
}

TEST_F(InputCommandsTest, HoldRampsTheCarsThrottleThenLetsGo) {
  ASSERT_EQ(Run("start\n").exitCode(), 0) << err.str();
  std::vector<float> throttle;
  runner->afterFrame = [&] { throttle.push_back(car().throttleInput); };
  auto parsed = scenario::ParseScript("hold gas 2\nframes 30\n", "input.scn");
  ASSERT_FALSE(parsed.error);
  const auto r = runner->Run(parsed.script);
  ASSERT_EQ(r.exitCode(), 0) << err.str();
  ASSERT_EQ(throttle.size(), 150u);  // 2 s at 60 frames a second, then 30 frames
  // Up from rest while the finger is down: never falling, full after a fraction of a second.
  EXPECT_GT(throttle[0], 0.f);
  EXPECT_LT(throttle[0], 0.5f);
  for (std::size_t i = 1; i < 120; ++i) EXPECT_GE(throttle[i], throttle[i - 1]) << "frame " << i;
  EXPECT_FLOAT_EQ(throttle[119], 1.f);
  // Released at the end of the hold: back down to nothing.
  EXPECT_LT(throttle[125], throttle[119]);
  EXPECT_FLOAT_EQ(throttle.back(), 0.f);
  EXPECT_GT(car().speed, 10.f) << "two seconds of full gas moved the car";
  EXPECT_FALSE(On<eng::DriveButtons>("Controls").gasPressed());
}

// ------------------------------------------------------------------ joystick and walking

TEST_F(InputCommandsTest, JoystickWalksTheCharacterWhileHeldOnly) {
  ASSERT_EQ(Run("start\n").exitCode(), 0) << err.str();
  const glm::vec3 from = player().transform().position();
  ASSERT_EQ(Run("joystick 1 0 1\n").exitCode(), 0) << err.str();
  const glm::vec3 moved = player().transform().position();
  // One second to the right at walking speed (3.25 m/s).
  EXPECT_NEAR(moved.x - from.x, player().walkSpeed, 0.35f);
  EXPECT_NEAR(moved.z, from.z, 0.05f);
  ASSERT_EQ(Run("wait 1\n").exitCode(), 0);
  // At most one physics step of the last stick position: the step may run before the frame reads
  // the released stick, as it does after a real finger lets go.
  EXPECT_NEAR(player().transform().position().x, moved.x, 0.1f) << "the stick was let go";
}

TEST_F(InputCommandsTest, UseAimsAtObjectsWithinReachOnly) {
  const auto r = Run(
      "start\n"
      "use name:Crate\n"   // ahead and to the right: the player turns to it
      "use name:Far\n"     // 20 m away
      "use name:Plain\n"   // in reach, not usable
      "use name:Crate\n");
  EXPECT_EQ(r.exitCode(), 1) << err.str();
  EXPECT_EQ(r.failed, 2);
  EXPECT_EQ(On<InUseProbe>("Crate").picks, 2);
  EXPECT_EQ(On<InUseProbe>("Crate").activations, 2);
  EXPECT_EQ(On<InUseProbe>("Far").picks, 0);
  EXPECT_EQ(On<InUseProbe>("Plain").picks, 0);
  EXPECT_NE(out.str().find("FAIL 3: use name:Far ('name:Far' is out of reach: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("FAIL 4: use name:Plain ('name:Plain' is not usable"), std::string::npos) << out.str();
  EXPECT_NEAR(player().yaw, 36.9f, 3.f) << "facing back towards the crate (last used)";
}

// A thumb's drag turns the view by so many degrees from wherever it looks: the sky box straight up
// comes under the use ray only once the view is tilted up far enough.
TEST_F(InputCommandsTest, LookTurnsTheViewByDegreesFromWhereItIs) {
  const auto r = Run(
      "start\n"
      "look 30 -20\n"
      "look -10 5\n");
  ASSERT_EQ(r.exitCode(), 0) << out.str() << err.str();
  EXPECT_NEAR(player().yaw, 20.f, 0.5f);
  EXPECT_NEAR(player().pitch, -15.f, 0.5f);
  EXPECT_EQ(Run("look 0 -45\nlook 0 200\n").exitCode(), 0) << "the tilt stops at the camera's limit";
  EXPECT_NEAR(player().pitch, player().maximumPitch, 0.5f);
  player().canLook = false;  // as the game switches the look off in places
  const auto off = Run("look 10 0\n");
  EXPECT_EQ(off.exitCode(), 1);
  EXPECT_NE(out.str().find("FAIL 1: look 10 0 (the player cannot turn to look round)"), std::string::npos) << out.str();
  EXPECT_NEAR(player().yaw, 20.f, 0.5f) << "and did not turn";
}

TEST_F(InputCommandsTest, WalkToGetsWithinReachSoUseWorks) {
  const auto r = Run("start\nwalk-to name:Far\nuse name:Far\n");
  EXPECT_EQ(r.exitCode(), 0) << out.str() << err.str();
  EXPECT_EQ(On<InUseProbe>("Far").picks, 1);
  const glm::vec3 at = player().transform().position();
  EXPECT_GT(at.z, 15.f) << "walked most of the way";
  EXPECT_LT(at.z, 19.4f) << "stopped in front of it";
}

// The crate is within reach from the start, so a plain walk-to would not take a step: the points
// beside it are walked to all the same, in the crate's own frame (turned, it turns them too).
TEST_F(InputCommandsTest, WalkToAPointBesideAnObjectGoesThereHoweverNearTheObjectIs) {
  const struct {
    const char* lines;
    glm::vec2 want;  // x, z on the ground
  } legs[] = {
      {"start\nwalk-to name:Crate 0 -3", {1.5f, -1.f}},                     // behind it
      {"walk-to name:Crate 2 0", {3.5f, 2.f}},                                 // to its right
      {"place name:Crate 1.5 1.2 2 90 0 0\nwalk-to name:Crate 1.5 1", {2.5f, 0.5f}},  // facing +x: its right is -z
  };
  for (const auto& leg : legs) {
    SCOPED_TRACE(leg.lines);
    const auto r = Run(std::string(leg.lines) + "\n");
    ASSERT_EQ(r.exitCode(), 0) << out.str() << err.str();
    const glm::vec3 at = player().transform().position();
    EXPECT_LE(glm::length(glm::vec2(at.x, at.z) - leg.want), scenario::kWalkBesideTolerance + 0.05f)
        << "at " << at.x << ", " << at.z;
  }
  EXPECT_EQ(On<InUseProbe>("Crate").picks, 0) << "walking uses nothing";
}

TEST_F(InputCommandsTest, WalkToGivesUpOnWhatItCannotReach) {
  const auto r = Run("start\nwalk-to name:Sky\nexpect pref.after == absent\n");
  EXPECT_EQ(r.exitCode(), 1) << err.str();
  EXPECT_EQ(r.passed, 1) << "the run goes on";
  EXPECT_NE(out.str().find("FAIL 2: walk-to name:Sky ('name:Sky' was not reached within 30 s"), std::string::npos)
      << out.str();
  EXPECT_GE(host->engine().clock().time, scenario::kWalkTimeoutSeconds);
}

// ------------------------------------------------------------------ demo

TEST_F(InputCommandsTest, DemoWithSecondsPrintsOneStatusLineEachAndEnds) {
  scenario::DemoOptions o;
  o.fps = 30;
  o.seconds = 4.0;
  o.out = &out;
  o.err = &err;
  EXPECT_EQ(scenario::RunDemo(*host, logs, o), 0) << err.str();
  std::istringstream in(out.str());
  std::vector<std::string> status;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("# ", 0) == 0) continue;  // the header
    status.push_back(l);
  }
  ASSERT_EQ(status.size(), 4u) << out.str();
  for (std::size_t i = 0; i < status.size(); ++i) {
    EXPECT_EQ(status[i].rfind("t=" + std::to_string(i + 1) + " ", 0), 0u) << status[i];
  }
  EXPECT_NEAR(host->engine().clock().time, 4.0, 0.05);
  // This scene has no door to get in by: said so, and the gas is held all the same.
  EXPECT_NE(err.str().find("no driver's door"), std::string::npos) << err.str();
}

}  // namespace

// The keyboard and the game controller in the real gameplay scene: every key the settings list
// shows does what tapping its on-screen control does, and a first trip can be played by keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/TouchControls.h"
#include "scenes/CarBuild.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarController.h"
#include "world/DoorOpen.h"

namespace {

using eng::GameObject;

SDL_Event Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Trigger(SDL_GameControllerAxis a, bool down) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = down ? 32767 : 0;
  return e;
}

SDL_Event Pad(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

class KeyControls : public gameplay_test::Gameplay {
 public:
  // The table cases below act on the fixture through a reference.
  using Gameplay::Cars;
  using Gameplay::Fps;
  using Gameplay::Frame;
  using Gameplay::Level;
  using Gameplay::Refs;
  using Gameplay::Run;
  using Gameplay::Ui;

 protected:
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
    Run(0.5);  // the driving buttons are cached and the routines run
  }

 public:
  // Events arrive between frames, as the window reads them.
  void Send(const SDL_Event& e) { input.HandleEvent(e, engine().system<eng::TouchControls>()); }
  void Down(SDL_Scancode k) { Send(Key(k, true)); }
  void Up(SDL_Scancode k) { Send(Key(k, false)); }
  void Tap(SDL_Scancode k) {
    Down(k);
    Frame();
    Up(k);
    Frame();
  }
  void HoldKey(SDL_Scancode k, double seconds) {
    Down(k);
    Run(seconds);
    Up(k);
    Frame();
  }
  template <class F>
  bool RunUntil(double limit, F done) {
    for (double t = 0.0; t < limit && !done(); t += kFrame) Frame();
    return done();
  }

  CarController& Car() { return *Cars().playerCar; }
  GameObject& DriverDoor() { return *Car().gameObject().FindChild(scenes::kDriverDoorName); }
  int Instruction() { return InstructionManager::Instance()->curIndex; }

 protected:
  // Seated with the car lesson done, a full tank.
  void SitInAfterTheLesson() {
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    // Past the refuel lesson too: its quest offer hides the pedals until the quest is taken.
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
    Cars().registerRCCCar(0);
    ASSERT_TRUE(Level().isPlayerInCar);
    Car().fuelTank = Car().fuelTankCapacity;
    Run(1.0);
  }

  eng::DesktopInput input;
};

TEST_F(KeyControls, AFirstTripByKeysAloneWalksInTakesTheCarLessonAndGetsOut) {
  // On foot: turn to the driver's door, walk up with W and use it with E.
  const glm::vec3 door = DriverDoor().transform().TransformPoint({0.f, 0.9f, -0.5f});
  glm::vec3 to = door - Refs().FpsPlayer->transform().position();
  Fps().AddLook({glm::degrees(std::atan2(to.x, to.z)) - Fps().yaw, 0.f});
  Down(SDL_SCANCODE_W);
  ASSERT_TRUE(RunUntil(10.0, [&] { return Fps().useTarget.get() == &DriverDoor(); }))
      << "walking with W never brought the driver's door into reach";
  Up(SDL_SCANCODE_W);
  Tap(SDL_SCANCODE_E);
  ASSERT_TRUE(RunUntil(DoorOpen::kSwingTime + 1.0, [&] { return Level().isPlayerInCar; }))
      << "E on the driver's door did not seat the player";
  ASSERT_EQ(Prefs::Get(PrefKeys::Car_Tutorials), 0) << "a fresh install starts with the car lesson";
  Run(0.5);
  EXPECT_FALSE(Ui().GetOut->activeSelf());

  // GET OUT is hidden until the lesson shows it: the get-out key reaches nothing yet.
  Tap(SDL_SCANCODE_R);
  EXPECT_FALSE(Cars().getOut);

  // The lesson: brake, then the gas (its release is the tap that brings GET OUT), then right.
  HoldKey(SDL_SCANCODE_S, 0.5);
  EXPECT_EQ(Instruction(), 18);
  ASSERT_TRUE(Cars().GasButton->gameObject().activeInHierarchy());
  HoldKey(SDL_SCANCODE_W, 3.0);
  EXPECT_GT(Car().speed, 10.f);
  EXPECT_TRUE(Ui().GetOut->activeInHierarchy()) << "driving the lesson by keys must bring up GET OUT";
  // Steering right is the step that ends the lesson: its hint stays, not the gas tap's "get out".
  EXPECT_EQ(Instruction(), 35);
  HoldKey(SDL_SCANCODE_RIGHT, 0.3);
  Run(0.5);
  EXPECT_EQ(Prefs::Get(PrefKeys::Car_Tutorials), 1);
  EXPECT_EQ(Instruction(), 25);

  // Now the get-out key taps GET OUT: the car is braked down and the player steps out.
  Tap(SDL_SCANCODE_R);
  EXPECT_TRUE(RunUntil(20.0, [&] { return !Level().isPlayerInCar; })) << "R did not get the player out";
  EXPECT_TRUE(Refs().FpsPlayer->activeInHierarchy());
}

// Every binding of the default map, in the place where it means something. A binding without a
// case here is a key the settings list shows with nothing checked behind it.
TEST_F(KeyControls, EveryListedBindingDoesWhatItsControlDoes) {
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    std::vector<SDL_GameControllerButton> pads;
    std::vector<SDL_GameControllerAxis> triggers;
    bool inCar;
    std::function<void(KeyControls&, const SDL_Event& down, const SDL_Event& up)> check;
  };
  const auto held = [](const char* field, std::function<bool(KeyControls&)> on) {
    return [field, on](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
      t.Send(down);
      t.Run(0.5);
      EXPECT_TRUE(on(t)) << field << " while held";
      t.Send(up);
      t.Run(0.5);
    };
  };
  const Case cases[] = {
      {"gas", {SDL_SCANCODE_W, SDL_SCANCODE_UP}, {SDL_CONTROLLER_BUTTON_DPAD_UP}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT}, true,
       held("gas pressed", [](KeyControls& t) { return t.Cars().GasButton->pressing && t.Car().throttleInput > 0.5f; })},
      {"brake", {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT}, true,
       held("brake pressed", [](KeyControls& t) { return t.Cars().BrakeButton->pressing; })},
      {"left", {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {}, true,
       held("steering left", [](KeyControls& t) { return t.Car().steerInput < -0.5f; })},
      {"right", {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {}, true,
       held("steering right", [](KeyControls& t) { return t.Car().steerInput > 0.5f; })},
      {"sprint", {SDL_SCANCODE_LSHIFT}, {SDL_CONTROLLER_BUTTON_LEFTSTICK}, {}, false,
       held("sprinting", [](KeyControls& t) { return t.Fps().sprintInput; })},
      {"headlights", {SDL_SCANCODE_L}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {}, true,
       [](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
         for (bool on : {true, false}) {
           t.Send(down);
           t.Frame();
           t.Send(up);
           t.Frame();
           EXPECT_EQ(t.Cars().lights, on);
           EXPECT_EQ(t.Refs().HeadLights[0]->activeSelf(), on);
         }
       }},
      {"pause and resume", {SDL_SCANCODE_ESCAPE}, {SDL_CONTROLLER_BUTTON_START}, {}, false,
       [](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
         t.Send(down);
         t.Send(up);
         t.Run(0.5);  // on foot the pause request is served at once by the car manager's routine
         EXPECT_TRUE(t.Ui().pausePanel->activeSelf());
         EXPECT_TRUE(t.Level().onPauseBtnClick);
         t.Send(down);
         t.Send(up);
         t.Frame();
         EXPECT_FALSE(t.Ui().pausePanel->activeSelf()) << "with the panel open the same key resumes";
         EXPECT_FALSE(t.Level().onPauseBtnClick);
       }},
      {"get out", {SDL_SCANCODE_R}, {SDL_CONTROLLER_BUTTON_Y}, {}, true,
       [](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
         t.Send(down);
         t.Send(up);
         EXPECT_TRUE(t.RunUntil(5.0, [&] { return !t.Level().isPlayerInCar; }));
       }},
      {"jump", {SDL_SCANCODE_SPACE}, {SDL_CONTROLLER_BUTTON_A}, {}, false,
       [](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
         ASSERT_TRUE(t.RunUntil(2.0, [&] { return t.Fps().isGrounded; }));
         const float ground = t.Refs().FpsPlayer->transform().position().y;
         t.Send(down);
         t.Frame();
         t.Send(up);
         float top = ground;
         for (int i = 0; i < 30; ++i) {
           t.Frame();
           top = std::max(top, t.Refs().FpsPlayer->transform().position().y);
         }
         EXPECT_GT(top, ground + 0.5f) << "the player left the ground";
         EXPECT_TRUE(t.RunUntil(2.0, [&] { return t.Fps().isGrounded; })) << "and landed again";
       }},
      {"use", {SDL_SCANCODE_E}, {SDL_CONTROLLER_BUTTON_X}, {}, false,
       [](KeyControls& t, const SDL_Event& down, const SDL_Event& up) {
         // Stood at the driver's door, looking at it, once it has swung shut from the last time.
         t.Run(DoorOpen::kSwingTime + 0.5);
         GameObject& player = *t.Refs().FpsPlayer;
         const glm::vec3 door = t.DriverDoor().transform().TransformPoint({0.f, 0.9f, -0.5f});
         // Beside and behind the door: straight out from it stands the guard rail of the railed patches.
         player.transform().SetPosition(door + glm::vec3(-1.2f, 0.f, -0.9f));
         glm::vec3 to = door - player.transform().position();
         t.Fps().AddLook({glm::degrees(std::atan2(to.x, to.z)) - t.Fps().yaw, 0.f});
         ASSERT_TRUE(t.RunUntil(2.0, [&] { return t.Fps().useTarget.get() == &t.DriverDoor(); }));
         t.Send(down);
         t.Frame();
         t.Send(up);
         EXPECT_TRUE(t.RunUntil(DoorOpen::kSwingTime + 1.0, [&] { return t.Level().isPlayerInCar; }));
       }},
  };

  const eng::InputMap map = eng::InputMap::Default();
  for (const eng::KeyBinding& k : map.keys) {
    bool covered = false;
    for (const Case& c : cases) covered = covered || std::find(c.keys.begin(), c.keys.end(), k.key) != c.keys.end();
    EXPECT_TRUE(covered) << eng::KeyLabel(k.key) << " is bound to " << k.button << " but nothing checks it";
  }
  for (const eng::PadButtonBinding& p : map.padButtons) {
    bool covered = false;
    for (const Case& c : cases) covered = covered || std::find(c.pads.begin(), c.pads.end(), p.pad) != c.pads.end();
    EXPECT_TRUE(covered) << "pad button " << static_cast<int>(p.pad) << " is bound to " << p.button
                         << " but nothing checks it";
  }

  for (const eng::PadAxisBinding& a : map.padAxes) {
    if (a.use != eng::PadAxisUse::Button) continue;
    bool covered = false;
    for (const Case& c : cases) {
      covered = covered || std::find(c.triggers.begin(), c.triggers.end(), a.axis) != c.triggers.end();
    }
    EXPECT_TRUE(covered) << "pad axis " << static_cast<int>(a.axis) << " holds " << a.button << " but nothing checks it";
  }

  for (const Case& c : cases) {
    std::vector<std::pair<SDL_Event, SDL_Event>> inputs;
    for (SDL_Scancode k : c.keys) inputs.emplace_back(Key(k, true), Key(k, false));
    for (SDL_GameControllerButton b : c.pads) inputs.emplace_back(Pad(b, true), Pad(b, false));
    for (SDL_GameControllerAxis a : c.triggers) inputs.emplace_back(Trigger(a, true), Trigger(a, false));
    for (const auto& [down, up] : inputs) {
      SCOPED_TRACE(std::string(c.what) + (down.type == SDL_KEYDOWN                ? " by key " + eng::KeyLabel(down.key.keysym.scancode)
                                          : down.type == SDL_CONTROLLERAXISMOTION ? " by pad axis " + std::to_string(down.caxis.axis)
                                                                                  : " by pad " + std::to_string(down.cbutton.button)));
      if (c.inCar && !Level().isPlayerInCar) {
        SitInAfterTheLesson();
      } else if (!c.inCar && Level().isPlayerInCar) {
        Cars().dDegisterRCCCar(0);
        Run(0.5);
      }
      ASSERT_EQ(Level().isPlayerInCar, c.inCar);
      c.check(*this, down, up);
    }
  }
}

}  // namespace

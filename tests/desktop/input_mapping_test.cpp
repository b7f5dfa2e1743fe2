// Every device lands on the same on-screen controls: keys, controller and touch, through SDL's own
// event structures (no window needed).
#include <gtest/gtest.h>

#include <functional>

#include <SDL2/SDL_events.h>

#include "platform/input/ControlTarget.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchControls.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

namespace {

using eng::InputSource;
using eng::TouchControls;
namespace controls = eng::controls;

// Builds the keyboard event as SDL would deliver it, filling in the scancode but not the key
// symbol, so the bindings under test are matched by physical key position. A held key is modelled
// by passing repeat together with down.
SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Scales -1..1 to SDL's signed 16-bit range, and the cast drops the fraction: 0.5 becomes 16383,
// 0.05 becomes 1638 and -1 becomes -32767. Keep v within -1..1, since a larger magnitude would not
// fit in the Sint16.
SDL_Event Axis(SDL_GameControllerAxis axis, float v) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(v * 32767.f);
  return e;
}

SDL_Event PadButton(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

// Feeds hand-made SDL events through the input mapper and reads the result back from the engine's
// control state. Member order matters: pad is a reference obtained from engine, so engine has to
// be constructed first and destroyed last.
class InputTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  TouchControls& pad = engine.system<TouchControls>();
  eng::DesktopInput input;
  // Drops the handler's return value; a test that needs to know whether an event was taken calls
  // HandleEvent itself.
  void Send(const SDL_Event& e) { input.HandleEvent(e, pad); }
};

// Presses and releases each key in turn on one shared fixture, so every pass has to leave the
// controls as it found them. The stick column is the exact direction a lone key gives, and stays
// at zero for keys that only act as buttons.
TEST_F(InputTest, DefaultKeysDriveTheNamedControls) {
  struct Case {
    SDL_Scancode key;
    std::string_view control;
    glm::vec2 stick;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, controls::kGas, {0, 1}},     {SDL_SCANCODE_UP, controls::kGas, {0, 1}},
      {SDL_SCANCODE_S, controls::kBrake, {0, -1}},  {SDL_SCANCODE_DOWN, controls::kBrake, {0, -1}},
      {SDL_SCANCODE_A, controls::kLeft, {-1, 0}},   {SDL_SCANCODE_D, controls::kRight, {1, 0}},
      {SDL_SCANCODE_E, controls::kUse, {0, 0}},     {SDL_SCANCODE_ESCAPE, controls::kPause, {0, 0}},
      {SDL_SCANCODE_R, controls::kEnterExit, {0, 0}}, {SDL_SCANCODE_L, controls::kLights, {0, 0}},
      {SDL_SCANCODE_SPACE, controls::kJump, {0, 0}},
  };
  for (const Case& c : cases) {
    Send(Key(c.key, true));
    EXPECT_TRUE(pad.GetButton(c.control)) << c.control;
    EXPECT_TRUE(pad.GetButtonDown(c.control)) << c.control;
    EXPECT_EQ(pad.joystick(), c.stick) << c.control;
    Send(Key(c.key, false));
    EXPECT_FALSE(pad.GetButton(c.control)) << c.control;
    // The up mark is set by the release itself and can be read before any tick, just as the down
    // mark could after the press.
    EXPECT_TRUE(pad.GetButtonUp(c.control)) << c.control;
    pad.ReleaseAll();
    engine.Tick(0.016);  // ends the frame: down/up marks go
    EXPECT_FALSE(pad.GetButtonDown(c.control));
  }
}

// A control bound to two keys has to remember which of them are down: letting go of W must not
// cancel the gas that the up arrow still asks for.
TEST_F(InputTest, TwoKeysOnOneControlHoldItUntilBothLetGo) {
  Send(Key(SDL_SCANCODE_W, true));
  Send(Key(SDL_SCANCODE_UP, true));
  Send(Key(SDL_SCANCODE_W, false));
  EXPECT_TRUE(pad.GetButton(controls::kGas));
  EXPECT_EQ(pad.joystick(), glm::vec2(0, 1));
  Send(Key(SDL_SCANCODE_UP, false));
  EXPECT_FALSE(pad.GetButton(controls::kGas));
  // Opposite keys cancel on the stick; diagonals stay inside the unit circle.
  Send(Key(SDL_SCANCODE_A, true));
  // A and D together give -1 + 1 = 0 on x. Once A is up, D with W would add up to (1, 1), whose
  // length is about 1.41, so the result has to be brought back to length 1, roughly (0.71, 0.71).
  Send(Key(SDL_SCANCODE_D, true));
  EXPECT_EQ(pad.joystick().x, 0.f);
  Send(Key(SDL_SCANCODE_A, false));
  Send(Key(SDL_SCANCODE_W, true));
  EXPECT_NEAR(glm::length(pad.joystick()), 1.f, 1e-5f);
}

TEST_F(InputTest, KeyRepeatAndUnboundKeysChangeNothing) {
  Send(Key(SDL_SCANCODE_W, true));
  // The tick clears the down mark of the real press, so a mark seen after the repeat event could
  // only have come from the repeat.
  engine.Tick(0.016);
  Send(Key(SDL_SCANCODE_W, true, /*repeat=*/true));
  EXPECT_FALSE(pad.GetButtonDown(controls::kGas));
  // A false return reports that the key is bound to nothing, and the gas held by W has to survive
  // such an event.
  EXPECT_FALSE(input.HandleEvent(Key(SDL_SCANCODE_Z, true), pad));
  EXPECT_TRUE(pad.GetButton(controls::kGas));
}

// Runs as one continuous sequence on the same pad state: each axis event changes one axis only,
// and the others keep their last value until they are sent again.
TEST_F(InputTest, ControllerTriggersSticksAndButtonsMapToTheSameControls) {
  Send(Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f));
  EXPECT_TRUE(pad.GetButton(controls::kGas));
  EXPECT_GT(pad.GetButtonValue(controls::kGas), 0.4f);
  // Rescaling starts the value from zero at the edge of the dead zone, so half travel reads a
  // little under half. With a dead zone of 0.1, for example, it would be (0.5 - 0.1) / (1 - 0.1),
  // about 0.44.
  EXPECT_LT(pad.GetButtonValue(controls::kGas), 0.5f);  // past the dead zone, rescaled
  Send(Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.05f));  // resting trigger noise
  EXPECT_FALSE(pad.GetButton(controls::kGas));

  Send(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f));  // inside the dead zone
  EXPECT_EQ(pad.joystick(), glm::vec2(0.f));
  Send(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.9f));
  Send(Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.f));
  EXPECT_GT(pad.joystick().x, 0.8f);
  EXPECT_TRUE(pad.GetButton(controls::kRight));  // a stick pushed aside also steers by button
  // The x axis has to be centred explicitly, or the earlier 0.9 would still be in force and keep
  // the steer-right button held.
  Send(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.f));
  // SDL's y axis grows downwards while the joystick's grows upwards, so the mapper has to flip the
  // sign: -1 here must come out as positive y.
  Send(Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.f));  // SDL's "up"
  EXPECT_GT(pad.joystick().y, 0.9f);
  EXPECT_FALSE(pad.GetButton(controls::kRight));

  Send(PadButton(SDL_CONTROLLER_BUTTON_X, true));
  EXPECT_TRUE(pad.GetButtonDown(controls::kUse));
  Send(PadButton(SDL_CONTROLLER_BUTTON_A, true));
  EXPECT_TRUE(pad.GetButtonDown(controls::kJump));
  Send(PadButton(SDL_CONTROLLER_BUTTON_START, true));
  EXPECT_TRUE(pad.GetButton(controls::kPause));
  // X, A, Start and the pushed-up stick are all still held at this point, so one call has to drop
  // buttons and stick alike without any release events.
  input.ReleaseAll(pad);
  EXPECT_FALSE(pad.GetButton(controls::kUse));
  EXPECT_EQ(pad.joystick(), glm::vec2(0.f));
}

TEST_F(InputTest, RightStickTurnsTheViewByRate) {
  Send(Axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.f));
  // The axis event only records how far the stick is pushed; Update turns that into degrees for
  // the elapsed time. Full deflection for 0.5 s gives half the per-second rate, checked to within
  // one degree.
  input.Update(0.5f, pad);
  EXPECT_NEAR(pad.lookDelta().x, input.map().padLookDegreesPerSecond * 0.5f, 1.f);
  engine.Tick(0.016);
  EXPECT_EQ(pad.lookDelta(), glm::vec2(0.f));
}

// A hold is identified by control, device and finger together, so each Release has to match the
// Press it ends. The control reads as held until the last of its holds is gone.
TEST(InputControls, DevicesShareControlsWithoutReleasingEachOther) {
  eng::Engine engine;
  TouchControls& c = engine.system<TouchControls>();
  c.Press(controls::kGas, InputSource::Keyboard);
  c.Press(controls::kGas, InputSource::Touch, 0);
  c.Press(controls::kGas, InputSource::Touch, 1);
  c.Release(controls::kGas, InputSource::Keyboard);
  c.Release(controls::kGas, InputSource::Touch, 0);
  EXPECT_TRUE(c.GetButton(controls::kGas));  // finger 1 still on the pedal
  c.Release(controls::kGas, InputSource::Touch, 1);
  EXPECT_FALSE(c.GetButton(controls::kGas));

  // A tap that starts and ends between two frames is still seen as down and up.
  engine.Tick(0.016);
  c.Press(controls::kUse, InputSource::Touch);
  c.Release(controls::kUse, InputSource::Touch);
  EXPECT_TRUE(c.GetButtonDown(controls::kUse));
  EXPECT_TRUE(c.GetButtonUp(controls::kUse));
  EXPECT_FALSE(c.GetButton(controls::kUse));

  // The device pushed furthest drives the stick; a resting one does not cancel it.
  c.SetJoystick(InputSource::Gamepad, {0.1f, 0.f});
  // The longest vector wins whole and is not added to the others: 0.7 beats 0.1, so the gamepad's
  // x leaves no trace. The keyboard's (1, 1) then wins with length 1.41 and is shortened to 1.
  c.SetJoystick(InputSource::Touch, {0.f, -0.7f});
  EXPECT_EQ(c.joystick(), glm::vec2(0.f, -0.7f));
  c.SetJoystick(InputSource::Keyboard, {1.f, 1.f});
  EXPECT_NEAR(glm::length(c.joystick()), 1.f, 1e-5f);
  // Asking for a name that no device has pressed is allowed and reads as not held.
  EXPECT_FALSE(c.GetButton("NeverPressed"));
}

// Frame() may be called more than once for one engine frame, but only the first call may clear the
// down and up marks. The press is placed between two such calls to show that it lives until the
// next tick, while the hold itself outlasts the tick.
TEST(InputControls, EndOfFrameClearsMarksOncePerFrame) {
  eng::Engine engine;
  TouchControls& c = engine.system<TouchControls>();
  engine.Tick(0.016);
  c.Frame();  // the window's call, after the frame it ended
  c.Press(controls::kUse, InputSource::Keyboard);
  c.Frame();  // the engine's own call in the same frame must not eat the new press
  EXPECT_TRUE(c.GetButtonDown(controls::kUse));
  engine.Tick(0.016);
  EXPECT_FALSE(c.GetButtonDown(controls::kUse));
  EXPECT_TRUE(c.GetButton(controls::kUse));
}

// Two pointers land on the same button, so its control must stay held until both are gone. Finger
// 1 is never lifted: hiding the object has to end its hold at once, with no tick or pointer-up in
// between.
TEST(InputControls, OnScreenButtonHoldsItsControlPerFingerAndLetsGoWhenHidden) {
  eng::Engine engine;
  eng::GameObject& canvas = eng::CreateCanvas(engine, "HUD");
  eng::GameObject& gasGo = eng::CreateUiObject(canvas, "Gas", {0.f, 0.f}, {200.f, 200.f});
  gasGo.AddComponent<eng::Image>();
  gasGo.AddComponent<eng::TouchButton>().control = "Gas";
  engine.Tick(0.016);
  TouchControls& c = engine.system<TouchControls>();
  eng::EventSystem& events = eng::EventSystem::Of(engine);
  const glm::vec2 at = events.ScreenCenterOf(gasGo);
  events.PointerDown(0, at);
  events.PointerDown(1, at);
  EXPECT_TRUE(c.GetButton("Gas"));
  events.PointerUp(0, at);
  EXPECT_TRUE(c.GetButton("Gas"));
  gasGo.SetActive(false);
  EXPECT_FALSE(c.GetButton("Gas"));
}

// Checks the hint list from three sides: the expected texts are present, every bound key is shown
// somewhere, and certain words appear nowhere. The second part reads the map itself, so a newly
// bound key without a hint fails here with no change to the table.
TEST(InputHints, EveryBoundControlHasAHintLine) {
  const eng::InputMap map = eng::InputMap::Default();
  const auto hints = map.KeyHints();
  // Returns the first hint whose action contains the text, case-sensitively, so where several
  // actions match, the order of the list decides. The pointer refers into hints and is valid only
  // as long as that list.
  auto find = [&](std::string_view action) -> const eng::KeyHint* {
    for (const auto& h : hints) {
      if (h.action.find(action) != std::string::npos) return &h;
    }
    return nullptr;
  };
  struct Case {
    std::string_view action, mustList;
  };
  const Case cases[] = {{"Gas", "W"},          {"Gas", "Up arrow"},          {"Gas", "right trigger"},
                        {"Brake", "S"},        {"Steer / walk left", "A"},   {"Use", "E"},
                        {"Get out", "R"},      {"Get out", "pad Y"},         {"Headlights", "L"},
                        {"Pause", "Esc"},      {"Pause", "pad Start"},       {"Look", "drag"},
                        {"Walk / steer", "left stick"}, {"Jump", "Space"},        {"Jump", "pad A"},
                        {"Use", "pad X"}};
  for (const Case& c : cases) {
    const eng::KeyHint* h = find(c.action);
    // Has to be an ASSERT, because the next line dereferences h.
    ASSERT_NE(h, nullptr) << c.action;
    EXPECT_NE(h->inputs.find(c.mustList), std::string::npos) << c.action << ": " << h->inputs;
  }
  for (const eng::KeyBinding& k : map.keys) {
    bool listed = false;
    for (const auto& h : hints) listed = listed || h.inputs.find(eng::KeyLabel(k.key)) != std::string::npos;
    EXPECT_TRUE(listed) << eng::KeyLabel(k.key) << " is bound to " << k.button << " but no hint shows it";
  }
  // Nothing in the game answers these: the list must not offer them.
  for (std::string_view never : {"Horn", "Throw", "mouse ("}) {
    for (const auto& h : hints) {
      EXPECT_EQ(h.action.find(never), std::string::npos) << h.action;
      EXPECT_EQ(h.inputs.find(never), std::string::npos) << h.action << ": " << h.inputs;
    }
  }
}

// Keys tap on-screen controls the way a finger does: press on the way down, release and click on
// the way up, and only where a finger could tap.
struct TapScene {
  // The initialisers run in declaration order and each builds on those above: canvas needs engine,
  // and pause calls Target, which needs canvas. Moving a member up or down can make it use one
  // that does not exist yet.
  eng::Engine engine;
  TouchControls& pad = engine.system<TouchControls>();
  eng::DesktopInput input;
  eng::GameObject& canvas = eng::CreateCanvas(engine, "HUD");
  eng::GameObject& pause = Target("PauseButton", {0.f, 0.f}, controls::kPause);
  int pauseClicks = 0;

  TapScene() {
    // The listener keeps a pointer to this scene, so the scene has to stay where it was built;
    // create it in place and pass it by reference.
    pause.GetComponent<eng::Button>()->AddListener([this] { ++pauseClicks; });
    engine.Tick(0.016);
  }
  // Makes a 200 by 200 button that both a pointer and a key can reach. The ControlTarget carries
  // the control's name, which is how a key bound to that control finds this object; several
  // objects may carry the same name.
  eng::GameObject& Target(std::string name, glm::vec2 at, std::string_view control) {
    eng::GameObject& go = eng::CreateUiObject(canvas, std::move(name), at, {200.f, 200.f});
    go.AddComponent<eng::Image>();
    go.AddComponent<eng::Button>();
    go.AddComponent<eng::ControlTarget>().control = std::string(control);
    return go;
  }
  void Send(const SDL_Event& e) { input.HandleEvent(e, pad); }
  // Counts the pointers the event system holds down, including those a key puts there, so a test
  // can tell when a key's tap was begun but never ended.
  std::size_t fingers() { return eng::EventSystem::Of(engine).pointersDown(); }
};

// Each case changes one thing about a working button and then sends the same press and release.
// The click count tells whether the tap got through, and the finger count must return to zero
// either way.
TEST(KeyTaps, AKeyClicksItsControlOnlyWhereAFingerCould) {
  struct Case {
    const char* what;
    std::function<void(TapScene&)> arrange;
    int clicks;
  };
  const Case cases[] = {
      {"shown and free", [](TapScene&) {}, 1},
      {"hidden", [](TapScene& t) { t.pause.SetActive(false); }, 0},
      {"not interactable", [](TapScene& t) { t.pause.GetComponent<eng::Button>()->interactable = false; }, 0},
      {"covered by a panel",
       [](TapScene& t) {
         // The cover is added to the canvas after the pause button and shares its centre, so its
         // 600 by 600 image lies over the whole 200 by 200 button and takes the pointer.
         eng::GameObject& cover = eng::CreateUiObject(t.canvas, "Cover", {0.f, 0.f}, {600.f, 600.f});
         cover.AddComponent<eng::Image>();
       },
       0},
      {"canvas switched off", [](TapScene& t) { t.canvas.GetComponent<eng::Canvas>()->SetEnabled(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case keeps hidden or covered buttons and click counts from carrying
    // over.
    TapScene t;
    // No tick follows the change, so hiding, covering or disabling has to count for the very next
    // press.
    c.arrange(t);
    t.Send(Key(SDL_SCANCODE_ESCAPE, true));
    EXPECT_EQ(t.pauseClicks, 0) << "a tap clicks on the way up, not down";
    t.Send(Key(SDL_SCANCODE_ESCAPE, false));
    EXPECT_EQ(t.pauseClicks, c.clicks);
    EXPECT_EQ(t.fingers(), 0u) << "a finger was left on the screen";
  }
}

TEST(KeyTaps, HoldsPressReleasesAndSharedControlsAsFingersDo) {
  TapScene t;
  // The pause panel's resume button shares the control; it covers the pause button while shown.
  eng::GameObject& panel = eng::CreateUiObject(t.canvas, "PausePanel", {0.f, 0.f}, {1920.f, 1080.f});
  panel.AddComponent<eng::Image>();
  int resumes = 0;
  eng::GameObject& resume = eng::CreateUiObject(panel, "ResumeButton", {0.f, 300.f}, {200.f, 100.f});
  resume.AddComponent<eng::Image>();
  resume.AddComponent<eng::Button>().AddListener([&] { ++resumes; });
  resume.AddComponent<eng::ControlTarget>().control = std::string(controls::kPause);
  // Starts hidden, so the first press reaches the pause button; the second listener on that button
  // then shows the panel when it is clicked.
  panel.SetActive(false);
  t.pause.GetComponent<eng::Button>()->AddListener([&] { panel.SetActive(true); });

  t.Send(Key(SDL_SCANCODE_ESCAPE, true));
  // The target is chosen on the way down and remembered for the control, so the release can end
  // the press on the same object.
  EXPECT_EQ(t.input.taps().pressed(controls::kPause), &t.pause);
  t.Send(Key(SDL_SCANCODE_ESCAPE, true, /*repeat=*/true));  // held keys repeat: still one press
  EXPECT_EQ(t.fingers(), 1u);
  t.Send(Key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(t.pauseClicks, 1);
  ASSERT_TRUE(panel.activeSelf());
  t.Send(Key(SDL_SCANCODE_ESCAPE, true));
  t.Send(Key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(resumes, 1) << "the covered pause button is out of reach; the panel's resume button takes it";
  EXPECT_EQ(t.pauseClicks, 1);

  // The pad's Start is the same control; a key and the pad on it at once press it once.
  panel.SetActive(false);
  t.Send(PadButton(SDL_CONTROLLER_BUTTON_START, true));
  // The control is already pressed by the pad, so the key joins that press. The click comes when
  // the last of the two lets go, whichever went down first.
  t.Send(Key(SDL_SCANCODE_ESCAPE, true));
  t.Send(PadButton(SDL_CONTROLLER_BUTTON_START, false));
  EXPECT_EQ(t.pauseClicks, 1) << "still held by the key";
  t.Send(Key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(t.pauseClicks, 2);

  // Focus lost mid-press: the finger lifts without a click; the key's late release does nothing.
  t.Send(Key(SDL_SCANCODE_ESCAPE, true));
  t.input.ReleaseAll(t.pad);
  EXPECT_EQ(t.fingers(), 0u);
  t.Send(Key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(t.pauseClicks, 2);

  // The button hidden under the held key: no click on release, as under a finger.
  t.Send(Key(SDL_SCANCODE_ESCAPE, true));
  t.pause.SetActive(false);
  t.Send(Key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(t.pauseClicks, 2);
  EXPECT_EQ(t.fingers(), 0u);
}

}  // namespace

/*
 * Builds the default keyboard and game-controller bindings and turns a binding table into readable
 * hint lines. KeyHints takes a fixed list of actions and, for each, gathers the labels of the
 * keys, pad buttons and triggers whose control name matches, so the hints follow a changed map.
 * Bindings and hint rows meet by the name strings in the controls namespace; a binding with
 * another name gets no row of its own.
 */
#include "platform/input/InputMap.h"

#include <SDL2/SDL_keyboard.h>

#include "platform/input/TouchControls.h"

namespace eng {

InputMap InputMap::Default() {
  using namespace controls;
  InputMap m;
  // The control names are string_view constants, which std::string takes only by explicit
  // conversion, so the four direction names are converted once here.
  const std::string gas(kGas), brake(kBrake), left(kLeft), right(kRight);
  // A direction key carries both a button and a joystick push, so it serves a reader of either: W
  // holds Gas and pushes {0, 1}, which is forward. An empty {} means no push.
  m.keys = {
      {SDL_SCANCODE_W, gas, {0.f, 1.f}},
      {SDL_SCANCODE_UP, gas, {0.f, 1.f}},
      {SDL_SCANCODE_S, brake, {0.f, -1.f}},
      {SDL_SCANCODE_DOWN, brake, {0.f, -1.f}},
      {SDL_SCANCODE_A, left, {-1.f, 0.f}},
      {SDL_SCANCODE_LEFT, left, {-1.f, 0.f}},
      {SDL_SCANCODE_D, right, {1.f, 0.f}},
      {SDL_SCANCODE_RIGHT, right, {1.f, 0.f}},
      {SDL_SCANCODE_E, std::string(kUse), {}},
      {SDL_SCANCODE_ESCAPE, std::string(kPause), {}},
      {SDL_SCANCODE_LSHIFT, std::string(kSprint), {}},
      {SDL_SCANCODE_L, std::string(kLights), {}},
      {SDL_SCANCODE_R, std::string(kEnterExit), {}},
      {SDL_SCANCODE_SPACE, std::string(kJump), {}},
  };
  // Only what the game answers: its player car has no horn, and the first-person character does not
  // throw here, so no key claims to. The south face button jumps, as in most games on foot; using
  // sits beside it on the west one.
  m.padButtons = {
      {SDL_CONTROLLER_BUTTON_A, std::string(kJump), {}},
      {SDL_CONTROLLER_BUTTON_X, std::string(kUse), {}},
      {SDL_CONTROLLER_BUTTON_Y, std::string(kEnterExit), {}},
      {SDL_CONTROLLER_BUTTON_START, std::string(kPause), {}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::string(kLights), {}},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::string(kSprint), {}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, gas, {0.f, 1.f}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, brake, {0.f, -1.f}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, left, {-1.f, 0.f}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right, {1.f, 0.f}},
  };
  // SDL gives a negative Y for a stick pushed forward, so both Y rows carry -1: a raw -0.8 becomes
  // 0.8, forward for the joystick and up for the view.
  m.padAxes = {
      {SDL_CONTROLLER_AXIS_LEFTX, PadAxisUse::Joystick, 0, 1.f, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, PadAxisUse::Joystick, 1, -1.f, {}},
      {SDL_CONTROLLER_AXIS_RIGHTX, PadAxisUse::Look, 0, 1.f, {}},
      {SDL_CONTROLLER_AXIS_RIGHTY, PadAxisUse::Look, 1, -1.f, {}},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxisUse::Button, 0, 1.f, gas},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxisUse::Button, 0, 1.f, brake},
  };
  return m;
}

// Scans in table order, so the first entry wins when a key is bound twice. The result points into
// keys and is good only until that vector changes; null means the key is unbound.
const KeyBinding* InputMap::Find(SDL_Scancode key) const {
  for (const KeyBinding& k : keys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

std::string KeyLabel(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_UP: return "Up arrow";
    case SDL_SCANCODE_DOWN: return "Down arrow";
    case SDL_SCANCODE_LEFT: return "Left arrow";
    case SDL_SCANCODE_RIGHT: return "Right arrow";
    case SDL_SCANCODE_ESCAPE: return "Esc";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_LSHIFT: return "Left Shift";
    case SDL_SCANCODE_RETURN: return "Enter";
    default: break;
  }
  const char* n = SDL_GetScancodeName(key);
  // SDL returns an empty string for a scancode it has no name for; the number then stands in, so
  // the label is never blank.
  return n && *n ? std::string(n) : "Key " + std::to_string(static_cast<int>(key));
}

namespace {

std::string PadLabel(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "pad A";
    case SDL_CONTROLLER_BUTTON_B: return "pad B";
    case SDL_CONTROLLER_BUTTON_X: return "pad X";
    case SDL_CONTROLLER_BUTTON_Y: return "pad Y";
    case SDL_CONTROLLER_BUTTON_START: return "pad Start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "left bumper";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "right bumper";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "left stick click";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "d-pad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "d-pad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "d-pad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "d-pad right";
    default: return "pad button";
  }
}

// Both axes of a stick give the same label, because a hint names the stick and not its direction.
// An axis not listed here reads as the right stick.
std::string AxisLabel(SDL_GameControllerAxis a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "right trigger";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "left trigger";
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: return "left stick";
    default: return "right stick";
  }
}

void Append(std::string& list, const std::string& item) {
  if (item.empty() || list.find(item) != std::string::npos) return;
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

std::vector<KeyHint> InputMap::KeyHints() const {
  using namespace controls;
  struct Row {
    std::string_view control;
    const char* action;
  };
  // Getting in is using the driver's door; the get-in/out key taps the car's GET OUT button.
  const Row rows[] = {
      {kGas, "Gas / walk forward"},   {kBrake, "Brake, reverse / walk back"}, {kLeft, "Steer / walk left"},
      {kRight, "Steer / walk right"}, {kUse, "Use: doors, get in, refuel"},   {kSprint, "Sprint"},
      {kEnterExit, "Get out of the car"}, {kLights, "Headlights"},          {kPause, "Pause / resume"},
      {kThrow, "Throw"},              {kJump, "Jump"},                        {kHorn, "Horn"},
  };
  std::vector<KeyHint> out;
  // With the default map the Gas row collects "W, Up arrow" from the keys, then "d-pad up" and
  // "right trigger" from the pad, in that order.
  for (const Row& r : rows) {
    std::string inputs;
    for (const KeyBinding& k : keys) {
      if (k.button == r.control) Append(inputs, KeyLabel(k.key));
    }
    for (const PadButtonBinding& p : padButtons) {
      if (p.button == r.control) Append(inputs, PadLabel(p.pad));
    }
    for (const PadAxisBinding& a : padAxes) {
      if (a.use == PadAxisUse::Button && a.button == r.control) Append(inputs, AxisLabel(a.axis));
    }
    // An action without an input gets no line: Throw and Horn are in the table, but the default
    // map binds neither.
    if (!inputs.empty()) out.push_back({r.action, inputs});
  }
  // The left stick walks, and pushed well to a side holds the steering buttons.
  for (const PadAxisBinding& a : padAxes) {
    if (a.use == PadAxisUse::Joystick) {
      out.push_back({"Walk / steer", AxisLabel(a.axis)});
      // X and Y of the stick are separate bindings with one label, so the first is enough.
      break;
    }
  }
  // The mouse turns the view by dragging on the empty screen, as a finger does.
  std::string look = "drag on the screen";
  for (const PadAxisBinding& a : padAxes) {
    if (a.use == PadAxisUse::Look) {
      Append(look, AxisLabel(a.axis));
      break;
    }
  }
  out.push_back({"Look around (on foot)", look});
  // Fixed text, as the map holds no binding for fullscreen.
  out.push_back({"Fullscreen", "F11, Alt+Enter"});
  return out;
}

}  // namespace eng

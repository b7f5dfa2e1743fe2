/*
 * Translates SDL keyboard, mouse and game controller events into the state of the touch controls.
 * HandleEvent records what is down or pushed, then rebuilds that device's whole stick and button
 * state from the record, and finally lets the taps press or release screen elements. Look input
 * differs: mouse motion is added as it arrives, while the pad's look stick is applied in Update
 * each frame. ReleaseAll drops everything held at once.
 */
#include "platform/input/DesktopInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace eng {

namespace {

// Radial dead zone, rescaled so that just past the zone reads as a small push, not a jump.
glm::vec2 DeadZone(glm::vec2 v, float zone) {
  // With a zone of 0.2, a push of length 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5 in the same
  // direction. The zone must be below 1, and a centred stick returns before the division by its
  // length.
  const float len = glm::length(v);
  if (len <= zone) return glm::vec2(0.f);
  const float scaled = std::min(1.f, (len - zone) / (1.f - zone));
  return v / len * scaled;
}

}  // namespace

// Collects each control name once, as the list that Sync walks. Bindings with an empty name only
// move the stick and are left out.
DesktopInput::DesktopInput(InputMap map) : map_(std::move(map)) {
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(boundControls_.begin(), boundControls_.end(), name) == boundControls_.end()) {
      boundControls_.push_back(name);
    }
  };
  for (const KeyBinding& k : map_.keys) add(k.button);
  for (const PadButtonBinding& p : map_.padButtons) add(p.button);
  for (const PadAxisBinding& a : map_.padAxes) add(a.button);
  add(std::string(controls::kLeft));  // a stick pushed aside holds the steering buttons
  add(std::string(controls::kRight));
}

DesktopInput::~DesktopInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// Returns true when the event was used here, so unmapped keys and mouse motion without mouse look
// are left to the caller.
bool DesktopInput::HandleEvent(const SDL_Event& e, TouchControls& controls) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A repeat of a mapped key is used up but changes nothing, since the key is already down.
      if (e.key.repeat) return map_.Find(e.key.keysym.scancode) != nullptr;
      if (!map_.Find(e.key.keysym.scancode)) return false;
      if (e.type == SDL_KEYDOWN) {
        keysDown_.insert(e.key.keysym.scancode);
      } else {
        keysDown_.erase(e.key.keysym.scancode);
      }
      RefreshKeyStick(controls);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (!mouseLook_) return false;
      // SDL counts y downwards, so yrel is negated to make an upward movement positive;
      // invertLookY turns it round again.
      controls.AddLook({static_cast<float>(e.motion.xrel) * map_.mouseLookDegreesPerPixel,
                        static_cast<float>(-e.motion.yrel) * map_.mouseLookDegreesPerPixel *
                            (map_.invertLookY ? -1.f : 1.f)});
      return true;
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        log::Error(std::string("Input: cannot open game controller: ") + SDL_GetError());
        return true;
      }
      // On an added event, which is a device index; on a removed event it is the instance id.
      // Keying pads_ by instance id lets the removal find the right pad.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open (added at start and announced again)
      } else {
        pads_[id] = pad;
        const char* name = SDL_GameControllerName(pad);
        log::Debug(std::string("Input: game controller connected: ") + (name ? name : "unnamed"));
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        log::Debug("Input: game controller disconnected");
      }
      // Axes and buttons are recorded for all pads together, so they are cleared only when the
      // last pad goes; clearing earlier would drop what is held on another one.
      if (pads_.empty()) {
        axes_.clear();
        padDown_.clear();
        RefreshPad(controls);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
      // SDL's lowest value is -32768, which divides to just under -1, hence the clamp.
      axes_[axis] = std::clamp(static_cast<float>(e.caxis.value) / 32767.f, -1.f, 1.f);
      RefreshPad(controls);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        padDown_.insert(b);
      } else {
        padDown_.erase(b);
      }
      RefreshPad(controls);
      return true;
    }
    default:
      return false;
  }
}

// Rebuilds from every binding rather than from the key that changed. Two keys on one button keep
// it held until both are up, opposite directions cancel out, and a released button gets an
// explicit 0.
void DesktopInput::RefreshKeyStick(TouchControls& controls) {
  glm::vec2 stick(0.f);
  std::map<std::string, bool> held;
  for (const KeyBinding& k : map_.keys) {
    const bool down = keysDown_.count(k.key) != 0;
    if (!k.button.empty()) held[k.button] = held[k.button] || down;
    if (down) stick += k.joystick;
  }
  // Both arrow and letter held push no further than one.
  stick = glm::clamp(stick, glm::vec2(-1.f), glm::vec2(1.f));
  controls.SetJoystick(InputSource::Keyboard, stick);
  for (const auto& [button, on] : held) {
    controls.SetValue(button, InputSource::Keyboard, on ? 1.f : 0.f);
  }
  taps_.Sync(controls, boundControls_);
}

// The order matters: the dead zone applies to the analogue stick alone, then pad buttons add their
// full push, and the steering test comes last so that it sees both.
void DesktopInput::RefreshPad(TouchControls& controls) {
  auto axis = [&](SDL_GameControllerAxis a) {
    auto it = axes_.find(a);
    return it == axes_.end() ? 0.f : it->second;
  };
  glm::vec2 stick(0.f);
  std::map<std::string, float> value;
  for (const PadAxisBinding& a : map_.padAxes) {
    if (a.use == PadAxisUse::Joystick) stick[a.component] += axis(a.axis) * a.sign;
  }
  stick = DeadZone(stick, map_.stickDeadZone);
  for (const PadButtonBinding& p : map_.padButtons) {
    const bool down = padDown_.count(p.pad) != 0;
    // Looking the button up creates its entry at 0, so a button that is up is written too and its
    // hold ends.
    float& v = value[p.button];
    if (down) {
      v = 1.f;
      stick += p.joystick;
    }
  }
  for (const PadAxisBinding& a : map_.padAxes) {
    if (a.use != PadAxisUse::Button) continue;
    float t = axis(a.axis) * a.sign;
    // Rescaled like the stick: with a dead zone of 0.1, a pull of 0.55 becomes 0.45 / 0.9 = 0.5.
    t = t <= map_.triggerDeadZone ? 0.f : (t - map_.triggerDeadZone) / (1.f - map_.triggerDeadZone);
    float& v = value[a.button];
    // When a button and a trigger share a control, the stronger one counts.
    v = std::max(v, t);
  }
  // A stick pushed well to a side also holds the steering buttons, for cars steered by buttons.
  const std::string left(controls::kLeft), right(controls::kRight);
  // The maximum keeps a press that came from a button or trigger bound to the same steering
  // control.
  value[left] = std::max(value[left], stick.x < -map_.stickPressLevel ? 1.f : 0.f);
  value[right] = std::max(value[right], stick.x > map_.stickPressLevel ? 1.f : 0.f);
  controls.SetJoystick(InputSource::Gamepad, glm::clamp(stick, glm::vec2(-1.f), glm::vec2(1.f)));
  for (const auto& [button, v] : value) {
    if (!button.empty()) controls.SetValue(button, InputSource::Gamepad, v);
  }
  taps_.Sync(controls, boundControls_);
}

// A stick held still sends no events, so its turn is added every frame from the stored axes. At
// 120 degrees per second and a frame of 0.02 s, a full push turns 2.4 degrees.
void DesktopInput::Update(float realDelta, TouchControls& controls) {
  glm::vec2 look(0.f);
  for (const PadAxisBinding& a : map_.padAxes) {
    if (a.use != PadAxisUse::Look) continue;
    auto it = axes_.find(a.axis);
    if (it != axes_.end()) look[a.component] += it->second * a.sign;
  }
  look = DeadZone(look, map_.stickDeadZone);
  if (map_.invertLookY) look.y = -look.y;
  if (look != glm::vec2(0.f)) controls.AddLook(look * map_.padLookDegreesPerSecond * realDelta);
}

// Taps are cancelled first, while they are still known; if the holds ended first, the next Sync
// would lift them as normal releases and click. A key still physically down stays ignored until it
// is pressed afresh, because its repeats change nothing.
void DesktopInput::ReleaseAll(TouchControls& controls) {
  taps_.CancelAll(controls.engine());
  keysDown_.clear();
  padDown_.clear();
  for (auto& [axis, v] : axes_) v = 0.f;
  controls.ReleaseAll(InputSource::Keyboard);
  controls.ReleaseAll(InputSource::Gamepad);
  controls.ReleaseAll(InputSource::Mouse);
}

}  // namespace eng

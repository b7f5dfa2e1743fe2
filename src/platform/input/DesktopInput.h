#pragma once
// Turns SDL keyboard, mouse-motion and game-controller events into TouchControls state through an
// InputMap, and taps the on-screen controls (ControlTarget) of the controls they hold. Pointer
// presses for the UI go through the window's pointer routing instead.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>

#include "platform/input/ControlTarget.h"
#include "platform/input/InputMap.h"
#include "platform/input/TouchControls.h"

namespace eng {

class DesktopInput {
 public:
  explicit DesktopInput(InputMap map = InputMap::Default());
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // True when the event was input this layer used.
  bool HandleEvent(const SDL_Event& e, TouchControls& controls);
  // Once per frame before the engine ticks: held sticks turn the view by rate.
  void Update(float realDelta, TouchControls& controls);
  // Focus lost: every key and pad input lets go, and the on-screen controls they press without a click.
  void ReleaseAll(TouchControls& controls);
  // While true, relative mouse motion turns the view (the window grabs the mouse).
  void SetMouseLook(bool on) { mouseLook_ = on; }
  bool mouseLook() const { return mouseLook_; }

  const InputMap& map() const { return map_; }
  const ControlTaps& taps() const { return taps_; }
  int controllerCount() const { return static_cast<int>(pads_.size()); }

 private:
  void RefreshKeyStick(TouchControls& controls);
  void RefreshPad(TouchControls& controls);
  InputMap map_;
  std::vector<std::string> boundControls_;  // every control a key or pad input holds
  ControlTaps taps_;
  std::set<SDL_Scancode> keysDown_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_GameControllerAxis, float> axes_;  // latest value of each axis, -1..1
  std::set<SDL_GameControllerButton> padDown_;
  std::set<std::string> axisHeld_;
  bool mouseLook_ = false;
};

}  // namespace eng

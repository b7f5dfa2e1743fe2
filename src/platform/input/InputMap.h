#pragma once
// Which key, mouse or controller input drives which on-screen control, and the hint lines a settings
// panel shows for them. Keys are SDL scancodes (the key's place on the keyboard, so WASD stays WASD on
// any layout).
#include <string>
#include <vector>

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>
#include <glm/glm.hpp>

namespace eng {

struct KeyBinding {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  std::string button;           // control held while the key is down (may be empty)
  glm::vec2 joystick{0.f};      // push added to the joystick while the key is down
};

struct PadButtonBinding {
  SDL_GameControllerButton pad = SDL_CONTROLLER_BUTTON_INVALID;
  std::string button;
  glm::vec2 joystick{0.f};
};

enum class PadAxisUse { Joystick, Look, Button };
struct PadAxisBinding {
  SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
  PadAxisUse use = PadAxisUse::Joystick;
  int component = 0;        // joystick/look: 0 x, 1 y
  float sign = 1.f;         // SDL's sticks point down for +y; flip them to "forward"
  std::string button;       // PadAxisUse::Button: an analog control (triggers)
};

struct KeyHint {
  std::string action;  // "Gas / walk forward"
  std::string inputs;  // "W, Up arrow, right trigger"
};

struct InputMap {
  std::vector<KeyBinding> keys;
  std::vector<PadButtonBinding> padButtons;
  std::vector<PadAxisBinding> padAxes;
  float stickDeadZone = 0.2f;   // of full travel
  float triggerDeadZone = 0.08f;
  float stickPressLevel = 0.5f;  // stick x past this also holds Left/Right
  float mouseLookDegreesPerPixel = 0.15f;
  float touchLookDegreesPerPixel = 0.25f;  // canvas pixels of a drag on the empty screen
  float padLookDegreesPerSecond = 160.f;
  bool invertLookY = false;

  static InputMap Default();
  // One line per action, in the order a player needs them.
  std::vector<KeyHint> KeyHints() const;
  const KeyBinding* Find(SDL_Scancode key) const;
};

// Human name of a key as printed on it ("W", "Up arrow", "Esc").
std::string KeyLabel(SDL_Scancode key);

}  // namespace eng

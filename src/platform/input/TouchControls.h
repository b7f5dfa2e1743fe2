#pragma once
// The on-screen controls the game reads: one joystick, a look movement and named buttons. Every device
// (touch, keyboard, mouse, game controller, scripts) writes here, so the game cannot tell them apart.
// A button is held while any device holds it; releasing a key does not release a finger on the same
// button. Presses and releases seen during a frame stay visible as "down"/"up" until that frame's end.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Engine.h"

namespace eng {

enum class InputSource : std::uint8_t { Touch = 0, Keyboard, Mouse, Gamepad, Script };
inline constexpr int kInputSourceCount = 5;

// Names of the controls the desktop devices drive. Scenes may add their own names freely.
namespace controls {
inline constexpr std::string_view kGas = "Gas";
inline constexpr std::string_view kBrake = "Brake";
inline constexpr std::string_view kLeft = "Left";
inline constexpr std::string_view kRight = "Right";
inline constexpr std::string_view kUse = "Use";
inline constexpr std::string_view kThrow = "Throw";
inline constexpr std::string_view kPause = "Pause";
inline constexpr std::string_view kJump = "Jump";
inline constexpr std::string_view kSprint = "Sprint";
inline constexpr std::string_view kHorn = "Horn";
inline constexpr std::string_view kLights = "Lights";
inline constexpr std::string_view kEnterExit = "EnterExit";
}  // namespace controls

class TouchControls : public EngineSystem {
 public:
  explicit TouchControls(Engine& engine) : engine_(&engine) {}

  // ---- what the game reads
  // -1..1 on each axis, never longer than 1: x right, y forward.
  glm::vec2 joystick() const;
  // Look movement gathered this frame (degrees: x turns right, y looks up).
  glm::vec2 lookDelta() const { return look_; }
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;  // pressed during this frame
  bool GetButtonUp(std::string_view name) const;    // released during this frame
  float GetButtonValue(std::string_view name) const;  // 0..1; analog for triggers
  // Whether one device holds the button (the key and pad taps of on-screen controls ask this).
  bool HeldBy(std::string_view name, InputSource source) const;
  // The game turns this on while the player walks (mouse look on the desktop).
  bool lookEnabled = false;

  // ---- what the devices write
  void SetJoystick(InputSource source, glm::vec2 value);
  void AddLook(glm::vec2 degrees) { look_ += degrees; }
  // `finger` tells touches on the same button apart; other sources ignore it.
  void Press(std::string_view name, InputSource source, int finger = 0);
  void Release(std::string_view name, InputSource source, int finger = 0);
  // Analog hold (a trigger): held while value > 0.
  void SetValue(std::string_view name, InputSource source, float value);
  void ReleaseAll(InputSource source);
  void ReleaseAll();  // focus lost: nothing stays stuck down

  std::vector<std::string> buttonNames() const;
  Engine& engine() const { return *engine_; }
  // End of the frame: clears the down/up marks and the look movement, once per engine frame (the
  // window calls it before it reads the next frame's input; the engine's own call then does nothing).
  void Frame() override;

 private:
  struct ButtonState {
    std::array<float, kInputSourceCount> value{};
    std::uint32_t fingers = 0;  // touch fingers holding the button
    bool down = false, up = false;
    bool held() const;
  };
  ButtonState& state(std::string_view name);
  const ButtonState* find(std::string_view name) const;
  void Update(ButtonState& b, bool wasHeld);

  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::array<glm::vec2, kInputSourceCount> sticks_{};
  glm::vec2 look_{0.f};
  Engine* engine_;
  std::uint64_t clearedFrame_ = ~std::uint64_t{0};
};

}  // namespace eng

/*
 * Merges what several input devices hold into one joystick, one look movement and a set of named
 * buttons. Button writers change their own source's slot and compare the held state before and
 * after, which sets the down and up marks; readers combine the slots when asked. Those marks and
 * the look movement last until Frame clears them, while held buttons and stick values stay until
 * their device changes them.
 */
#include "platform/input/TouchControls.h"

#include <algorithm>

namespace eng {

bool TouchControls::ButtonState::held() const {
  if (fingers) return true;
  return std::any_of(value.begin(), value.end(), [](float v) { return v > 0.f; });
}

TouchControls::ButtonState& TouchControls::state(std::string_view name) {
  auto it = buttons_.find(name);
  // Writers create a button on first use, while readers go through find and treat an unknown name
  // as not held. The map compares a string_view directly, so a std::string is built only for a new
  // entry.
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
  return it->second;
}

const TouchControls::ButtonState* TouchControls::find(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

// Marks only a change of the combined state: with a key and a finger on Gas, lifting the key sets
// no up mark. A press and release within one frame leave both marks set.
void TouchControls::Update(ButtonState& b, bool wasHeld) {
  const bool now = b.held();
  if (now && !wasHeld) b.down = true;
  if (!now && wasHeld) b.up = true;
}

glm::vec2 TouchControls::joystick() const {
  // The device pushed furthest wins: a resting controller stick must not cancel the keyboard.
  glm::vec2 best(0.f);
  for (const glm::vec2& s : sticks_) {
    if (glm::dot(s, s) > glm::dot(best, best)) best = s;
  }
  const float len = glm::length(best);
  // Keyboard {1, 1} has length 1.41 and becomes about {0.71, 0.71}, so a diagonal is no stronger
  // than a straight push.
  return len > 1.f ? best / len : best;
}

bool TouchControls::GetButton(std::string_view name) const {
  const ButtonState* b = find(name);
  return b && b->held();
}

bool TouchControls::GetButtonDown(std::string_view name) const {
  const ButtonState* b = find(name);
  return b && b->down;
}

bool TouchControls::GetButtonUp(std::string_view name) const {
  const ButtonState* b = find(name);
  return b && b->up;
}

float TouchControls::GetButtonValue(std::string_view name) const {
  const ButtonState* b = find(name);
  if (!b) return 0.f;
  // A finger counts as full, so it outweighs a trigger at 0.4.
  float v = b->fingers ? 1.f : 0.f;
  for (float x : b->value) v = std::max(v, x);
  return std::min(v, 1.f);
}

bool TouchControls::HeldBy(std::string_view name, InputSource source) const {
  const ButtonState* b = find(name);
  if (!b) return false;
  if (source == InputSource::Touch) return b->fingers != 0;
  return b->value[static_cast<int>(source)] > 0.f;
}

void TouchControls::SetJoystick(InputSource source, glm::vec2 value) {
  sticks_[static_cast<int>(source)] = glm::clamp(value, glm::vec2(-1.f), glm::vec2(1.f));
}

void TouchControls::Press(std::string_view name, InputSource source, int finger) {
  ButtonState& b = state(name);
  const bool was = b.held();
  if (source == InputSource::Touch) {
    b.fingers |= 1u << (static_cast<unsigned>(finger) % 32u);
  } else {
    b.value[static_cast<int>(source)] = 1.f;
  }
  Update(b, was);
}

void TouchControls::Release(std::string_view name, InputSource source, int finger) {
  ButtonState& b = state(name);
  const bool was = b.held();
  if (source == InputSource::Touch) {
    b.fingers &= ~(1u << (static_cast<unsigned>(finger) % 32u));
  } else {
    b.value[static_cast<int>(source)] = 0.f;
  }
  Update(b, was);
}

void TouchControls::SetValue(std::string_view name, InputSource source, float value) {
  ButtonState& b = state(name);
  const bool was = b.held();
  b.value[static_cast<int>(source)] = std::clamp(value, 0.f, 1.f);
  Update(b, was);
}

void TouchControls::ReleaseAll(InputSource source) {
  for (auto& [name, b] : buttons_) {
    const bool was = b.held();
    if (source == InputSource::Touch) {
      b.fingers = 0;
    } else {
      b.value[static_cast<int>(source)] = 0.f;
    }
    Update(b, was);
  }
  sticks_[static_cast<int>(source)] = glm::vec2(0.f);
}

void TouchControls::ReleaseAll() {
  for (int s = 0; s < kInputSourceCount; ++s) ReleaseAll(static_cast<InputSource>(s));
}

std::vector<std::string> TouchControls::buttonNames() const {
  std::vector<std::string> out;
  for (const auto& [name, b] : buttons_) out.push_back(name);
  return out;
}

void TouchControls::Frame() {
  const std::uint64_t frame = engine_->clock().frameCount;
  // A second call with the same frame number does nothing, so marks set after the first clear
  // survive it. clearedFrame_ starts at the largest value, so frame 0 is cleared too.
  if (frame == clearedFrame_) return;
  clearedFrame_ = frame;
  for (auto& [name, b] : buttons_) b.down = b.up = false;
  look_ = glm::vec2(0.f);
}

}  // namespace eng

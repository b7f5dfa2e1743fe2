/*
 * Decides at each press whether it belongs to the UI or to the view, and keeps that choice until
 * release. HandleEvent() turns SDL events into pointer ids and window positions; a press that hits
 * the UI sends its moves and release to the EventSystem, while one on empty screen feeds its moves
 * to the touch controls as look input. Finger ids and open presses live in two maps.
 */
#include "platform/desktop/PointerRouter.h"

#include <SDL2/SDL.h>

#include "platform/input/TouchControls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

// Gives -2 for an unknown finger when `create` is false; callers then drop the event.
int PointerRouter::FingerId(SDL_FingerID f, bool create) {
  auto it = fingers_.find(f);
  if (it != fingers_.end()) return it->second;
  if (!create) return -2;
  // The smallest pointer id no finger holds, so ids stay 0, 1, 2... as on a phone.
  int id = 0;
  // With 0 and 2 held, 0 is found taken and 1 free, so the new finger gets 1. The break skips
  // ++id.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [k, v] : fingers_) taken = taken || v == id;
    if (!taken) break;
  }
  fingers_[f] = id;
  return id;
}

void PointerRouter::Down(int id, glm::vec2 p, EventSystem& events) {
  Press press;
  press.last = p;
  // Settled once, at the press: a look drag that later crosses a button does not press it.
  press.role = events.Raycast(p) ? Role::Ui : Role::Look;
  if (press.role == Role::Ui) events.PointerDown(id, p);
  presses_[id] = press;
}

void PointerRouter::Move(int id, glm::vec2 p, EventSystem& events, TouchControls& controls, float degPerPixel) {
  auto it = presses_.find(id);
  if (it == presses_.end()) {
    if (id == kMousePointerId) events.PointerMove(id, p);  // hover
    return;
  }
  if (it->second.role == Role::Ui) {
    events.PointerMove(id, p);
  } else {
    const glm::vec2 d = p - it->second.last;
    // Window y grows downward, so it is negated to make an upward drag positive.
    controls.AddLook({d.x * degPerPixel, -d.y * degPerPixel});
  }
  it->second.last = p;
}

void PointerRouter::Up(int id, glm::vec2 p, EventSystem& events) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  if (it->second.role == Role::Ui) events.PointerUp(id, p);
  presses_.erase(it);
}

bool PointerRouter::HandleEvent(const SDL_Event& e, EventSystem& events, TouchControls& controls, glm::vec2 win,
                                float degPerPixel) {
  // The same drag turns the view the same amount on any window size.
  const float look = degPerPixel * 1080.f / std::max(win.y, 1.f);
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report touches as mouse events under this id; the finger cases handle those,
      // and taking both would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (SDL_GetRelativeMouseMode()) return false;
      Down(kMousePointerId, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, events);
      return true;
    case SDL_MOUSEBUTTONUP:
      // Relative mode is not tested here, so a press begun before that mode came on still ends.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Up(kMousePointerId, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, events);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || SDL_GetRelativeMouseMode()) return false;
      Move(kMousePointerId, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, events, controls, look);
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      events.Scroll({static_cast<float>(x), static_cast<float>(y)}, static_cast<float>(e.wheel.y));
      return true;
    }
    case SDL_FINGERDOWN: {
      const int id = FingerId(e.tfinger.fingerId, true);
      // SDL gives finger positions as 0..1 of the window, hence the scaling by `win`.
      Down(id, {e.tfinger.x * win.x, e.tfinger.y * win.y}, events);
      return true;
    }
    case SDL_FINGERMOTION: {
      const int id = FingerId(e.tfinger.fingerId, false);
      if (id >= 0) Move(id, {e.tfinger.x * win.x, e.tfinger.y * win.y}, events, controls, look);
      return true;
    }
    case SDL_FINGERUP: {
      const int id = FingerId(e.tfinger.fingerId, false);
      if (id >= 0) Up(id, {e.tfinger.x * win.x, e.tfinger.y * win.y}, events);
      fingers_.erase(e.tfinger.fingerId);
      return true;
    }
    default:
      return false;
  }
}

// Fingers still down are unknown afterwards, so their later moves and releases do nothing until
// they press again.
void PointerRouter::CancelAll(EventSystem& events) {
  for (const auto& [id, press] : presses_) {
    if (press.role == Role::Ui) events.PointerCancel(id);
  }
  presses_.clear();
  fingers_.clear();
}

}  // namespace eng

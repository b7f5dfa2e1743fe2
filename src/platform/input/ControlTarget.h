#pragma once
// The on-screen control that a key or pad button taps. While a device holds the named TouchControls
// button, a finger rests on the centre of this element: it gets the same press, release and click a
// finger gets, and only when a finger could tap it there (shown, on an enabled canvas, not covered by
// another element). So a key never does more, or less, than tapping the button does.
//
// Several elements may share a control (pause on the playing screen, resume on the pause panel):
// the key taps the first of them a finger could tap at the moment the key goes down.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace eng {

class EventSystem;
class TouchControls;

class ControlTarget : public Component {
 public:
  std::string control;  // the TouchControls button name, e.g. "Pause"

  static void Reflect(Reflector<ControlTarget>& r);
};

// Pointer ids of the key taps, one per control held, clear of fingers (0, 1, ...) and the mouse (-1).
inline constexpr int kFirstControlTapPointerId = 1000;

class ControlTaps {
 public:
  // Presses and lets go of the targets of every control whose keyboard or pad hold changed since the
  // last call. `controls` names the controls that devices drive.
  void Sync(TouchControls& controls, const std::vector<std::string>& names);
  // Focus lost, a console opened: the fingers lift without clicking.
  void CancelAll(Engine& engine);
  // The element a held control is pressing now, or null.
  GameObject* pressed(std::string_view control) const;

  // The element a tap of `control` would reach now (see above), or null.
  static GameObject* TappableTarget(Engine& engine, std::string_view control);

 private:
  struct Tap {
    std::string control;
    Ref<GameObject> target;
    int pointerId = 0;
    bool down = false;  // false: the key went down with nothing tappable; its release does nothing
  };
  int FreePointerId(const EventSystem& events) const;
  std::vector<Tap> taps_;
};

}  // namespace eng

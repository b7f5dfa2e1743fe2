/*
 * Turns key and pad holds into pointer presses on screen elements. Sync compares what the devices
 * hold now with the taps it remembers: a new hold finds a tappable element and presses it, and an
 * ended hold lifts the pointer again. Each tap keeps its own pointer id from press to release, so
 * several controls can be held at once without being mixed up with each other or with fingers.
 */
#include "platform/input/ControlTarget.h"

#include <algorithm>

#include "platform/input/TouchControls.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventSystem.h"

namespace eng {

void ControlTarget::Reflect(Reflector<ControlTarget>& r) { r.field("control", &ControlTarget::control); }

namespace {

bool HeldByDevice(const TouchControls& c, std::string_view name) {
  return c.HeldBy(name, InputSource::Keyboard) || c.HeldBy(name, InputSource::Gamepad);
}

}  // namespace

// The callback returns true to go on to the next element and false to stop, so the first tappable
// match wins.
GameObject* ControlTaps::TappableTarget(Engine& engine, std::string_view control) {
  EventSystem& events = EventSystem::Of(engine);
  GameObject* found = nullptr;
  engine.ForEachObjectOfType<ControlTarget>([&](ControlTarget& t) {
    if (t.control != control || !t.enabled()) return true;
    GameObject& go = t.gameObject();
    // What a finger on the element's centre would touch: the element itself or a part of it.
    GameObject* hit = events.Raycast(events.ScreenCenterOf(go));
    if (hit && (hit == &go || hit->IsChildOf(go))) {
      found = &go;
      return false;
    }
    return true;
  });
  return found;
}

// Takes the lowest free id from 1000 up. Ids the event system still has down are skipped too, even
// when no tap here owns them.
int ControlTaps::FreePointerId(const EventSystem& events) const {
  for (int id = kFirstControlTapPointerId;; ++id) {
    const bool mine = std::any_of(taps_.begin(), taps_.end(), [&](const Tap& t) { return t.pointerId == id; });
    if (!mine && !events.IsPointerDown(id)) return id;
  }
}

void ControlTaps::Sync(TouchControls& controls, const std::vector<std::string>& names) {
  Engine& engine = controls.engine();
  EventSystem& events = EventSystem::Of(engine);
  // A handler may hide panels or load a scene: those wait until the tap has been delivered.
  Engine::DeferScope defer(engine);
  for (const std::string& name : names) {
    const bool held = HeldByDevice(controls, name);
    auto it = std::find_if(taps_.begin(), taps_.end(), [&](const Tap& t) { return t.control == name; });
    if (held && it == taps_.end()) {
      Tap tap{name, {}, FreePointerId(events)};
      if (GameObject* target = TappableTarget(engine, name)) {
        tap.target = target;
        tap.down = events.PointerDown(*target, tap.pointerId);
      }
      // The tap is stored even without a target. Otherwise a key held down would try again on
      // every call and press an element that appeared later.
      taps_.push_back(std::move(tap));
    } else if (!held && it != taps_.end()) {
      const Tap tap = std::move(*it);
      // The tap is removed before the pointer goes up, so a handler that asks pressed() finds the
      // control already let go.
      taps_.erase(it);
      // A finger the scene took away (a scene load) has nothing left to lift.
      if (!tap.down || !events.IsPointerDown(tap.pointerId)) continue;
      if (GameObject* target = tap.target.get()) {
        events.PointerUp(*target, tap.pointerId);
      } else {
        // The element is gone, so there is nothing to click, but the pointer id still has to be
        // freed.
        events.PointerCancel(tap.pointerId);
      }
    }
  }
}

// Forgets every tap, so a control that is still held at the next Sync counts as a new press.
// Callers should release the device holds as well.
void ControlTaps::CancelAll(Engine& engine) {
  EventSystem& events = EventSystem::Of(engine);
  for (const Tap& t : taps_) {
    if (t.down && events.IsPointerDown(t.pointerId)) events.PointerCancel(t.pointerId);
  }
  taps_.clear();
}

GameObject* ControlTaps::pressed(std::string_view control) const {
  for (const Tap& t : taps_) {
    if (t.control == control && t.down) return t.target.get();
  }
  return nullptr;
}

}  // namespace eng

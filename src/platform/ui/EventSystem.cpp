/*
 * Turns pointer positions into UI events: a raycast finds the object under the pointer, a walk up
 * its parents finds the nearest one with a matching handler, and the handlers there are called.
 * Down picks the press, click and drag receivers, and PointerMove and Up keep to that choice until
 * release. Handlers may call back in or destroy objects, so events are built from a snapshot,
 * objects are held by Ref, and the pointer is looked up again by id before further use. Calls that
 * name a target object take the same path with the hit given instead of raycast.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <string>

#include "platform/log/Log.h"
#include "platform/ui/Graphic.h"

namespace eng {

namespace {

template <class I>
bool HasReceiver(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  }
  return false;
}

// The hit object or its nearest parent with an enabled receiver of I.
template <class I>
GameObject* FindReceiver(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent()) {
    if (HasReceiver<I>(*o)) return o;
  }
  return nullptr;
}

// Calls `fn` on every enabled receiver of I on `go`. The receivers are gathered first and checked
// again before each call, as one of them may destroy or disable the others.
template <class I, class Fn>
void Send(GameObject* go, Fn&& fn) {
  if (!go || !go->activeInHierarchy()) return;
  // The first eight receivers are held on the stack, so up to eight need no heap allocation here;
  // later ones go to the vector and are called after them, in component order.
  Ref<Component> targets[8];
  std::vector<Ref<Component>> more;
  std::size_t n = 0;
  for (const auto& c : go->components()) {
    if (!c->isActiveAndEnabled() || !dynamic_cast<I*>(c.get())) continue;
    if (n < std::size(targets)) {
      targets[n++] = c.get();
    } else {
      more.emplace_back(c.get());
    }
  }
  auto call = [&](const Ref<Component>& r) {
    Component* c = r.get();
    if (c && c->isActiveAndEnabled()) fn(*dynamic_cast<I*>(c));
  };
  for (std::size_t i = 0; i < n; ++i) call(targets[i]);
  for (const auto& r : more) call(r);
}

bool HasRaycastGraphic(const GameObject& go) {
  for (const auto& c : go.components()) {
    auto* g = dynamic_cast<const Graphic*>(c.get());
    if (g && g->raycastTarget && g->isActiveAndEnabled()) return true;
  }
  return false;
}

std::string Id(int id) { return std::to_string(id); }

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) { pointers_.reserve(16); }

void EventSystem::SetScreenSize(glm::vec2 pixels) {
  // The negated test also rejects NaN.
  if (!(pixels.x > 0.f && pixels.y > 0.f)) {
    log::Error("EventSystem: screen size " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) +
               " is not positive; keeping " + std::to_string(screenSize_.x) + "x" + std::to_string(screenSize_.y));
    return;
  }
  screenSize_ = pixels;
}

// ---------------------------------------------------------------- queries

CanvasScreenMapping EventSystem::MappingFor(const GameObject* object) const {
  const Canvas* c = object ? Canvas::RootOf(*object) : nullptr;
  if (c) return CanvasToScreen(*c, screenSize_);
  // Without a canvas, as for a null receiver, positions are given in a default canvas.
  return CanvasToScreen(Canvas::kDefaultReferenceResolution, 0.5f, screenSize_);
}

GameObject* EventSystem::Raycast(glm::vec2 screenPos) {
  CollectUiElements(engine_, scratch_);
  const Canvas* mappedCanvas = nullptr;
  glm::vec2 point{0.f};
  // Walks from the last collected element back, so of overlapping elements the later one takes the
  // hit.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    if (!it->group.blocksRaycasts || !HasRaycastGraphic(*it->object)) continue;
    // Elements of one canvas share a mapping, so the point is converted again only when the canvas
    // changes.
    if (it->canvas != mappedCanvas) {
      mappedCanvas = it->canvas;
      point = CanvasToScreen(*mappedCanvas, screenSize_).ToCanvas(screenPos);
    }
    if (it->rect.Contains(point)) return it->object;
  }
  return nullptr;
}

bool EventSystem::IsPointerDown(int id) const {
  const Pointer* p = Find(id);
  return p && p->down;
}

std::size_t EventSystem::pointersDown() const {
  return static_cast<std::size_t>(std::count_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; }));
}

GameObject* EventSystem::pressedObject(int id) const {
  const Pointer* p = Find(id);
  // Also null once a drag has taken the press away or the pressed object is gone.
  return p && p->down ? p->downTarget.get() : nullptr;
}

glm::vec2 EventSystem::ScreenCenterOf(const GameObject& target) const {
  return MappingFor(&target).ToScreen(RectTransform::PlacementOf(target).ToCanvas().center());
}

// ---------------------------------------------------------------- pointers

EventSystem::Pointer* EventSystem::Find(int id) {
  for (auto& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
  for (const auto& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

EventSystem::Pointer& EventSystem::Add(int id) {
  if (Pointer* p = Find(id)) return *p;
  pointers_.push_back(Pointer{});
  pointers_.back().id = id;
  return pointers_.back();
}

void EventSystem::Remove(int id) {
  std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
}

PointerEventData EventSystem::Data(const Pointer& p, GameObject* receiver, glm::vec2 screenDelta,
                                   GameObject* hit) const {
  const CanvasScreenMapping m = MappingFor(receiver);
  PointerEventData d;
  d.pointerId = p.id;
  d.screenPosition = p.screen;
  d.position = m.ToCanvas(p.screen);
  d.pressPosition = m.ToCanvas(p.pressScreen);
  // Window y runs down and canvas y up: at scale 2 a move of (10, 6) window pixels becomes (5,
  // -3).
  d.delta = glm::vec2(screenDelta.x, -screenDelta.y) / m.scale;
  d.hitObject = hit;
  d.dragging = p.dragging;
  return d;
}

void EventSystem::Hover(int id, GameObject* hit) {
  Pointer* p = Find(id);
  if (!p) return;
  GameObject* old = p->hovered.get();
  if (old == hit) return;
  // Set before the handlers run, so a nested call with the same hit stops at the test above.
  p->hovered = hit;
  const Pointer snapshot = *p;
  const Ref<GameObject> hitRef(hit);
  // Objects that stay under the pointer (the common ancestors) hear nothing; below them, the old
  // branch is exited and the new one entered, each from the deepest object up.
  auto contains = [](GameObject* leaf, GameObject* o) {
    for (GameObject* x = leaf; x; x = x->parent()) {
      if (x == o) return true;
    }
    return false;
  };
  std::vector<Ref<GameObject>> exits, enters;
  // With A and B both under Panel, moving from A to B exits A and enters B; Panel contains both
  // and hears nothing.
  for (GameObject* o = old; o && !contains(hit, o); o = o->parent()) exits.emplace_back(o);
  for (GameObject* o = hit; o && !contains(old, o); o = o->parent()) enters.emplace_back(o);
  // Receivers may destroy objects (at once, between frames): everything is re-read through Refs.
  for (const auto& r : exits) {
    GameObject* o = r.get();
    const PointerEventData d = Data(snapshot, o, {0.f, 0.f}, hitRef.get());
    Send<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  }
  for (const auto& r : enters) {
    GameObject* o = r.get();
    const PointerEventData d = Data(snapshot, o, {0.f, 0.f}, hitRef.get());
    Send<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
  }
}

// With forced set, forcedHit is used even when null and no raycast is made.
bool EventSystem::Down(int id, glm::vec2 screen, GameObject* forcedHit, bool forced) {
  if (const Pointer* existing = Find(id); existing && existing->down) {
    log::Error("EventSystem: pointer " + Id(id) + " is already down; release it first");
    return false;
  }
  const Ref<GameObject> hitRef(forced ? forcedHit : Raycast(screen));
  {
    // This reference must not outlive the block: Hover calls handlers, which may add or remove
    // pointers.
    Pointer& p = Add(id);
    p.screen = screen;
  }
  Hover(id, hitRef.get());
  Pointer* p = Find(id);
  if (!p) return false;  // an enter receiver cancelled this pointer
  GameObject* hit = hitRef.get();
  p->down = true;
  p->dragging = false;
  p->eligibleForClick = true;
  p->pressScreen = screen;
  // Receivers are fixed at the press and may differ: for a button in a scrolling list, the button
  // gets the press and click, the list the drag.
  p->downTarget = FindReceiver<IPointerDownHandler>(hit);
  p->clickTarget = FindReceiver<IPointerClickHandler>(hit);
  p->dragTarget = FindReceiver<IDragHandler>(hit);
  const Pointer snapshot = *p;
  GameObject* receiver = snapshot.downTarget.get();
  const PointerEventData d = Data(snapshot, receiver, {0.f, 0.f}, hit);
  Send<IPointerDownHandler>(receiver, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  return true;
}

void EventSystem::PointerDown(int id, glm::vec2 screen) { Down(id, screen, nullptr, false); }

void EventSystem::PointerMove(int id, glm::vec2 screen) {
  Pointer* p = Find(id);
  if (!p) {
    // Only the mouse may move without a press. Its first move starts at the given position, so its
    // delta is zero.
    if (id != kMousePointerId) {
      log::Error("EventSystem: pointer " + Id(id) + " moved without being down; ignored");
      return;
    }
    p = &Add(id);
    p->screen = screen;
  }
  const glm::vec2 delta = screen - p->screen;
  p->screen = screen;
  const Ref<GameObject> hitRef(Raycast(screen));
  Hover(id, hitRef.get());

  p = Find(id);
  if (!p || !p->down) return;
  GameObject* hit = hitRef.get();
  // Measured from the press point, not the last move: with a threshold of 10, three moves of 4
  // pixels in one direction start the drag on the third.
  if (p->dragTarget && !p->dragging && glm::length(screen - p->pressScreen) >= dragThreshold) {
    p->dragging = true;
    Pointer snapshot = *p;
    GameObject* dragTarget = snapshot.dragTarget.get();
    // Dragging something other than what was pressed takes the press away (scrolling a list of buttons).
    if (snapshot.downTarget.get() != dragTarget) {
      // Cleared before the handler runs, so the later release does not send a second OnPointerUp.
      p->downTarget.reset();
      GameObject* pressed = snapshot.downTarget.get();
      const PointerEventData up = Data(snapshot, pressed, delta, hit);
      Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
    }
    // An object that handles both drag and click stays eligible for its click, even after a drag.
    if (Pointer* q = Find(id); q && snapshot.clickTarget.get() != dragTarget) q->eligibleForClick = false;
    dragTarget = snapshot.dragTarget.get();
    const PointerEventData begin = Data(snapshot, dragTarget, delta, hitRef.get());
    Send<IBeginDragHandler>(dragTarget, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
    p = Find(id);
    if (!p || !p->down) return;
  }
  // The move that starts a drag sends OnBeginDrag and then OnDrag, both with the same delta.
  if (p->dragging) {
    const Pointer snapshot = *p;
    GameObject* dragTarget = snapshot.dragTarget.get();
    const PointerEventData d = Data(snapshot, dragTarget, delta, hitRef.get());
    Send<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.OnDrag(d); });
  }
}

// Order of events: OnPointerUp, the click, OnEndDrag, then hover changes. A cancel has no hit and
// so no click, but the other events are still sent.
bool EventSystem::Up(int id, glm::vec2 screen, GameObject* forcedHit, bool forced, bool cancel) {
  Pointer* p = Find(id);
  if (!p || !p->down) {
    log::Error("EventSystem: pointer " + Id(id) + " is not down; nothing to release");
    return false;
  }
  const glm::vec2 delta = screen - p->screen;
  p->screen = screen;
  const Pointer snapshot = *p;
  // The live state is reset before the handlers run, so one that asks finds the pointer up and may
  // press it again; the events below use the snapshot.
  p->down = false;
  p->dragging = false;
  p->downTarget.reset();
  p->clickTarget.reset();
  p->dragTarget.reset();

  const Ref<GameObject> hitRef(cancel ? nullptr : (forced ? forcedHit : Raycast(screen)));
  GameObject* pressed = snapshot.downTarget.get();
  const PointerEventData up = Data(snapshot, pressed, delta, hitRef.get());
  Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });

  bool clicked = false;
  GameObject* hit = hitRef.get();
  GameObject* clickTarget = snapshot.clickTarget.get();
  // Compares receivers, not hit objects: pressing a button's label and releasing on its icon still
  // clicks. The target is read after OnPointerUp, which may have destroyed it.
  if (!cancel && snapshot.eligibleForClick && clickTarget && FindReceiver<IPointerClickHandler>(hit) == clickTarget) {
    const PointerEventData d = Data(snapshot, clickTarget, delta, hit);
    Send<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    clicked = true;
  }
  if (snapshot.dragging) {
    GameObject* dragTarget = snapshot.dragTarget.get();
    const PointerEventData d = Data(snapshot, dragTarget, delta, hitRef.get());
    Send<IEndDragHandler>(dragTarget, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  }
  // A lifted finger is over nothing any more; the mouse stays where it is.
  if (id == kMousePointerId && !cancel) {
    Hover(id, hitRef.get());
  } else {
    Hover(id, nullptr);
    // A handler may have pressed this id again during Hover; it is then kept.
    if (const Pointer* q = Find(id); q && !q->down) Remove(id);
  }
  return clicked;
}

bool EventSystem::PointerUp(int id, glm::vec2 screen) { return Up(id, screen, nullptr, false, false); }

void EventSystem::PointerCancel(int id) {
  const Pointer* p = Find(id);
  if (!p || !p->down) {
    if (p) Remove(id);
    return;
  }
  Up(id, p->screen, nullptr, false, true);
}

void EventSystem::Scroll(glm::vec2 screen, float steps) {
  GameObject* hit = Raycast(screen);
  GameObject* receiver = FindReceiver<IScrollHandler>(hit);
  if (!receiver) return;
  // A temporary pointer carries the position, so scrolling leaves the tracked pointers and their
  // presses untouched.
  Pointer p;
  p.id = kMousePointerId;
  p.screen = p.pressScreen = screen;
  PointerEventData d = Data(p, receiver, {0.f, 0.f}, hit);
  d.scrollDelta = steps;
  Send<IScrollHandler>(receiver, [&](IScrollHandler& h) { h.OnScroll(d); });
}

// ---------------------------------------------------------------- by reference

bool EventSystem::Pressable(GameObject& target, const char* what) const {
  const std::string who = std::string("EventSystem: cannot ") + what + " '" + target.name + "': ";
  if (target.engine() != &engine_ || target.isDestroyQueued()) {
    log::Error(who + "it is not a live object of this engine");
    return false;
  }
  if (!target.activeInHierarchy()) {
    log::Debug(who + "it is inactive");
    return false;
  }
  const Canvas* canvas = Canvas::RootOf(target);
  if (!canvas) {
    log::Error(who + "it is not under a canvas");
    return false;
  }
  if (!canvas->enabled()) {
    log::Debug(who + "its canvas is disabled");
    return false;
  }
  if (!CanvasGroup::StateOf(target).blocksRaycasts) {
    log::Debug(who + "a CanvasGroup above it lets touches through");
    return false;
  }
  return true;
}

bool EventSystem::PointerDown(GameObject& target, int id) {
  if (!Pressable(target, "press")) return false;
  return Down(id, ScreenCenterOf(target), &target, true);
}

bool EventSystem::PointerUp(GameObject& target, int id) {
  // Releasing over an object that has gone away still lifts the finger, over nothing.
  const bool there = target.engine() == &engine_ && !target.isDestroyQueued() && target.activeInHierarchy();
  const Pointer* p = Find(id);
  // Falls back to the pointer's last position. With no such pointer the value does not matter, as
  // Up then refuses.
  const glm::vec2 at = there ? ScreenCenterOf(target) : (p ? p->screen : glm::vec2(0.f));
  return Up(id, at, there ? &target : nullptr, true, false);
}

bool EventSystem::Click(GameObject& target) {
  if (!Pressable(target, "click")) return false;
  // Takes the lowest unused id, so a click does not disturb tracked pointers: with 0 and 1 in use
  // it gets 2.
  int id = 0;
  while (Find(id)) ++id;
  const Ref<GameObject> ref(target);
  if (!Down(id, ScreenCenterOf(target), &target, true)) return false;
  // Down reports success even if a press handler cancelled or released the pointer, so this is
  // checked separately.
  if (!IsPointerDown(id)) return false;
  // The press may have hidden or destroyed the target; the finger then lifts over nothing.
  GameObject* still = ref.get();
  if (!still || !still->activeInHierarchy()) {
    const Pointer* p = Find(id);
    return Up(id, p ? p->screen : glm::vec2(0.f), nullptr, true, false);
  }
  // Read again, as the press may have moved the target.
  return Up(id, ScreenCenterOf(*still), still, true, false);
}

// Drops presses and hovers without sending up, exit or end-drag events.
void EventSystem::BeforeSceneUnload() { pointers_.clear(); }

}  // namespace eng

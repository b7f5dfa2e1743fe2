/*
 * Animates properties over time from a pool of slots. Create fills a slot and returns a handle
 * made of index and generation; the chained setters look the slot up again through it and do
 * nothing once the tween has ended. Frame feeds both clock deltas to Advance, which waits out
 * delays, reads the start value and sends eased progress through Write to the target. Free raises
 * the generation, which is how old handles and the checks after callbacks recognise a reused slot.
 * Callbacks can start tweens and so reallocate slots_, so references into it must not be used
 * across one.
 */
#include "platform/anim/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace eng {

// ---------------------------------------------------------------- handle

Tweens* TweenHandle::tweens() const {
  // The system is looked up anew on each call, so a handle may outlive it. The cast holds because
  // Create passes its own handle as the owner.
  if (!owner_) return nullptr;
  return static_cast<Tweens*>(Object::Resolve(owner_));
}

bool TweenHandle::IsActive() const {
  Tweens* t = tweens();
  return t && t->Get(slot_, generation_);
}

// With `complete` the target jumps to its end value and the completion callback runs; otherwise
// the value stays where it is and the callback is dropped.
void TweenHandle::Kill(bool complete) {
  if (Tweens* t = tweens(); t && t->Get(slot_, generation_)) t->Finish(slot_, complete);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (Tweens* t = tweens()) {
    if (auto* s = t->Get(slot_, generation_)) s->ease = ease;
  }
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (Tweens* t = tweens()) {
    // Replaces any remaining delay; negative and non-finite input become 0. On a running tween it
    // pauses progress, since Advance serves the delay first.
    if (auto* s = t->Get(slot_, generation_)) s->delay = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
  }
  return *this;
}

TweenHandle& TweenHandle::SetRealtime(bool realtime) {
  if (Tweens* t = tweens()) {
    if (auto* s = t->Get(slot_, generation_)) s->realtime = realtime;
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (Tweens* t = tweens()) {
    if (auto* s = t->Get(slot_, generation_)) s->onComplete = std::move(fn);
  }
  return *this;
}

// ---------------------------------------------------------------- system

Tweens::Tweens(Engine& engine) : engine_(engine) {
  slots_.reserve(64);
  free_.reserve(64);
}

Tweens::~Tweens() = default;

Tweens::Slot* Tweens::Get(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= slots_.size()) return nullptr;
  Slot& s = slots_[slot];
  return s.live && s.generation == generation ? &s : nullptr;
}

TweenHandle Tweens::Create(Kind kind, ObjectHandle object, ObjectHandle component, glm::vec4 to, float duration) {
  if (!std::isfinite(duration) || duration < 0.f) {
    log::Error("Tweens: duration " + std::to_string(duration) + " is not a time; the tween ends at once");
    duration = 0.f;
  }
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    // Freeing a slot must never allocate, even from inside Advance.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
  }
  Slot& s = slots_[index];
  // The generation must survive the reset below; back at its default, it could make an old handle
  // match the new tween.
  const std::uint32_t generation = s.generation;
  s = Slot{};
  s.generation = generation;
  s.live = true;
  // A tween created by a callback during Advance sits out the rest of that pass, whichever slot it
  // got, and first moves in the next one.
  s.born = advancing_;
  s.kind = kind;
  s.object = object;
  s.component = component;
  s.to = to;
  s.duration = duration;
  ++active_;
  return TweenHandle(handle(), index, generation);
}

TweenHandle Tweens::Move(Transform& t, glm::vec3 to, float duration) {
  return Create(Kind::Move, t.gameObject().handle(), {}, glm::vec4(to, 0.f), duration);
}
TweenHandle Tweens::MoveLocal(Transform& t, glm::vec3 to, float duration) {
  return Create(Kind::MoveLocal, t.gameObject().handle(), {}, glm::vec4(to, 0.f), duration);
}
TweenHandle Tweens::MoveAnchored(RectTransform& rt, glm::vec2 to, float duration) {
  return Create(Kind::MoveAnchored, rt.gameObject().handle(), rt.handle(), glm::vec4(to, 0.f, 0.f), duration);
}
TweenHandle Tweens::Scale(Transform& t, glm::vec3 to, float duration) {
  return Create(Kind::Scale, t.gameObject().handle(), {}, glm::vec4(to, 0.f), duration);
}
TweenHandle Tweens::Fade(Graphic& g, float alpha, float duration) {
  return Create(Kind::FadeGraphic, g.gameObject().handle(), g.handle(), glm::vec4(alpha), duration);
}
TweenHandle Tweens::Fade(CanvasGroup& g, float alpha, float duration) {
  return Create(Kind::FadeGroup, g.gameObject().handle(), g.handle(), glm::vec4(alpha), duration);
}

TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                          const Object* owner) {
  if (!onUpdate) {
    log::Error("Tweens: a value tween needs a callback; none was started");
    return {};
  }
  // With no owner both handles stay empty, and TargetAlive then lets the tween run to its end.
  ObjectHandle object, component;
  if (auto* go = dynamic_cast<const GameObject*>(owner)) {
    object = go->handle();
  } else if (auto* c = dynamic_cast<const Component*>(owner)) {
    component = c->handle();
    object = c->gameObject().handle();
  }
  TweenHandle h = Create(Kind::Value, object, component, glm::vec4(to), duration);
  Slot& s = slots_[h.slot_];
  s.from = glm::vec4(from);
  s.started = true;  // the start value is given, not read
  s.onUpdate = std::move(onUpdate);
  return h;
}

// The component is asked first because it can go while its object stays.
bool Tweens::TargetAlive(const Slot& s) const {
  if (s.component) return Object::Resolve(s.component) != nullptr;
  if (s.object) return Object::Resolve(s.object) != nullptr;
  return true;  // a value tween without owner
}

// Call only after TargetAlive has passed: the resolved pointers are used unchecked. Alphas are
// spread over the whole vector, and Write takes them back from x.
glm::vec4 Tweens::Read(const Slot& s) const {
  auto* go = static_cast<GameObject*>(Object::Resolve(s.object));
  switch (s.kind) {
    case Kind::Move: return glm::vec4(go->transform().position(), 0.f);
    case Kind::MoveLocal: return glm::vec4(go->transform().localPosition(), 0.f);
    case Kind::Scale: return glm::vec4(go->transform().localScale(), 0.f);
    case Kind::MoveAnchored:
      return glm::vec4(static_cast<RectTransform*>(Object::Resolve(s.component))->anchoredPosition, 0.f, 0.f);
    case Kind::FadeGraphic: return glm::vec4(static_cast<Graphic*>(Object::Resolve(s.component))->color.a);
    case Kind::FadeGroup: return glm::vec4(static_cast<CanvasGroup*>(Object::Resolve(s.component))->alpha);
    case Kind::Value: return s.from;
  }
  return s.from;
}

void Tweens::Write(std::size_t index, float e) {
  Slot& s = slots_[index];
  // With OutBack e can exceed 1: from 10 to 20, e = 1.088 gives 20.88 before the value settles.
  const glm::vec4 v = s.from + (s.to - s.from) * e;
  switch (s.kind) {
    case Kind::Move:
      static_cast<GameObject*>(Object::Resolve(s.object))->transform().SetPosition(glm::vec3(v));
      break;
    case Kind::MoveLocal:
      static_cast<GameObject*>(Object::Resolve(s.object))->transform().SetLocalPosition(glm::vec3(v));
      break;
    case Kind::Scale:
      static_cast<GameObject*>(Object::Resolve(s.object))->transform().SetLocalScale(glm::vec3(v));
      break;
    case Kind::MoveAnchored:
      static_cast<RectTransform*>(Object::Resolve(s.component))->anchoredPosition = glm::vec2(v);
      break;
    case Kind::FadeGraphic: static_cast<Graphic*>(Object::Resolve(s.component))->color.a = v.x; break;
    case Kind::FadeGroup: static_cast<CanvasGroup*>(Object::Resolve(s.component))->alpha = v.x; break;
    case Kind::Value: {
      // The callback may start or kill tweens and so move slots_: it runs from a local (moving a
      // std::function never allocates) and goes back only if its tween is still the one in the slot.
      const std::uint32_t generation = s.generation;
      std::function<void(float)> fn = std::move(s.onUpdate);
      fn(v.x);
      Slot& after = slots_[index];
      if (after.live && after.generation == generation) after.onUpdate = std::move(fn);
      break;
    }
  }
}

void Tweens::Free(std::size_t index) {
  Slot& s = slots_[index];
  // Freeing twice would put the index on the free list twice and hand one slot to two tweens.
  if (!s.live) return;
  s.live = false;
  ++s.generation;
  s.onComplete = nullptr;
  s.onUpdate = nullptr;
  free_.push_back(static_cast<std::uint32_t>(index));
  --active_;
}

void Tweens::Finish(std::size_t index, bool complete) {
  if (!complete || !TargetAlive(slots_[index])) {
    Free(index);
    return;
  }
  Slot& s = slots_[index];
  if (!s.started) {
    s.from = Read(s);
    s.started = true;
  }
  const std::uint32_t generation = s.generation;
  Write(index, 1.f);
  // The value callback may have ended this tween, and the slot may already hold another one, whose
  // completion must not run here.
  if (index >= slots_.size() || !slots_[index].live || slots_[index].generation != generation) return;
  // Moved out first because Free clears it, and called last so that a tween started inside it can
  // reuse this slot.
  std::function<void()> done = std::move(slots_[index].onComplete);
  Free(index);
  if (done) done();
}

void Tweens::Advance(float gameDelta, float realDelta) {
  advancing_ = true;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    {
      Slot& s = slots_[i];
      if (!s.live || s.born) continue;
      if (!TargetAlive(s)) {
        Free(i);
        continue;
      }
      float dt = s.realtime ? realDelta : gameDelta;
      if (s.delay > 0.f) {
        s.delay -= dt;
        if (s.delay > 0.f) continue;
        // With 0.1 s of delay left and a step of 0.25 s, the delay becomes -0.15 and 0.15 s go
        // into the tween.
        dt = -s.delay;  // the part of the step after the delay ran out
        s.delay = 0.f;
      }
      if (!s.started) {
        // Read only after the delay, so the motion starts from where the target is now, not where
        // it was at creation.
        s.from = Read(s);
        s.started = true;
      }
      s.elapsed += dt;
    }
    const std::uint32_t generation = slots_[i].generation;
    // Zero duration gives 1 directly, which avoids a division by zero and ends the tween in its
    // first step.
    const float t = slots_[i].duration > 0.f ? std::min(slots_[i].elapsed / slots_[i].duration, 1.f) : 1.f;
    Write(i, Evaluate(slots_[i].ease, t));
    if (t >= 1.f && slots_[i].live && slots_[i].generation == generation) {
      std::function<void()> done = std::move(slots_[i].onComplete);
      Free(i);
      if (done) done();
    }
  }
  for (auto& s : slots_) s.born = false;
  advancing_ = false;
}

void Tweens::Frame() {
  const FrameClock& c = engine_.clock();
  Advance(c.deltaTime, c.unscaledDeltaTime);
}

// Walks by index because Finish can run callbacks that grow slots_; the result counts the tweens
// matched.
template <class Pred>
int Tweens::KillWhere(Pred pred, bool complete) {
  int n = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live && pred(slots_[i])) {
      Finish(i, complete);
      ++n;
    }
  }
  return n;
}

int Tweens::Kill(const GameObject& target, bool complete) {
  const ObjectHandle h = target.handle();
  return KillWhere([h](const Slot& s) { return s.object == h; }, complete);
}

// Move, MoveLocal and Scale tweens store no component, so they are reached through their object
// instead.
int Tweens::Kill(const Component& target, bool complete) {
  const ObjectHandle h = target.handle();
  return KillWhere([h](const Slot& s) { return s.component == h; }, complete);
}

void Tweens::KillAll(bool complete) {
  KillWhere([](const Slot&) { return true; }, complete);
}

// Persistence is asked of the topmost parent, so a tween on a child of a persistent root lives on.
// Tweens whose object no longer resolves are ended too, and no completion callback runs.
void Tweens::BeforeSceneUnload() {
  KillWhere(
      [](const Slot& s) {
        auto* go = static_cast<GameObject*>(Object::Resolve(s.object));
        if (!go) return true;
        while (go->parent()) go = go->parent();
        return !go->isPersistent();
      },
      false);
}

}  // namespace eng

/*
 * Passes a component's requests on to the engine of its owner, which keeps the routines and
 * delayed calls under the component's handle. Without an owner or an engine, the delayed-call and
 * stop requests do nothing, while starting a routine logs an error.
 */
#include "platform/scene/Component.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, because the engine reads it to choose between OnEnable and
  // OnDisable.
  if (owner_ && owner_->engine()) owner_->engine()->OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_;
}

// The engine reads this flag after the call and drops the component from the pass, so an override
// that calls this base version takes itself out too.
void Component::Update() { noUpdate_ = true; }
void Component::FixedUpdate() { noFixedUpdate_ = true; }
void Component::LateUpdate() { noLateUpdate_ = true; }

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* e = owner_ ? owner_->engine() : nullptr;
  if (!e) {
    log::Error("StartRoutine: component is not in a scene");
    return {};
  }
  // Deactivation stops running routines, so none may start on an inactive object.
  if (!owner_->activeInHierarchy() || destroyed_) {
    log::Error("StartRoutine: '" + owner_->name + "' is inactive, the routine does not start");
    return {};
  }
  return e->routines().Start(handle(), std::move(routine));
}

void Component::StopRoutine(RoutineHandle& h) {
  h.Stop();
  h = {};
}

void Component::StopAllRoutines() {
  if (owner_ && owner_->engine()) owner_->engine()->routines().StopAllOf(handle());
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  if (owner_ && owner_->engine()) owner_->engine()->AddDelayedCall(*this, std::move(name), delay, 0.0, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float interval, std::function<void()> fn) {
  if (owner_ && owner_->engine()) {
    // An interval of 0 marks a one-shot call, so zero or less becomes a millisecond.
    owner_->engine()->AddDelayedCall(*this, std::move(name), delay, interval > 0.f ? interval : 1e-3, std::move(fn));
  }
}

void Component::CancelInvoke(std::string_view name) {
  if (owner_ && owner_->engine()) owner_->engine()->CancelDelayedCalls(*this, name, false);
}

void Component::CancelInvoke() {
  if (owner_ && owner_->engine()) owner_->engine()->CancelDelayedCalls(*this, {}, true);
}

bool Component::IsInvoking(std::string_view name) const {
  return owner_ && owner_->engine() && owner_->engine()->HasDelayedCall(*this, name);
}

}  // namespace eng

#pragma once
// Base of every behaviour attached to a GameObject. The engine calls the hooks; see Engine.h for
// the order within a frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

namespace eng {

class GameObject;
class Transform;
class TypeInfo;
class Engine;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  // Copies carry the values of the original, not its place: no owner, no routines, not started.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  // Hooks. Update, FixedUpdate and LateUpdate that are not overridden cost nothing after the first call.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  // Timed routines run on this component and end when its object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Delayed calls: run once after `delay` seconds of game time; they survive deactivation and die
  // with the component. `name` lets a later call cancel or test for them.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delay, float interval, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Execution order: lower runs first within each hook; equal orders run in creation order.
  int executionOrder() const { return order_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
  std::uint64_t seq_ = 0;
  int order_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyed_ = false;
  bool noUpdate_ = false, noFixedUpdate_ = false, noLateUpdate_ = false;
  bool listed_ = false;         // joined to the hook passes (at the first safe point after creation)
  std::uint8_t inPasses_ = 0;   // which of the engine's live hook lists hold it, one bit each
};

// A component type may declare `static constexpr int kExecutionOrder = N;` to run before (negative)
// or after (positive) the others.
template <class T>
constexpr int ExecutionOrderOf() {
  if constexpr (requires { T::kExecutionOrder; }) {
    return T::kExecutionOrder;
  } else {
    return 0;
  }
}

}  // namespace eng

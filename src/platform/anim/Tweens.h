#pragma once
// Tweens: a value eased from where it is to a target over a duration, then an optional completion
// call. One per engine, `engine.system<Tweens>()` (Tweens::Of), advanced once a frame after
// LateUpdate, in game time (stops at timeScale 0) or real time (menus of a frozen game).
//
//   Tweens::Of(engine).MoveAnchored(panel, {0, 0}, 0.3f).SetEase(Ease::OutBack).OnComplete([&] { ... });
//
// The start value is read when the tween starts (after its delay). A tween whose target is destroyed
// ends silently. Scene loads end the tweens of objects that do not survive them, and tweens with no
// object at all. Running tweens allocate nothing per frame.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/Ease.h"
#include "platform/scene/Engine.h"

namespace eng {

class CanvasGroup;
class Graphic;
class RectTransform;
class Tweens;

// Refers to one tween weakly: every call is safe after the tween ended or the engine went.
class TweenHandle {
 public:
  TweenHandle() = default;
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  // Ends the tween; with `complete`, jumps to the end value and runs the completion call first.
  void Kill(bool complete = false);

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetRealtime(bool realtime = true);
  TweenHandle& OnComplete(std::function<void()> fn);

 private:
  friend class Tweens;
  TweenHandle(ObjectHandle owner, std::uint32_t slot, std::uint32_t generation)
      : owner_(owner), slot_(slot), generation_(generation) {}
  Tweens* tweens() const;
  ObjectHandle owner_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class Tweens : public EngineSystem, public Object {
 public:
  explicit Tweens(Engine& engine);
  ~Tweens() override;
  static Tweens& Of(Engine& engine) { return engine.system<Tweens>(); }

  // Defaults of new tweens: Ease::OutQuad, no delay, game time.
  TweenHandle Move(Transform& target, glm::vec3 worldPosition, float duration);
  TweenHandle MoveLocal(Transform& target, glm::vec3 localPosition, float duration);
  TweenHandle MoveAnchored(RectTransform& target, glm::vec2 anchoredPosition, float duration);
  TweenHandle Scale(Transform& target, glm::vec3 localScale, float duration);
  // Alpha of an Image's or Text's colour.
  TweenHandle Fade(Graphic& target, float alpha, float duration);
  TweenHandle Fade(CanvasGroup& target, float alpha, float duration);
  // Calls `onUpdate` with the eased value every frame. With an `owner` (a GameObject or Component),
  // the tween ends with it and Kill(owner) ends it.
  TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                    const Object* owner = nullptr);

  // Ends every tween on the object (its transform and its components) or on the component.
  // Returns how many ended.
  int Kill(const GameObject& target, bool complete = false);
  int Kill(const Component& target, bool complete = false);
  void KillAll(bool complete = false);
  std::size_t activeCount() const { return active_; }

  // One step; Frame() calls it with the frame's game and real deltas.
  void Advance(float gameDelta, float realDelta);
  void Frame() override;
  void BeforeSceneUnload() override;

 private:
  friend class TweenHandle;
  enum class Kind : std::uint8_t { Move, MoveLocal, MoveAnchored, Scale, FadeGraphic, FadeGroup, Value };
  struct Slot {
    std::uint32_t generation = 1;
    bool live = false;
    bool started = false;
    bool born = false;  // created during this Advance: starts with the next one
    bool realtime = false;
    Kind kind = Kind::Value;
    Ease ease = Ease::OutQuad;
    ObjectHandle object;     // the GameObject targeted or owning; empty for free value tweens
    ObjectHandle component;  // the component targeted or owning, if any
    glm::vec4 from{0.f};
    glm::vec4 to{0.f};
    float duration = 0.f;
    float delay = 0.f;
    float elapsed = 0.f;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
  };

  TweenHandle Create(Kind kind, ObjectHandle object, ObjectHandle component, glm::vec4 to, float duration);
  Slot* Get(std::uint32_t slot, std::uint32_t generation);
  bool TargetAlive(const Slot& s) const;
  glm::vec4 Read(const Slot& s) const;
  void Write(std::size_t index, float eased);  // may run game code (value tweens)
  void Free(std::size_t index);
  void Finish(std::size_t index, bool complete);
  template <class Pred>
  int KillWhere(Pred pred, bool complete);

  Engine& engine_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t active_ = 0;
  bool advancing_ = false;
};

}  // namespace eng

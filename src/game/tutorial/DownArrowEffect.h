#pragma once
// A bobbing arrow that points the player somewhere. In the world it moves its local z from where it
// was at start to zPosition and back, every 0.5 s each way, and turns to face _Player every frame.
// On the UI (an object with a RectTransform) the screen has no depth, so it bobs its anchored y
// instead, in real time so it still bobs over a frozen game. autoPlayEffect starts it at once,
// otherwise PlayEffect does; PauseEffect and ResumeEffect hold and release the running bob.
#include <limits>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

class DownArrowEffect : public eng::Component {
 public:
  static constexpr int kNoAnimation = std::numeric_limits<int>::max();
  static constexpr float kHalfPeriod = 0.5f;

  bool autoPlayEffect = false;
  float zPosition = 0.f;
  eng::Ref<eng::GameObject> _Player;

  void Start() override;
  void Update() override;
  void PlayEffect();
  void PauseEffect();
  void ResumeEffect();

  int animationId() const { return animationId_; }
  bool paused() const { return paused_; }
  float defaultPosition() const { return _defaultYPos; }

  static void Reflect(eng::Reflector<DownArrowEffect>& r) {
    using D = DownArrowEffect;
    r.field("autoPlayEffect", &D::autoPlayEffect)
        .field("zPosition", &D::zPosition)
        .field("_Player", &D::_Player)
        .property("animationId", [](const D& d) { return d.animationId_; })
        .property("paused", [](const D& d) { return d.paused_; })
        .op("PlayEffect", &D::PlayEffect)
        .op("PauseEffect", &D::PauseEffect)
        .op("ResumeEffect", &D::ResumeEffect);
  }

 private:
  void Begin();
  float Position() const;
  void SetPosition(float p);
  float _defaultYPos = 0.f;
  int animationId_ = kNoAnimation;
  bool paused_ = false;
  bool onUi_ = false;
  eng::Ref<eng::RectTransform> rect_;
  float elapsed_ = 0.f;
  static inline int nextId_ = 0;
};

/*
 * Moves an arrow between its starting position and zPosition. Start records the rest position and
 * whether the arrow is on the UI, Begin arms the bob, and Update advances it through Position's
 * counterpart SetPosition. PlayEffect has to come after Start, or the bob would run from an unset
 * rest position.
 */
#include "tutorial/DownArrowEffect.h"

#include <cmath>

#include "platform/anim/Ease.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

void DownArrowEffect::Start() {
  rect_ = gameObject().GetComponent<eng::RectTransform>();
  onUi_ = rect_.get() != nullptr;
  _defaultYPos = Position();
  if (autoPlayEffect) Begin();
}

void DownArrowEffect::PlayEffect() {
  if (autoPlayEffect) return;  // it runs from the start already
  Begin();
}

void DownArrowEffect::Begin() {
  if (animationId_ != kNoAnimation) return;  // one bob per arrow
  animationId_ = nextId_++;
  // The counter is shared by all arrows and skips kNoAnimation, because an arrow given that id
  // would count as not running.
  if (nextId_ == kNoAnimation) nextId_ = 0;
  elapsed_ = 0.f;
  paused_ = false;
}

void DownArrowEffect::PauseEffect() {
  if (animationId_ != kNoAnimation) paused_ = true;
}

void DownArrowEffect::ResumeEffect() { paused_ = false; }

void DownArrowEffect::Update() {
  if (animationId_ != kNoAnimation && !paused_) {
    elapsed_ += onUi_ ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    // Keeps the remainder, so a long frame does not shift the rhythm: 1.2 s becomes 0.2 s.
    elapsed_ = std::fmod(elapsed_, 2.f * kHalfPeriod);
    // Out for the first half period, back for the second.
    const float leg = elapsed_ < kHalfPeriod ? elapsed_ / kHalfPeriod : 2.f - elapsed_ / kHalfPeriod;
    // At 0.75 s leg is 2 - 1.5 = 0.5, which eases to 0.5: halfway back.
    const float t = eng::Evaluate(eng::Ease::InOutSine, leg);
    SetPosition(_defaultYPos + (zPosition - _defaultYPos) * t);
  }
  if (eng::GameObject* player = _Player.get(); player && !onUi_) {
    transform().LookAt(player->transform().position());
  }
}

float DownArrowEffect::Position() const {
  if (eng::RectTransform* rect = rect_.get()) return rect->anchoredPosition.y;
  return transform().localPosition().z;
}

void DownArrowEffect::SetPosition(float p) {
  if (eng::RectTransform* rect = rect_.get()) {
    rect->anchoredPosition.y = p;
    return;
  }
  glm::vec3 local = transform().localPosition();
  local.z = p;
  transform().SetLocalPosition(local);
}

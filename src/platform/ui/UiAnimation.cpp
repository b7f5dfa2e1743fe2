#include "platform/ui/UiAnimation.h"

#include <algorithm>
#include <cstdio>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void UiAnimation::CaptureRest() {
  restScale_ = transform().localScale();
  if (const RectTransform* rt = gameObject().GetComponent<RectTransform>()) restPosition_ = rt->anchoredPosition;
  restCaptured_ = true;
}

void UiAnimation::Apply() {
  if (!restCaptured_) return;
  const float e = Evaluate(ease, shown_);
  if (fade) {
    CanvasGroup* g = gameObject().GetComponent<CanvasGroup>();
    if (!g) g = &gameObject().AddComponent<CanvasGroup>();
    g->alpha = std::clamp(e, 0.f, 1.f);
  }
  if (scale) transform().SetLocalScale(restScale_ * (hiddenScale + (1.f - hiddenScale) * e));
  if (move) {
    if (RectTransform* rt = gameObject().GetComponent<RectTransform>()) {
      rt->anchoredPosition = restPosition_ + hiddenOffset * (1.f - e);
    }
  }
}

void UiAnimation::Begin(int direction, std::function<void()> onEnd) {
  if (direction_ == direction) {
    if (onEnd) onEnd_.push_back(std::move(onEnd));
    return;
  }
  if (direction_ != 0) {
    // Turning back: the play that was under way never ends, so its callbacks do not run.
    // Said in place: a reminder turns the hint strip's outro back in the middle of a drive.
    const char* turned = direction > 0 ? "outro" : "intro";
    char line[160];
    const int n = std::snprintf(line, sizeof line, "UiAnimation '%s': %s turned back", name().c_str(), turned);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
      log::Debug(std::string_view(line, static_cast<std::size_t>(n)));
    } else {
      log::Debug("UiAnimation '" + name() + "': " + turned + " turned back");
    }
    onEnd_.clear();
  } else {
    if (shown_ >= 1.f) CaptureRest();
    if (direction > 0 && shown_ >= 1.f) shown_ = 0.f;  // shown already: play the intro again from hidden
  }
  if (direction < 0 && direction_ == 0 && shown_ <= 0.f) {
    // Hidden already: nothing to animate, but the caller still hears of the end.
    direction_ = direction;
    if (onEnd) onEnd_.push_back(std::move(onEnd));
    End();
    return;
  }
  direction_ = direction;
  if (onEnd) onEnd_.push_back(std::move(onEnd));
  Apply();
  if (!(duration > 0.f)) End();
}

void UiAnimation::PlayIntro(std::function<void()> onEnd) {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (!gameObject().activeInHierarchy()) {
    log::Error("UiAnimation '" + name() + "': cannot play the intro under an inactive parent; shown at once");
    direction_ = 0;
    onEnd_.clear();
    if (shown_ >= 1.f) CaptureRest();
    shown_ = 1.f;
    Apply();
    if (onEnd) onEnd();
    return;
  }
  Begin(+1, std::move(onEnd));
}

void UiAnimation::PlayOutro(std::function<void()> onEnd) {
  if (!gameObject().activeInHierarchy()) {
    // Nothing on screen to animate.
    direction_ = 0;
    onEnd_.clear();
    if (onEnd) onEnd();
    return;
  }
  Begin(-1, std::move(onEnd));
}

void UiAnimation::Finish() {
  if (direction_ != 0) End();
}

void UiAnimation::End() {
  const int direction = direction_;
  direction_ = 0;
  shown_ = direction > 0 ? 1.f : 0.f;
  Apply();
  auto calls = std::move(onEnd_);
  onEnd_.clear();
  if (direction < 0 && deactivateOnOutroEnd) {
    gameObject().SetActive(false);
    // Back to the rest pose while hidden, so that a plain SetActive(true) shows the panel normally.
    shown_ = 1.f;
    Apply();
  }
  for (auto& fn : calls) fn();
}

void UiAnimation::Update() {
  if (direction_ == 0) return;
  if (!(duration > 0.f)) {
    End();
    return;
  }
  const Engine* e = gameObject().engine();
  const float dt = e ? e->clock().unscaledDeltaTime : 0.f;
  shown_ = std::clamp(shown_ + static_cast<float>(direction_) * dt / duration, 0.f, 1.f);
  Apply();
  if ((direction_ > 0 && shown_ >= 1.f) || (direction_ < 0 && shown_ <= 0.f)) End();
}

void UiAnimation::OnEnable() {
  if (playIntroOnEnable && direction_ == 0) Begin(+1, {});
}

void UiAnimation::OnDisable() {
  if (direction_ == 0) return;
  // Hidden mid-play (a parent closed): the play is dropped, like any routine of an inactive object.
  log::Debug("UiAnimation '" + name() + "': deactivated while playing; its end callbacks are dropped");
  direction_ = 0;
  onEnd_.clear();
  shown_ = 1.f;
  Apply();
}

void UiAnimation::Reflect(Reflector<UiAnimation>& r) {
  r.field("duration", &UiAnimation::duration)
      .field("ease", &UiAnimation::ease)
      .field("fade", &UiAnimation::fade)
      .field("scale", &UiAnimation::scale)
      .field("hiddenScale", &UiAnimation::hiddenScale)
      .field("move", &UiAnimation::move)
      .field("playIntroOnEnable", &UiAnimation::playIntroOnEnable)
      .field("deactivateOnOutroEnd", &UiAnimation::deactivateOnOutroEnd)
      .property("playing", [](const UiAnimation& a) { return a.isPlaying(); })
      .property("shown", [](const UiAnimation& a) { return a.shown(); })
      .op("PlayIntro", &UiAnimation::Show)
      .op("PlayOutro", &UiAnimation::Hide)
      .op("Finish", &UiAnimation::Finish);
}

}  // namespace eng

/*
 * Runs a floating label through a timed cycle when it is enabled. OnEnable resets opacity and
 * scale, starts LabelRoutine and may add a short first move; the routine waits by case, then
 * tweens the label to endObjTransform and deactivates it on arrival. OnDisable kills the tweens
 * and restores the start position, so the next enable begins from there.
 */
#include "economy/MoveWithTween.h"

#include "platform/anim/Tweens.h"
#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

constexpr float kRiseUnits = 200.f;
constexpr float kSettleTime = 0.3f;
constexpr float kEndScale = 0.8f;
constexpr float kShrinkTime = 1.2f;
constexpr float kFadeTime = 1.5f;

eng::RectTransform* RectOf(const eng::Ref<eng::GameObject>& go) {
  eng::GameObject* g = go.get();
  return g ? g->GetComponent<eng::RectTransform>() : nullptr;
}

void SetAlpha(eng::GameObject& go, float alpha) {
  for (eng::Graphic* g : {static_cast<eng::Graphic*>(go.GetComponent<eng::Text>()),
                          static_cast<eng::Graphic*>(go.GetComponent<eng::Image>())}) {
    if (g) g->color.a = alpha;
  }
}

}  // namespace

void MoveWithTween::OnEnable() {
  eng::Engine* engine = gameObject().engine();
  eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>();
  SetAlpha(gameObject(), 1.f);
  gameObject().transform().SetLocalScale(glm::vec3(1.f));
  // Started before the null check, so a label without a RectTransform still waits and is then
  // switched off by the routine.
  StartRoutine(LabelRoutine());
  if (!engine || !rect) return;
  eng::Tweens& tweens = eng::Tweens::Of(*engine);
  if (Animal) {
    tweens.MoveAnchored(*rect, rect->anchoredPosition + glm::vec2(0.f, kRiseUnits), kSettleTime).SetRealtime();
  } else if (CashAndXp) {
    tweens.MoveAnchored(*rect, rect->anchoredPosition, kSettleTime).SetRealtime();
  }
}

void MoveWithTween::OnDisable() {
  // Kill comes first, since a tween still running could overwrite the position and scale restored
  // below.
  if (eng::Engine* engine = gameObject().engine()) eng::Tweens::Of(*engine).Kill(gameObject());
  eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>();
  if (eng::RectTransform* start = RectOf(initialTransform); rect && start) {
    rect->anchoredPosition = start->anchoredPosition;
  }
  gameObject().transform().SetLocalScale(glm::vec3(1.f));
}

// Waits are 4 s for CashAndXp, 0.8 s for Animal and 1.5 s for cashAtUpgrade, tested so that Animal
// wins over cashAtUpgrade when both are set. With no flag set the label stays where it is.
eng::Routine MoveWithTween::LabelRoutine() {
  float wait = 0.f, travel = 0.f;
  if (CashAndXp && !cashAtUpgrade) {
    wait = 4.f, travel = 1.2f;
  } else if (Animal) {
    wait = 0.8f, travel = 1.f;
  } else if (cashAtUpgrade) {
    wait = 1.5f, travel = 1.2f;
  } else {
    co_return;
  }
  co_await eng::WaitRealtime{wait};
  eng::Engine* engine = gameObject().engine();
  eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>();
  eng::RectTransform* target = RectOf(endObjTransform);
  if (!engine || !rect || !target) {
    gameObject().SetActive(false);
    co_return;
  }
  eng::Tweens& tweens = eng::Tweens::Of(*engine);
  eng::Ref<eng::GameObject> self(&gameObject());
  tweens.MoveAnchored(*rect, target->anchoredPosition, travel).SetRealtime().OnComplete([self] {
    if (eng::GameObject* g = self.get()) g->SetActive(false);
  });
  tweens.Scale(gameObject().transform(), glm::vec3(kEndScale), kShrinkTime).SetRealtime();
  // The 1.5 s fade outlasts the travel of 1 or 1.2 s, so arrival hides the label before the fade
  // has finished.
  if (eng::Text* text = gameObject().GetComponent<eng::Text>()) tweens.Fade(*text, 0.f, kFadeTime).SetRealtime();
}

void MoveWithTween::Reflect(eng::Reflector<MoveWithTween>& r) {
  using M = MoveWithTween;
  r.field("initialTransform", &M::initialTransform)
      .field("endObjTransform", &M::endObjTransform)
      .field("Animal", &M::Animal)
      .field("CashAndXp", &M::CashAndXp)
      .field("cashAtUpgrade", &M::cashAtUpgrade);
}

/*
 * Turns counts of pointers held on and hovering over a control into one of four states, and tints
 * the target graphic to match. The pointer handlers change the counts and refresh the tint at
 * once, while LateUpdate refreshes it again for changes that come with no pointer event. The state
 * is worked out from the counts on each request and never stored.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"

namespace eng {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::StateOf(gameObject()).interactable;
}

SelectionState Selectable::state() const {
  // The order of the tests is the priority: a control made non-interactable while held shows
  // Disabled, and Pressed hides Highlighted.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_ > 0) return SelectionState::Pressed;
  if (hovered_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshTint() {
  Graphic* g = targetGraphic.get();
  if (!g || !colorTransition) return;
  switch (state()) {
    case SelectionState::Normal: g->SetTint(normalColor); break;
    case SelectionState::Highlighted: g->SetTint(highlightedColor); break;
    case SelectionState::Pressed: g->SetTint(pressedColor); break;
    case SelectionState::Disabled: g->SetTint(disabledColor); break;
  }
}

void Selectable::OnPointerDown(const PointerEventData&) {
  ++pressed_;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // OnEnable and OnDisable zero the counts, so a release can arrive for a press no longer counted.
  // At -1, the next press would only reach 0 and not show.
  if (pressed_ > 0) --pressed_;
  RefreshTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  ++hovered_;
  RefreshTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  if (hovered_ > 0) --hovered_;
  RefreshTint();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  pressed_ = hovered_ = 0;
  RefreshTint();
}

void Selectable::OnDisable() {
  // A pointer held while the control went away never comes back up to it.
  pressed_ = hovered_ = 0;
  // Set directly, since state() gives Disabled for a control that is not active and enabled.
  if (Graphic* g = targetGraphic.get(); g && colorTransition) g->SetTint(normalColor);
}

void Selectable::LateUpdate() { RefreshTint(); }

void Selectable::Reflect(Reflector<Selectable>& r) {
  r.field("interactable", &Selectable::interactable)
      .field("colorTransition", &Selectable::colorTransition)
      .field("normalColor", &Selectable::normalColor)
      .field("highlightedColor", &Selectable::highlightedColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("disabledColor", &Selectable::disabledColor)
      .field("targetGraphic", &Selectable::targetGraphic)
      .property("pressed", [](const Selectable& s) { return s.isPressed(); });
}

}  // namespace eng

/*
 * Turns a pointer click or a direct call into a run of the onClick listeners, both through one
 * interactable check.
 */
#include "platform/ui/Button.h"

namespace eng {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Reflect(Reflector<Button>& r) {
  r.base<Selectable>().op("Click", &Button::Click).property("listenerCount", [](const Button& b) {
    return static_cast<int>(b.listenerCount());
  });
}

}  // namespace eng

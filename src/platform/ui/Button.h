#pragma once
// A push button: listeners run on a click (a press released over the button) while it is interactable.
#include <functional>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;

  void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }
  void RemoveAllListeners() { onClick.RemoveAllListeners(); }
  std::size_t listenerCount() const { return onClick.listenerCount(); }

  // A click as a tap would deliver it to this button: nothing happens while it is not interactable,
  // not active and enabled, or under a CanvasGroup that is not interactable. True when the listeners ran.
  // (To tap whatever is at the button's place, with press visuals, use EventSystem::Click.)
  bool Click();
  void OnPointerClick(const PointerEventData& e) override;

  static void Reflect(Reflector<Button>& r);
};

}  // namespace eng

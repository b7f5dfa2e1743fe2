#pragma once
// An on/off switch: a click flips it while it is interactable. The check graphic is enabled while on.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace eng {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the check mark; may be empty
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Listeners hear of real changes only.
  void SetIsOn(bool on);
  // For restoring saved settings without re-running their side effects.
  void SetIsOnWithoutNotify(bool on);

  // A tap on the toggle; false when it was not interactable.
  bool Click();
  void OnPointerClick(const PointerEventData& e) override;
  void Awake() override;

  static void Reflect(Reflector<Toggle>& r);

 private:
  void RefreshGraphic();
  bool isOn_ = false;
};

}  // namespace eng

/*
 * Holds an on/off value and enables the check graphic to match it. Clicks and SetIsOn go through
 * SetIsOnWithoutNotify, so the graphic is already up to date when listeners run.
 */
#include "platform/ui/Toggle.h"

namespace eng {

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  RefreshGraphic();
}

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(const PointerEventData&) { Click(); }

void Toggle::Awake() {
  Selectable::Awake();
  // No setter may have run yet, so the graphic is matched to the starting value here.
  RefreshGraphic();
}

void Toggle::RefreshGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::Reflect(Reflector<Toggle>& r) {
  r.base<Selectable>()
      .field("graphic", &Toggle::graphic)
      .property("isOn", [](const Toggle& t) { return t.isOn(); }, [](Toggle& t, bool on) { t.SetIsOn(on); })
      .op("Click", &Toggle::Click);
}

}  // namespace eng

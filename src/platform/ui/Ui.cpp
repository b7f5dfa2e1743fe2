#include "platform/ui/Ui.h"

namespace eng {

void RectTransform::Reflect(Reflector<RectTransform>& r) {
  r.property("anchoredPosition", [](const RectTransform& t) { return glm::vec3(t.anchoredPosition, 0.f); },
             [](RectTransform& t, glm::vec3 v) { t.anchoredPosition = glm::vec2(v); });
}

void Canvas::Reflect(Reflector<Canvas>& r) { r.field("sortingOrder", &Canvas::sortingOrder); }

void Image::Reflect(Reflector<Image>& r) {
  r.field("color", &Image::color).field("sprite", &Image::sprite).field("fill", &Image::fillAmount)
      .field("fillAmount", &Image::fillAmount);
}

void Text::Reflect(Reflector<Text>& r) {
  r.field("text", &Text::text).field("fontSize", &Text::fontSize).field("color", &Text::color);
}

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  // A listener may replace the listeners (re-wiring a shared pop-up): call a copy.
  auto calls = listeners_;
  for (auto& fn : calls) fn();
  return true;
}

void Button::Reflect(Reflector<Button>& r) {
  r.field("interactable", &Button::interactable).op("Click", &Button::Click);
}

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
  r.field("alpha", &CanvasGroup::alpha).field("interactable", &CanvasGroup::interactable);
}

GameObject& CreateUiObject(GameObject& parent, std::string name, glm::vec2 anchoredPosition, glm::vec2 size) {
  GameObject& go = parent.CreateChild(std::move(name));
  auto& rt = go.AddComponent<RectTransform>();
  rt.anchoredPosition = anchoredPosition;
  rt.sizeDelta = size;
  return go;
}

}  // namespace eng

/*
 * Arranges the active children that have a RectTransform by overwriting their anchors, pivot and
 * anchored position, while their widths are only read.
 */
#include "platform/ui/HorizontalLayout.h"

#include <vector>

#include "platform/inspect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void HorizontalLayout::Arrange() {
  std::vector<RectTransform*> row;
  const GameObject& self = gameObject();
  for (std::size_t i = 0; i < self.childCount(); ++i) {
    GameObject* c = self.child(i);
    if (!c || !c->activeSelf()) continue;
    if (auto* rt = c->GetComponent<RectTransform>()) row.push_back(rt);
  }
  // An empty row must stop here, because size() - 1 is unsigned and would wrap.
  if (row.empty()) return;
  // Widths 100 and 200 with spacing 40 total 340, so left starts at -170 and the centres land at
  // -120 and 70.
  float width = spacing * static_cast<float>(row.size() - 1);
  for (const RectTransform* rt : row) width += rt->sizeDelta.x;
  float left = -0.5f * width;
  for (RectTransform* rt : row) {
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {left + 0.5f * rt->sizeDelta.x, 0.f};
    left += rt->sizeDelta.x + spacing;
  }
}

void HorizontalLayout::Reflect(Reflector<HorizontalLayout>& r) {
  r.field("spacing", &HorizontalLayout::spacing).op("Arrange", &HorizontalLayout::Arrange);
}

}  // namespace eng

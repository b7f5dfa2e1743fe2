#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"

namespace eng {

namespace {

void Walk(GameObject& go, const Canvas& canvas, const UiPlacement& parent, const UiGroupState& parentGroup,
          int depth, std::vector<UiElement>& out) {
  if (!go.activeInHierarchy() || go.isDestroyQueued()) return;
  if (const Canvas* nested = depth > 0 ? go.GetComponent<Canvas>() : nullptr; nested && !nested->enabled()) return;
  UiPlacement here = parent;
  if (depth == 0) {
    here = RectTransform::PlacementOf(go);
  } else if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
    here = RectTransform::PlaceChild(parent, *rt);
  }
  const UiGroupState group = CanvasGroup::Combine(parentGroup, go);
  out.push_back(UiElement{&go, &canvas, here.ToCanvas(), group, depth});
  for (const auto& child : go.children()) Walk(*child, canvas, here, group, depth + 1, out);
}

}  // namespace

void CollectUiElements(const Engine& engine, std::vector<UiElement>& out) {
  out.clear();
  std::vector<Canvas*> roots = engine.FindObjectsOfType<Canvas>();
  std::erase_if(roots, [](const Canvas* c) { return !c->enabled() || !c->isRootCanvas(); });
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (const Canvas* c : roots) {
    GameObject& go = c->gameObject();
    // Groups above the canvas object (a canvas parented under a plain object) still apply.
    const UiGroupState above = go.parent() ? CanvasGroup::StateOf(*go.parent()) : UiGroupState{};
    Walk(go, *c, UiPlacement{}, above, 0, out);
  }
}

}  // namespace eng

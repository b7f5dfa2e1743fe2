#include "platform/ui/CanvasGroup.h"

#include <typeinfo>

namespace eng {

UiGroupState CanvasGroup::Combine(const UiGroupState& inherited, const GameObject& go) {
  UiGroupState s = inherited;
  for (const auto& c : go.components()) {
    // Asked for every control up its whole branch each frame: an exact type test (nothing derives
    // from CanvasGroup) costs a fraction of a dynamic_cast over components with several bases.
    if (typeid(*c) != typeid(CanvasGroup)) continue;
    const auto* g = static_cast<const CanvasGroup*>(c.get());
    if (g->isDestroyed() || !g->enabled()) continue;
    if (g->ignoreParentGroups) s = UiGroupState{};
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

UiGroupState CanvasGroup::StateOf(const GameObject& go) {
  UiGroupState inherited;
  if (live_.load(std::memory_order_relaxed) == 0) return inherited;
  if (const GameObject* p = go.parent()) inherited = StateOf(*p);
  return Combine(inherited, go);
}

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
  r.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace eng

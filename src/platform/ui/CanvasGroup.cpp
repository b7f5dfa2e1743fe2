#include "platform/ui/CanvasGroup.h"

#include "platform/inspect/Reflect.h"

namespace eng {

UiGroupState CanvasGroup::Combine(const UiGroupState& inherited, const GameObject& go) {
  UiGroupState s = inherited;
  // Asked for every control up its whole branch each frame: an exact type test (nothing derives
  // from CanvasGroup) on the type each component was added as, a pointer compare where typeid's
  // equality compares names.
  const TypeInfo& group = TypeInfo::Of<CanvasGroup>();
  for (const auto& c : go.components()) {
    if (&c->type() != &group) continue;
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

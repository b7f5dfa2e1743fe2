/*
 * Flattens the active canvas trees into one list in drawing order, and prints that list as a text
 * table. CollectUiElements picks and sorts the root canvases, then Walk descends each one, handing
 * placement and group state down from parent to child. WriteUiLayout collects a fresh list and
 * recovers each element's parent from the depths alone.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace eng {

namespace {

void Walk(GameObject& go, const Canvas& canvas, const UiPlacement& parent, const UiGroupState& parentGroup,
          int depth, std::vector<UiElement>& out) {
  // Returning here drops the whole subtree, not just this object.
  if (!go.activeInHierarchy() || go.isDestroyQueued()) return;
  // Only nested canvases are tested; the caller has already filtered the roots. A disabled one
  // hides everything below it.
  if (const Canvas* nested = depth > 0 ? go.GetComponent<Canvas>() : nullptr; nested && !nested->enabled()) return;
  UiPlacement here = parent;
  if (depth == 0) {
    // A root has no parent placement to build on: the one passed in is a default and is replaced
    // here.
    here = RectTransform::PlacementOf(go);
  } else if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
    // An object without a RectTransform keeps its parent's placement, so its children are laid out
    // as if directly under that parent.
    here = RectTransform::PlaceChild(parent, *rt);
  }
  const UiGroupState group = CanvasGroup::Combine(parentGroup, go);
  // Added before its children, so a parent draws behind them and has a lower index, which
  // WriteUiLayout relies on.
  out.push_back(UiElement{&go, &canvas, here.ToCanvas(), group, depth});
  for (const auto& child : go.children()) Walk(*child, canvas, here, group, depth + 1, out);
}

}  // namespace

void CollectUiElements(const Engine& engine, std::vector<UiElement>& out) {
  out.clear();
  std::vector<Canvas*> roots = engine.FindObjectsOfType<Canvas>();
  std::erase_if(roots, [](const Canvas* c) { return !c->enabled() || !c->isRootCanvas(); });
  // Stable, so that canvases with equal sortingOrder keep the order in which they were found.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (const Canvas* c : roots) {
    GameObject& go = c->gameObject();
    // Groups above the canvas object (a canvas parented under a plain object) still apply.
    const UiGroupState above = go.parent() ? CanvasGroup::StateOf(*go.parent()) : UiGroupState{};
    Walk(go, *c, UiPlacement{}, above, 0, out);
  }
}

void WriteUiLayout(const Engine& engine, std::ostream& out) {
  std::vector<UiElement> elements;
  CollectUiElements(engine, elements);
  std::vector<int> parents;         // index of the element open at each depth
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const UiElement& e = elements[i];
    // Cutting the stack to this depth leaves the parent on top. For depths 0, 1, 2, 1 the fourth
    // element cuts [0, 1, 2] to [0], so its parent is element 0. This works because depth grows by
    // at most one per step.
    parents.resize(static_cast<std::size_t>(e.depth));
    const int parent = e.depth == 0 ? -1 : parents.back();
    parents.push_back(static_cast<int>(i));
    const GameObject& go = *e.object;
    // One path is stored per element, in step with the indices, so the parent's path is already
    // there to extend.
    paths.push_back(parent < 0 ? go.name : paths[static_cast<std::size_t>(parent)] + "/" + go.name);
    const bool shown = e.group.alpha > 0.001f;
    std::string flags;
    std::string sprite = "-";
    if (const Image* img = go.GetComponent<Image>(); img && img->enabled()) {
      // A filled image at zero fill covers nothing, so it gets no I, though F and R can still be
      // set.
      if (shown && img->drawColor(e.group.alpha).a > 0.001f && !(img->filled && img->clampedFill() <= 0.f)) flags += 'I';
      if (img->filled) flags += 'F';
      if (img->raycastTarget) flags += 'R';
      if (!img->sprite.empty()) sprite = img->sprite;
    }
    if (const Text* t = go.GetComponent<Text>();
        t && t->enabled() && shown && !t->text.empty() && t->drawColor(e.group.alpha).a > 0.001f) {
      flags += 'T';
    }
    if (const Button* b = go.GetComponent<Button>(); b && b->enabled()) flags += 'B';
    if (flags.empty()) flags = "-";
    out << i << '\t' << parent << '\t' << e.rect.min.x << ' ' << e.rect.min.y << ' ' << e.rect.size.x << ' '
        << e.rect.size.y << '\t' << flags << '\t' << sprite << '\t' << paths.back() << '\n';
  }
}

}  // namespace eng

/*
 * Turns anchors, pivot, offset and size into rectangles in canvas space. PlacementOf climbs to the
 * root canvas first, then applies PlaceChild at each level on the way back, so every element is
 * resolved in its parent's finished frame. ToCanvas converts the last frame into the rectangle
 * that callers see.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

namespace eng {

UiRect UiPlacement::ToCanvas() const {
  const glm::vec2 a = origin + scale * local.min;
  const glm::vec2 b = origin + scale * local.max();
  // A negative scale mirrors the element; the rectangle stays well-formed.
  const glm::vec2 lo = glm::min(a, b);
  return {lo, glm::max(a, b) - lo};
}

glm::vec2 UiPlacement::ToLocal(glm::vec2 canvasPoint) const {
  // A zero scale is replaced by a tiny one to avoid dividing by zero; points off the origin then
  // map very far away.
  const glm::vec2 s{scale.x != 0.f ? scale.x : 1e-6f, scale.y != 0.f ? scale.y : 1e-6f};
  return (canvasPoint - origin) / s;
}

UiPlacement RectTransform::PlaceChild(const UiPlacement& parent, const RectTransform& rt) {
  const UiRect& pr = parent.local;
  // In a parent spanning -200 to 200, anchors 0 and 1 give a0 = -200 and a1 = 200; a sizeDelta of
  // -20 then makes the size 380.
  const glm::vec2 a0 = pr.min + rt.anchorMin * pr.size;
  const glm::vec2 a1 = pr.min + rt.anchorMax * pr.size;
  // A size below zero has no area: it draws nothing and takes no touches.
  const glm::vec2 size = glm::max(a1 - a0 + rt.sizeDelta, glm::vec2(0.f));
  const glm::vec2 pivotInParent = a0 + (a1 - a0) * rt.pivot + rt.anchoredPosition;
  const glm::vec3 s = rt.transform().localScale();
  UiPlacement out;
  // Only the parent's scale moves the pivot point. The element's own scale enters out.scale alone,
  // so scaling an element leaves its pivot where it was.
  out.origin = parent.origin + parent.scale * pivotInParent;
  out.scale = parent.scale * glm::vec2(s.x, s.y);
  // Puts the pivot at local zero: size 100 with pivot 0.25 spans -25 to 75.
  out.local = {-rt.pivot * size, size};
  return out;
}

UiPlacement RectTransform::PlacementOf(const GameObject& go) {
  // The root canvas ends the recursion with a frame of its own size; a canvas that is not root is
  // placed like an ordinary element.
  if (const Canvas* c = go.GetComponent<Canvas>(); c && c->isRootCanvas()) {
    return UiPlacement{{0.f, 0.f}, {1.f, 1.f}, {{0.f, 0.f}, c->size()}};
  }
  UiPlacement parent;
  if (const GameObject* p = go.parent()) {
    parent = PlacementOf(*p);
  } else {
    parent.local = {{0.f, 0.f}, Canvas::kDefaultReferenceResolution};
  }
  const RectTransform* rt = go.GetComponent<RectTransform>();
  // An object without a RectTransform hands its parent's frame on unchanged, so its local scale
  // has no effect on its children.
  return rt ? PlaceChild(parent, *rt) : parent;
}

UiPlacement RectTransform::ComputePlacement() const { return PlacementOf(gameObject()); }
UiRect RectTransform::ComputeRect() const { return ComputePlacement().ToCanvas(); }

void RectTransform::Stretch(float inset) {
  anchorMin = {0.f, 0.f};
  anchorMax = {1.f, 1.f};
  anchoredPosition = {0.f, 0.f};
  // sizeDelta is added to the anchored area, so an inset of 10 becomes -20.
  sizeDelta = {-2.f * inset, -2.f * inset};
}

Canvas* RectTransform::rootCanvas() const { return Canvas::RootOf(gameObject()); }

namespace {
glm::vec3 To3(glm::vec2 v) { return {v.x, v.y, 0.f}; }
}  // namespace

void RectTransform::Reflect(Reflector<RectTransform>& r) {
  // The vec2 values travel as vec3: z reads as 0 and is dropped on writing.
  r.property("anchoredPosition", [](const RectTransform& t) { return To3(t.anchoredPosition); },
             [](RectTransform& t, glm::vec3 v) { t.anchoredPosition = glm::vec2(v); })
      .property("sizeDelta", [](const RectTransform& t) { return To3(t.sizeDelta); },
                [](RectTransform& t, glm::vec3 v) { t.sizeDelta = glm::vec2(v); })
      .property("anchorMin", [](const RectTransform& t) { return To3(t.anchorMin); },
                [](RectTransform& t, glm::vec3 v) { t.anchorMin = glm::vec2(v); })
      .property("anchorMax", [](const RectTransform& t) { return To3(t.anchorMax); },
                [](RectTransform& t, glm::vec3 v) { t.anchorMax = glm::vec2(v); })
      .property("pivot", [](const RectTransform& t) { return To3(t.pivot); },
                [](RectTransform& t, glm::vec3 v) { t.pivot = glm::vec2(v); })
      // Centre of the element in canvas pixels, for expectations on where something ended up.
      .property("rectCenter", [](const RectTransform& t) { return To3(t.ComputeRect().center()); });
}

}  // namespace eng

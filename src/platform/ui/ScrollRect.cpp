/*
 * Scrolls by shifting the content's anchoredPosition; the scroll position is not stored but
 * derived from the view and content rectangles on every call. Drag and wheel input arrive as
 * canvas distances through MoveContent, while the setters take a normalized position, and both end
 * in SetAxis, which does the actual move. Position 0 shows the content's left or bottom end, 1 its
 * right or top end.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace eng {

bool ScrollRect::Rects(UiRect& view, UiRect& contentRect) const {
  const RectTransform* c = content.get();
  if (!c) return false;
  const RectTransform* v = viewport.get();
  // Without a viewport, the object's own rectangle serves as the view.
  if (!v) v = gameObject().GetComponent<RectTransform>();
  if (!v) return false;
  view = v->ComputeRect();
  contentRect = c->ComputeRect();
  return true;
}

float ScrollRect::AxisPosition(int axis) const {
  UiRect view, c;
  if (!Rects(view, c)) return 0.f;
  // Content 500 long in a view of 200 hides 300; with the view starting at 100 and the content at
  // -50, the position is 150 / 300 = 0.5. Content that fits reports 0.
  const float hidden = c.size[axis] - view.size[axis];
  if (hidden <= 0.f) return 0.f;
  return std::clamp((view.min[axis] - c.min[axis]) / hidden, 0.f, 1.f);
}

glm::vec2 ScrollRect::normalizedPosition() const { return {AxisPosition(0), AxisPosition(1)}; }

// Moves one axis without telling listeners; callers take the position beforehand and call Notify
// once after the last axis.
void ScrollRect::SetAxis(int axis, float n) {
  RectTransform* c = content.get();
  UiRect view, cr;
  if (!c || !Rects(view, cr)) {
    log::Error("ScrollRect '" + name() + "': no content (or no viewport rectangle) to scroll");
    return;
  }
  const float hidden = cr.size[axis] - view.size[axis];
  if (hidden <= 0.f) return;
  // Inverts AxisPosition: with 300 hidden and the view starting at 100, n = 1 puts the content's
  // start at -200.
  const float target = view.min[axis] - std::clamp(n, 0.f, 1.f) * hidden;
  glm::vec2 delta{0.f};
  delta[axis] = target - cr.min[axis];
  // Canvas pixels to the content's anchored units: undo the scale of the content's parents.
  const UiPlacement p = c->ComputePlacement();
  const glm::vec3 own = c->transform().localScale();
  // The placement's scale includes the content's own scale, which does not affect its
  // anchoredPosition, so it is divided out. A total of 1 with an own scale of 2 leaves 0.5, and a
  // canvas shift of 10 becomes 20 units.
  const float parentScale = p.scale[axis] / (own[axis] != 0.f ? own[axis] : 1.f);
  if (parentScale == 0.f) return;
  c->anchoredPosition[axis] += delta[axis] / parentScale;
}

void ScrollRect::Notify(glm::vec2 before) {
  const glm::vec2 now = normalizedPosition();
  // Pushing against an end leaves the clamped position as it was, so listeners hear nothing.
  if (now != before) onValueChanged.Invoke(now);
}

void ScrollRect::SetNormalizedPosition(glm::vec2 n) {
  const glm::vec2 before = normalizedPosition();
  SetAxis(0, n.x);
  SetAxis(1, n.y);
  Notify(before);
}

void ScrollRect::SetHorizontalNormalizedPosition(float n) {
  const glm::vec2 before = normalizedPosition();
  SetAxis(0, n);
  Notify(before);
}

void ScrollRect::SetVerticalNormalizedPosition(float n) {
  const glm::vec2 before = normalizedPosition();
  SetAxis(1, n);
  Notify(before);
}

void ScrollRect::MoveContent(glm::vec2 canvasDelta) {
  UiRect view, cr;
  if (!Rects(view, cr)) return;
  const glm::vec2 before = normalizedPosition();
  for (int axis = 0; axis < 2; ++axis) {
    // The axis switches limit drag and wheel input only; the setters ignore them.
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float hidden = cr.size[axis] - view.size[axis];
    if (hidden <= 0.f) continue;
    // Moving the content by +d moves the view toward its start by d / hidden.
    SetAxis(axis, before[axis] - canvasDelta[axis] / hidden);
  }
  Notify(before);
}

// Whether the component is enabled is checked once, here; a drag that starts while it is disabled
// is ignored to its end.
void ScrollRect::OnBeginDrag(const PointerEventData&) { dragging_ = isActiveAndEnabled(); }

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  MoveContent(e.delta);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
  // A wheel step away from the user shows what lies above (or, for a sideways list, to the left).
  const float d = e.scrollDelta * scrollSensitivity;
  // With both axes on, the wheel scrolls vertically. A negative y moves the content down, which
  // raises the vertical position toward 1.
  MoveContent(vertical ? glm::vec2(0.f, -d) : glm::vec2(d, 0.f));
}

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
  // The positions are exposed as properties so that writes go through the setters and notify
  // listeners.
  r.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .property("horizontalNormalizedPosition", [](const ScrollRect& s) { return s.horizontalNormalizedPosition(); },
                [](ScrollRect& s, float n) { s.SetHorizontalNormalizedPosition(n); })
      .property("verticalNormalizedPosition", [](const ScrollRect& s) { return s.verticalNormalizedPosition(); },
                [](ScrollRect& s, float n) { s.SetVerticalNormalizedPosition(n); });
}

}  // namespace eng

#pragma once
// A scrolling list: the content moves inside the viewport when dragged or scrolled, and never past
// its edges. Normalized positions: horizontal 0 shows the content's left edge, 1 its right edge;
// vertical 0 shows its bottom, 1 its top. Content no larger than the viewport does not scroll.
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace eng {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's own rectangle
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40.f;  // canvas pixels per wheel step
  UiEvent<glm::vec2> onValueChanged;

  glm::vec2 normalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 n);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float n);
  void SetVerticalNormalizedPosition(float n);
  bool isDragging() const { return dragging_; }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void OnDisable() override { dragging_ = false; }

  static void Reflect(Reflector<ScrollRect>& r);

 private:
  bool Rects(UiRect& view, UiRect& contentRect) const;
  float AxisPosition(int axis) const;
  void SetAxis(int axis, float n);
  void MoveContent(glm::vec2 canvasDelta);  // on the enabled axes, kept inside the edges
  void Notify(glm::vec2 before);
  bool dragging_ = false;
};

}  // namespace eng

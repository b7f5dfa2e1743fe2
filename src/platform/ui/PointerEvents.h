#pragma once
// Pointer events delivered by the EventSystem. A component receives an event by implementing one of
// these interfaces; the event goes to the object under the pointer, or to its nearest parent that has
// an enabled component implementing it (every such component on that object hears it).
#include <glm/glm.hpp>

namespace eng {

class GameObject;

// Touches are pointers 0, 1, 2...; the desktop mouse is kMousePointerId.
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
  int pointerId = 0;
  // Canvas pixels (origin bottom-left, y up) of the canvas that holds the receiving object.
  glm::vec2 position{0.f};
  glm::vec2 delta{0.f};  // since this pointer's previous event
  glm::vec2 pressPosition{0.f};
  glm::vec2 screenPosition{0.f};  // window pixels, origin top-left
  GameObject* hitObject = nullptr;  // what the pointer is over now (may be null)
  bool dragging = false;
  float scrollDelta = 0.f;  // wheel steps, positive away from the user (scroll events only)
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// Only when the pointer goes up over the same click receiver that took the press.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
// Drags start once a pressed pointer moves past the EventSystem's threshold. A drag taken by another
// receiver than the pressed one cancels the press (lifting a finger after scrolling a list is no click).
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace eng

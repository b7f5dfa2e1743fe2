#pragma once
// Placement of a UI element inside its parent's rectangle.
//
// Canvas space: reference pixels of the root canvas, origin at the BOTTOM-LEFT corner, y up (the same
// sense as anchors: anchor (0,0) is the bottom-left of the parent, (1,1) its top-right). The window
// flips to its top-left pixels with CanvasScreenMapping (Canvas.h).
//
// An element's rectangle: the anchors pick a point (min == max) or a stretched area of the parent's
// rectangle; sizeDelta adds to the anchored area's size; the pivot is the element's own fixed point
// (0..1 of its rectangle) and anchoredPosition moves it away from the pivot-weighted anchor point. The
// GameObject's Transform local scale (x, y) scales the element and its children about the pivot;
// Transform position and rotation play no part in UI layout.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

class Canvas;

struct UiRect {
  glm::vec2 min{0.f};
  glm::vec2 size{0.f};
  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool Contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

// An element's local frame in canvas space: local point p maps to origin + scale * p. The local
// rectangle has the pivot at (0,0).
struct UiPlacement {
  glm::vec2 origin{0.f};
  glm::vec2 scale{1.f};
  UiRect local;
  UiRect ToCanvas() const;
  glm::vec2 ToLocal(glm::vec2 canvasPoint) const;
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.f, 0.f};
  glm::vec2 sizeDelta{100.f, 100.f};

  // The rectangle in canvas space, scale included. Walks up to the root canvas: O(depth), nothing is
  // cached, so it is always current. An element outside any canvas is placed in a default canvas of
  // 1920x1080.
  UiRect ComputeRect() const;
  UiPlacement ComputePlacement() const;
  // Own size in local units (before any scale).
  glm::vec2 size() const { return ComputePlacement().local.size; }

  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent, less `inset` on every side.
  void Stretch(float inset = 0.f);

  // The canvas at the root of this element's tree, or null.
  Canvas* rootCanvas() const;

  // Layout rules, shared with the tree walk that the window and the EventSystem use.
  static UiPlacement PlacementOf(const GameObject& go);
  static UiPlacement PlaceChild(const UiPlacement& parent, const RectTransform& child);

  static void Reflect(Reflector<RectTransform>& r);
};

}  // namespace eng

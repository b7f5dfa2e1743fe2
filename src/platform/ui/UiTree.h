#pragma once
// The active UI of an engine as a flat list in drawing order (back to front): root canvases by
// sorting order (ties in creation order), each tree depth first with children in sibling order, so
// later siblings draw over earlier ones. Touches test the same list from the back, which keeps what
// is seen on top and what takes a touch first the same thing.
#include <iosfwd>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace eng {

class Canvas;
class Engine;

struct UiElement {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;  // the root canvas of its tree
  UiRect rect;                     // canvas pixels
  UiGroupState group;              // combined CanvasGroup state (alpha, interactable, blocksRaycasts)
  int depth = 0;                   // 0 for the canvas object
};

// Fills `out` (cleared first) with every active object under an active, enabled root canvas.
void CollectUiElements(const Engine& engine, std::vector<UiElement>& out);

// The laid-out UI as text, one element a line in drawing order, for checking a screen's layout
// from outside (tools and window tests):
//   index <TAB> parent index (-1 for a canvas) <TAB> x y w h (canvas pixels, origin bottom-left)
//   <TAB> flags <TAB> sprite ("-" for none) <TAB> path of object names from the canvas, '/'-joined
// Flags: I an image that shows, F a filled image (a bar or dial), R an image that takes touches,
// T a text that shows, B a button, or "-" for none. Elements faded out by their groups show nothing.
void WriteUiLayout(const Engine& engine, std::ostream& out);

}  // namespace eng

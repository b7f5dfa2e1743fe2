#pragma once
// The root of a UI tree, and the scaling of its reference canvas to a window.
//
// Scaling works like a phone "scale with screen size" canvas: the scale factor blends the width ratio
// and the height ratio (logarithmically, by matchWidthOrHeight: 0 width, 1 height, 0.5 both), and the
// canvas takes the window's aspect: its layout size is window / scale. Elements anchored to a corner
// therefore stay in that corner on any phone. Headless, the screen is 1920x1080 and a default canvas
// is exactly its reference resolution.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace eng {

enum class CanvasRenderMode : std::uint8_t { ScreenSpaceOverlay };

// Canvas pixels (origin bottom-left, y up) to window pixels (origin top-left, y down) and back.
struct CanvasScreenMapping {
  float scale = 1.f;                  // window pixels per canvas pixel
  glm::vec2 canvasSize{1920.f, 1080.f};  // the canvas's layout size in canvas pixels
  glm::vec2 screenSize{1920.f, 1080.f};
  glm::vec2 ToScreen(glm::vec2 canvasPoint) const {
    return {canvasPoint.x * scale, screenSize.y - canvasPoint.y * scale};
  }
  glm::vec2 ToCanvas(glm::vec2 screenPoint) const {
    return {screenPoint.x / scale, (screenSize.y - screenPoint.y) / scale};
  }
  // The rectangle in window pixels; its min is the top-left corner.
  UiRect ToScreen(const UiRect& r) const {
    return {{r.min.x * scale, screenSize.y - r.max().y * scale}, r.size * scale};
  }
};

class Canvas : public Component {
 public:
  static constexpr glm::vec2 kDefaultReferenceResolution{1920.f, 1080.f};

  glm::vec2 referenceResolution = kDefaultReferenceResolution;
  float matchWidthOrHeight = 0.5f;
  // Higher orders draw on top and take touches first; equal orders keep creation order.
  int sortingOrder = 0;
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;

  // The window size this canvas lays out for: the engine's EventSystem screen size, or the
  // reference resolution when there is none.
  glm::vec2 screenSize() const;
  // Layout size in canvas pixels for that screen.
  glm::vec2 size() const;
  CanvasScreenMapping mapping() const;

  // A canvas below another canvas is laid out and drawn as an ordinary element of the outer tree.
  bool isRootCanvas() const;
  static Canvas* RootOf(const GameObject& go);

  static void Reflect(Reflector<Canvas>& r);
};

// The mapping of `canvas` onto a window of `windowSize` pixels. A window size or reference resolution
// that is not positive is logged and mapped as if the window were the reference resolution.
CanvasScreenMapping CanvasToScreen(const Canvas& canvas, glm::vec2 windowSize);
CanvasScreenMapping CanvasToScreen(glm::vec2 referenceResolution, float matchWidthOrHeight, glm::vec2 windowSize);

// A root canvas object with a stretched RectTransform, for scene builders.
GameObject& CreateCanvas(Engine& engine, std::string name = "Canvas", int sortingOrder = 0);

}  // namespace eng

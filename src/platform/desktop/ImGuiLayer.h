#pragma once
// Dear ImGui set up for drawing the game's UI: its context, the DejaVu fonts and the game's own OpenGL
// 3.3 drawing of ImGui's draw lists (UiRenderer). ImGui's own input handling is not used: pointer events go to the UI's
// EventSystem (PointerRouter).
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "platform/desktop/UiPainter.h"

namespace eng {

class Engine;
class UiRenderer;

class ImGuiLayer {
 public:
  // Needs a current OpenGL context; null (logged) when the back end does not start.
  static std::unique_ptr<ImGuiLayer> Create();
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Draws the UI of `engine` over what is in the framebuffer. `overlay` may add ImGui drawing of its
  // own (the stats line).
  UiPaintStats Draw(const Engine& engine, glm::vec2 windowSize, glm::vec2 framebufferScale, float deltaTime,
                    const std::function<void()>& overlay = {});
  const UiFonts& fonts() const { return fonts_; }
  // Off: the UI is drawn straight onto the window every frame instead of through its cached layer.
  void SetLayerCache(bool on);

 private:
  ImGuiLayer() = default;
  UiFonts fonts_;
  std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace eng

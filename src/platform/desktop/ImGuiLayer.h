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

// The UI's fonts laid out in their atlas. CPU work only, so it can be built on another thread while
// the window opens.
struct UiFontAtlas {
  std::unique_ptr<ImFontAtlas> atlas;
  UiFonts fonts;
  static UiFontAtlas Build();
  UiFontAtlas();
  ~UiFontAtlas();
  UiFontAtlas(UiFontAtlas&&) noexcept;
  UiFontAtlas& operator=(UiFontAtlas&&) noexcept;
};

class ImGuiLayer {
 public:
  // Needs a current OpenGL context; null (logged) when the back end does not start. An empty `fonts`
  // is built here.
  static std::unique_ptr<ImGuiLayer> Create(UiFontAtlas fonts);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Works out the shapes of the UI of `engine` (no OpenGL: any thread, while nothing else uses ImGui).
  // `overlay` may add ImGui drawing of its own (the stats line).
  UiPaintStats Build(const Engine& engine, glm::vec2 windowSize, glm::vec2 framebufferScale, float deltaTime,
                     const std::function<void()>& overlay = {});
  // Draws the shapes of the last Build() over what is in the framebuffer, on the context's thread,
  // and adds the draw calls and triangles it took to `stats`.
  void Submit(UiPaintStats& stats);
  const UiFonts& fonts() const { return fonts_; }
  // Off: the UI is drawn straight onto the window every frame instead of through its cached layer.
  void SetLayerCache(bool on);

 private:
  ImGuiLayer() = default;
  std::unique_ptr<ImFontAtlas> atlas_;  // shared with ImGui's context, which outlives no layer
  UiFonts fonts_;
  std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace eng

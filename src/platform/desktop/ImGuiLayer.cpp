/*
 * Sets up Dear ImGui around a prepared font atlas and turns the game's UI into pixels in two
 * steps. Build() runs one ImGui frame and leaves its shapes in ImGui's draw data; Submit() hands
 * those to the renderer. Both work on ImGui's current context, so a Submit() must finish before
 * the next Build() starts a new frame.
 */
#include "platform/desktop/ImGuiLayer.h"

#include <imgui.h>

#include "platform/desktop/UiRenderer.h"
#include "platform/log/Log.h"

namespace eng {

// Defined where imgui.h makes ImFontAtlas a complete type, which unique_ptr needs to delete the
// atlas.
UiFontAtlas::UiFontAtlas() = default;
UiFontAtlas::~UiFontAtlas() = default;
UiFontAtlas::UiFontAtlas(UiFontAtlas&&) noexcept = default;
UiFontAtlas& UiFontAtlas::operator=(UiFontAtlas&&) noexcept = default;

UiFontAtlas UiFontAtlas::Build() {
  UiFontAtlas f;
  f.atlas = std::make_unique<ImFontAtlas>();
  f.fonts = LoadUiFonts(*f.atlas);
  f.atlas->Build();
  return f;
}

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(UiFontAtlas fonts) {
  IMGUI_CHECKVERSION();
  if (!fonts.atlas) fonts = UiFontAtlas::Build();
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  layer->atlas_ = std::move(fonts.atlas);
  layer->fonts_ = fonts.fonts;
  // A context given an atlas uses it without owning it, so atlas_ must outlive the context.
  ImGui::CreateContext(layer->atlas_.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  ImGuiStyle& style = ImGui::GetStyle();
  style.AntiAliasedFill = true;
  style.AntiAliasedLines = true;
  // Rounded corners no finer than the eye can see at the game's sizes (the default error is 0.3 px):
  // software rasterisers pay for every triangle.
  style.CircleTessellationMaxError = 0.75f;
  layer->renderer_ = UiRenderer::Create();
  if (!layer->renderer_) {
    log::Error("UI: the UI cannot be drawn on this OpenGL; the game runs without it");
    // Leaves no current context, so the destructor of `layer`, which runs on return, skips its own
    // DestroyContext().
    ImGui::DestroyContext();
    return nullptr;
  }
  return layer;
}

void ImGuiLayer::SetLayerCache(bool on) { renderer_->SetLayerCache(on); }

// The body runs before the members go, so the context is destroyed while atlas_ still exists.
ImGuiLayer::~ImGuiLayer() {
  renderer_.reset();
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

UiPaintStats ImGuiLayer::Build(const Engine& engine, glm::vec2 windowSize, glm::vec2 framebufferScale,
                               float deltaTime, const std::function<void()>& overlay) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(windowSize.x, windowSize.y);
  io.DisplayFramebufferScale = ImVec2(framebufferScale.x, framebufferScale.y);
  // ImGui asserts that time moves forward, so a zero or negative step counts as 1/60 s.
  io.DeltaTime = deltaTime > 0.f ? deltaTime : 1.f / 60.f;
  ImGui::NewFrame();
  UiPaintStats stats = PaintUi(engine, *ImGui::GetBackgroundDrawList(), fonts_, windowSize);
  if (overlay) overlay();
  ImGui::Render();
  return stats;
}

void ImGuiLayer::Submit(UiPaintStats& stats) {
  renderer_->Render(*ImGui::GetDrawData());
  stats.drawCalls = renderer_->stats().drawCalls;
  stats.triangles = renderer_->stats().triangles;
  stats.layerRedrawn = renderer_->stats().layerRedrawn;
}

}  // namespace eng

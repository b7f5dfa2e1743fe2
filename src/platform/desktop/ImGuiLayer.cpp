#include "platform/desktop/ImGuiLayer.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/log/Log.h"

namespace eng {

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create() {
  IMGUI_CHECKVERSION();
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  layer->fonts_ = LoadUiFonts(*io.Fonts);
  ImGui::GetStyle().AntiAliasedFill = true;
  ImGui::GetStyle().AntiAliasedLines = true;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    log::Error("UI: the ImGui OpenGL 3 back end does not start; the UI is not drawn");
    ImGui::DestroyContext();
    return nullptr;
  }
  layer->backend_ = true;
  return layer;
}

ImGuiLayer::~ImGuiLayer() {
  if (backend_) ImGui_ImplOpenGL3_Shutdown();
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

UiPaintStats ImGuiLayer::Draw(const Engine& engine, glm::vec2 windowSize, glm::vec2 framebufferScale, float deltaTime,
                              const std::function<void()>& overlay) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(windowSize.x, windowSize.y);
  io.DisplayFramebufferScale = ImVec2(framebufferScale.x, framebufferScale.y);
  io.DeltaTime = deltaTime > 0.f ? deltaTime : 1.f / 60.f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  const UiPaintStats stats = PaintUi(engine, *ImGui::GetBackgroundDrawList(), fonts_, windowSize);
  if (overlay) overlay();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  return stats;
}

}  // namespace eng

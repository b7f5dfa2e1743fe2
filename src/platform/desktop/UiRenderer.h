#pragma once
// Draws Dear ImGui's draw lists with OpenGL 3.3, one draw per draw command. The font atlas is a
// one-channel coverage texture; shapes sample its white pixel.
#include <cstdint>
#include <memory>
#include <vector>

struct ImDrawData;

namespace eng {

struct UiRenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

class UiRenderer {
 public:
  // Builds the program and uploads the font atlas of the current ImGui context. Null (logged) when
  // the context cannot build them.
  static std::unique_ptr<UiRenderer> Create();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws over the bound framebuffer; leaves blending and the scissor test off afterwards.
  void Render(const ImDrawData& data);
  const UiRenderStats& stats() const { return stats_; }

 private:
  UiRenderer() = default;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  int projection_ = -1, sampler_ = -1;
  UiRenderStats stats_;
};

}  // namespace eng

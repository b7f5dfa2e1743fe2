#pragma once
// Draws Dear ImGui's draw lists with OpenGL 3.3. Most of the game's UI is flat shapes that ImGui maps
// onto one white pixel of the font atlas; a software rasteriser pays dearly for every texture fetch,
// so runs of such triangles are drawn with a program that reads no texture, and only text samples the
// atlas (a one-channel coverage texture).
#include <cstdint>
#include <memory>
#include <vector>

struct ImDrawData;

namespace eng {

struct UiRenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int texturedTriangles = 0;
};

class UiRenderer {
 public:
  // Builds the programs and uploads the font atlas of the current ImGui context. Null (logged) when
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
  unsigned solidProgram_ = 0, textProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  int solidProjection_ = -1, textProjection_ = -1, textSampler_ = -1;
  float whiteU_ = 0.f, whiteV_ = 0.f;
  std::vector<std::uint8_t> solidVertex_;  // per vertex of the list being drawn: maps to the white pixel
  UiRenderStats stats_;
};

}  // namespace eng

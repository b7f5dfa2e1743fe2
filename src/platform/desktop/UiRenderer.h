#pragma once
// Draws Dear ImGui's draw lists with OpenGL 3.3, one draw per draw command. The
// font atlas is a one-channel coverage texture; shapes sample its white pixel.
//
// Most frames the UI looks exactly as it did the frame before, while the world
// behind it is drawn anew. A software rasteriser sets up every triangle on the
// one thread that submits them, so the UI is drawn into a layer of its own
// (premultiplied colour and coverage) only when its draw data changes, and
// every frame that layer is laid over the world, only where the UI has
// anything: a few rectangles instead of the UI's triangles. Laying the
// premultiplied layer over the world gives the same picture as drawing straight
// onto it, to the rounding of 8-bit colour.
#include <cstdint>
#include <memory>
#include <vector>

struct ImDrawData;

namespace eng {

struct UiRenderStats {
  int drawCalls = 0;  // this frame's, laying the layer over the world included
  int triangles = 0;
  bool layerRedrawn = false;  // the UI's draw data changed, so its layer was drawn again
};

// A rectangle of framebuffer pixels, y down as in ImGui's coordinates; x1 and
// y1 are past the end.
struct UiPixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const UiPixelRect &) const = default;
};

// Where the draw data can leave pixels: the cells of `cell` pixels that a
// triangle's bounding box (cut to its clip rectangle) reaches, merged into few
// disjoint rectangles within the framebuffer.
std::vector<UiPixelRect> UiCoverage(const ImDrawData &data, int cell);
// Changes whenever what is drawn changes: vertices, indices, textures, and clip
// rectangles as far as they change the whole pixels of the scissor box.
std::uint64_t UiFingerprint(const ImDrawData &data);

class UiRenderer {
 public:
  // Builds the program and uploads the font atlas of the current ImGui context.
  // Null (logged) when the context cannot build them.
  static std::unique_ptr<UiRenderer> Create();
  ~UiRenderer();
  UiRenderer(const UiRenderer &) = delete;
  UiRenderer &operator=(const UiRenderer &) = delete;

  // Draws over the bound framebuffer; leaves blending and the scissor test off
  // afterwards.
  void Render(const ImDrawData &data);
  const UiRenderStats &stats() const { return stats_; }
  // Off: every frame draws the draw lists straight onto the framebuffer (for
  // comparing and measuring).
  void SetLayerCache(bool on);

 private:
  UiRenderer() = default;
  void DrawLists(const ImDrawData &data, int fbW, int fbH);
  bool PrepareLayer(int fbW, int fbH);
  void Composite(int fbW, int fbH);

  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  int projection_ = -1, sampler_ = -1;

  // The cached layer.
  bool cacheOn_ = true;
  bool layerBroken_ = false;  // its framebuffer could not be made: the UI is drawn straight on
  // The UI is drawn into layerBuffer_ (through layerFbo_) and copied into layerTexture_, which is
  // only ever sampled: a software rasteriser finishes all the frame's pending drawing before it lets
  // a shader read a texture that has been drawn into.
  unsigned layerFbo_ = 0, layerBuffer_ = 0, layerTexture_ = 0;
  unsigned compositeProgram_ = 0, compositeVao_ = 0, compositeVbo_ = 0;
  int layerW_ = 0, layerH_ = 0;
  bool layerValid_ = false;
  std::uint64_t layerPrint_ = 0;
  int compositeVertices_ = 0;

  UiRenderStats stats_;
};

}  // namespace eng

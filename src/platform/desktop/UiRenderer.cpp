/*
 * Turns ImGui draw data into pixels with OpenGL, redrawing the UI's triangles only when they
 * differ from the last drawn ones. Render is the entry point: it hashes the draw data with
 * UiFingerprint and, on a new hash, runs DrawLists into an offscreen buffer, copies that into a
 * texture and asks UiCoverage which parts of the screen need it. Composite then lays those parts
 * over the framebuffer that was bound on entry. If the cache is off or PrepareLayer fails,
 * DrawLists draws straight onto that framebuffer instead. All of it, the destructor included,
 * needs the OpenGL context current on the calling thread.
 */
#include "platform/desktop/UiRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/log/Log.h"
#include "platform/render/ShaderProgram.h"

namespace eng {

namespace {

// The attribute locations 0, 1 and 2 are fixed here and must match the glVertexAttribPointer calls
// in Create.
const char *kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
  vColor = aColor;
  vUv = aUv;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// The atlas holds coverage only: glyphs are white, tinted by the vertex colour;
// shapes sample its white pixel.
const char *kFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// The cached layer laid over the world: its pixels are premultiplied, and each
// lands on its own.
const char *kCompositeVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";

// texelFetch reads the layer at the pixel's own coordinates, unfiltered. This lines up only while
// the layer has the framebuffer's size and the viewport starts at 0, 0.
const char *kCompositeFragment = R"(#version 330 core
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

// ImDrawIdx can be configured as 16 or 32 bits wide, so the type handed to the draw call follows
// its size.
constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
// Side of the squares the layer's coverage is counted in: smaller ones lay
// fewer empty pixels over the world but need more rectangles. On the driving
// HUD, 32 px squares lay 39% of the screen over the world in 15 rectangles,
// 8 px ones 24% in 43.
constexpr int kCoverageCell = 8;

// Fractions of a pixel are cut off. Scissor boxes, coverage and layer size must all start from
// these same values, or they would disagree by a pixel at the edges.
int FramebufferWidth(const ImDrawData &data) { return static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x); }
int FramebufferHeight(const ImDrawData &data) { return static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y); }

// The scissor box a command is drawn with, in OpenGL's framebuffer pixels (y
// up); empty when w or h is 0. Clip rectangles that differ by less than a pixel
// (a gauge's fill creeping along) give one box.
struct Scissor {
  int x = 0, y = 0, w = 0, h = 0;
};
// Shared by DrawLists and UiFingerprint, so the hash sees exactly the box that a draw would use.
Scissor ScissorOf(const ImDrawCmd &cmd, const ImDrawData &data, int fbH) {
  const float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * data.FramebufferScale.x;
  const float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * data.FramebufferScale.y;
  const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * data.FramebufferScale.x;
  const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * data.FramebufferScale.y;
  // Written as a negated test so that a NaN edge also ends up as an empty box.
  if (!(x1 > x0 && y1 > y0)) return {};
  // ImGui measures y from the top and OpenGL from the bottom, so the box starts at its lower edge.
  // With a 720 pixel high framebuffer at scale 1, a clip rectangle from (10, 20) to (110, 60)
  // gives x 10, y 720 - 60 = 660, w 100, h 40.
  return {static_cast<int>(x0), static_cast<int>(static_cast<float>(fbH) - y1), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

// Running 64-bit hash whose result depends on the order of the values fed in. It serves to notice
// change between frames within one run, not to be stored.
struct Hasher {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  void Word(std::uint64_t w) {
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  // Takes eight bytes at a time, since vertex buffers are large; memcpy avoids any demand on the
  // alignment of the data.
  void Bytes(const void *data, std::size_t n) {
    const auto *p = static_cast<const unsigned char *>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      Word(w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    // At most seven bytes remain, so the length's low byte can be mixed into the top of the word.
    // For 12 bytes that is one full word, then four bytes of tail with 12 in the top byte.
    Word(tail ^ (static_cast<std::uint64_t>(n) << 56));
  }
  template <class T>
  void Value(const T &v) {
    Bytes(&v, sizeof v);
  }
};

}  // namespace

// Walks everything that DrawLists reads, in the same order. Anything new that affects the drawing
// has to be added here too, or Render would go on showing the old layer.
std::uint64_t UiFingerprint(const ImDrawData &data) {
  Hasher h;
  h.Value(data.DisplayPos);
  h.Value(data.DisplaySize);
  h.Value(data.FramebufferScale);
  h.Value(data.CmdListsCount);
  const int fbH = FramebufferHeight(data);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList &list = *data.CmdLists[n];
    // The sizes go in ahead of the contents, so that moving data from one buffer or list to the
    // next changes the hash.
    h.Value(list.VtxBuffer.Size);
    h.Bytes(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    h.Value(list.IdxBuffer.Size);
    h.Bytes(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
      const ImDrawCmd &cmd = list.CmdBuffer.Data[c];
      const Scissor box = ScissorOf(cmd, data, fbH);
      h.Value(box.x);
      h.Value(box.y);
      h.Value(box.w);
      h.Value(box.h);
      // Only the texture's id is hashed, not its pixels: new contents under the same id do not
      // cause a redraw.
      h.Value(cmd.TextureId);
      h.Value(cmd.VtxOffset);
      h.Value(cmd.IdxOffset);
      h.Value(cmd.ElemCount);
      h.Value(cmd.UserCallback);
    }
  }
  return h.h;
}

// Works in two passes: mark each grid cell that a clipped triangle's bounding box reaches, then
// merge the marked cells into rectangles. It may cover too much, which costs only some blending of
// empty pixels, but must not cover too little, or parts of the UI would be missing on screen.
std::vector<UiPixelRect> UiCoverage(const ImDrawData &data, int cell) {
  const int fbW = FramebufferWidth(data), fbH = FramebufferHeight(data);
  std::vector<UiPixelRect> rects;
  if (fbW <= 0 || fbH <= 0 || cell <= 0) return rects;
  // Rounded up so that a partial cell at the right or bottom edge counts: 724 pixels in cells of 8
  // give 91 rows, the last one 4 pixels high.
  const int cols = (fbW + cell - 1) / cell, rows = (fbH + cell - 1) / cell;
  std::vector<std::uint8_t> hit(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
  const ImVec2 sc = data.FramebufferScale, at = data.DisplayPos;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList &list = *data.CmdLists[n];
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
      const ImDrawCmd &cmd = list.CmdBuffer.Data[c];
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float cx0 = (cmd.ClipRect.x - at.x) * sc.x, cy0 = (cmd.ClipRect.y - at.y) * sc.y;
      const float cx1 = (cmd.ClipRect.z - at.x) * sc.x, cy1 = (cmd.ClipRect.w - at.y) * sc.y;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        // The box starts inside out, from the clip rectangle's opposite edges, so a triangle
        // wholly outside the clip collapses to zero width or height and is dropped below.
        float x0 = cx1, y0 = cy1, x1 = cx0, y1 = cy0;
        for (unsigned k = 0; k < 3; ++k) {
          // Index values are relative to the command's VtxOffset, just as the base vertex is
          // applied in DrawLists.
          const ImVec2 p = list.VtxBuffer.Data[cmd.VtxOffset + list.IdxBuffer.Data[cmd.IdxOffset + i + k]].pos;
          const float px = (p.x - at.x) * sc.x, py = (p.y - at.y) * sc.y;
          x0 = std::min(x0, px);
          y0 = std::min(y0, py);
          x1 = std::max(x1, px);
          y1 = std::max(y1, py);
        }
        x0 = std::max(x0, cx0);
        y0 = std::max(y0, cy0);
        x1 = std::min(x1, cx1);
        y1 = std::min(y1, cy1);
        if (!(x1 > x0 && y1 > y0)) continue;  // nothing left inside the clip rectangle (or NaN)
        // A pixel is covered when its centre is inside; one cell of slack
        // either way is plenty.
        const int gx0 = std::clamp(static_cast<int>(std::floor(x0)) / cell, 0, cols - 1);
        const int gy0 = std::clamp(static_cast<int>(std::floor(y0)) / cell, 0, rows - 1);
        const int gx1 = std::clamp(static_cast<int>(std::ceil(x1)) / cell, 0, cols - 1);
        const int gy1 = std::clamp(static_cast<int>(std::ceil(y1)) / cell, 0, rows - 1);
        for (int gy = gy0; gy <= gy1; ++gy) {
          std::fill_n(hit.begin() + gy * cols + gx0, gx1 - gx0 + 1, std::uint8_t{1});
        }
      }
    }
  }
  // Runs of covered cells in each row; a run that continues the same run of the
  // row above grows that rectangle downwards.
  struct Open {
    // Columns a up to but not including b, in an unbroken block of rows that began at row top.
    int a, b, top;
  };
  std::vector<Open> open, next;
  auto close = [&](const Open &o, int bottomRow) {
    // The last column and row may stick out past the framebuffer, so their far edges are cut to
    // it.
    rects.push_back({o.a * cell, o.top * cell, std::min(o.b * cell, fbW), std::min(bottomRow * cell, fbH)});
  };
  // Runs one row past the end: that row has no runs, so every rectangle still open is closed
  // there. Cells 2 to 4 covered in rows 1 and 2 become a = 2, b = 5, top = 1 and close at row 3,
  // giving x 16 to 40 and y 8 to 24 with cells of 8.
  for (int gy = 0; gy <= rows; ++gy) {
    next.clear();
    int gx = 0;
    while (gy < rows && gx < cols) {
      if (!hit[gy * cols + gx]) {
        ++gx;
        continue;
      }
      const int a = gx;
      while (gx < cols && hit[gy * cols + gx]) ++gx;
      next.push_back({a, gx, gy});
    }
    // Both lists are ordered by their left edge, so j only ever moves forward through the new
    // row's runs.
    std::size_t j = 0;
    for (const Open &o : open) {
      while (j < next.size() && next[j].a < o.a) ++j;
      // Both ends must match. A run that got wider or narrower closes the old rectangle and starts
      // a new one, which keeps the rectangles disjoint; overlapping ones would blend the layer
      // twice.
      if (j < next.size() && next[j].a == o.a && next[j].b == o.b) {
        next[j].top = o.top;
      } else {
        close(o, gy);
      }
    }
    open.swap(next);
  }
  return rects;
}

// Needs a current ImGui context whose fonts are already added, since the atlas is uploaded here
// once. On an early return the unique_ptr runs the destructor, which frees whatever was made so
// far.
std::unique_ptr<UiRenderer> UiRenderer::Create() {
  std::unique_ptr<UiRenderer> r(new UiRenderer());
  r->program_ = BuildShaderProgram(kVertex, kFragment, "UI", "UI drawing");
  if (!r->program_) return nullptr;
  r->projection_ = glGetUniformLocation(r->program_, "uProjection");
  r->sampler_ = glGetUniformLocation(r->program_, "uAtlas");

  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glGenBuffers(1, &r->ibo_);
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
  // The index buffer binding is stored in the vertex array object, so DrawLists only has to bind
  // vao_ to get it back.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ibo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void *>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void *>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the four colour bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void *>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiIO &io = ImGui::GetIO();
  unsigned char *pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &r->fontTexture_);
  glBindTexture(GL_TEXTURE_2D, r->fontTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The atlas has one byte per pixel and no padding between rows. With the default alignment of 4,
  // a width of 510 would be read as rows of 512 bytes and the glyphs would come out sheared.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The OpenGL texture name travels through ImGui as its texture id; DrawLists casts it back for
  // each command.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(r->fontTexture_)));
  io.BackendRendererName = "trailmoor_gl33";
  // Tells ImGui that VtxOffset is honoured, so a list can hold more vertices than 16-bit indices
  // reach.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

  // glGetError also reports an error left unread by earlier OpenGL calls, so one raised before
  // Create makes it fail here too.
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    log::Error("UI: OpenGL error " + std::to_string(err) + " while setting up the UI drawing");
    return nullptr;
  }
  return r;
}

UiRenderer::~UiRenderer() {
  if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
  if (layerBuffer_) glDeleteRenderbuffers(1, &layerBuffer_);
  if (layerTexture_) glDeleteTextures(1, &layerTexture_);
  if (compositeVbo_) glDeleteBuffers(1, &compositeVbo_);
  if (compositeVao_) glDeleteVertexArrays(1, &compositeVao_);
  if (compositeProgram_) glDeleteProgram(compositeProgram_);
  // The ImGui context may already be gone at this point. If it is not, its atlas must stop naming
  // the texture that is about to be deleted.
  if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// Draws onto whichever framebuffer is bound, so the same code serves the layer and the direct
// path.
void UiRenderer::DrawLists(const ImDrawData &data, int fbW, int fbH) {
  glViewport(0, 0, fbW, fbH);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha gets its own factors so that a layer cleared to zero collects premultiplied colour and
  // true coverage: white at alpha 0.5 leaves 0.5 in all four channels.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);

  // Window coordinates (y down) to clip space.
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Column-major. For a 1280 x 720 display at the origin, x is scaled by 2/1280 and shifted by -1,
  // y scaled by -2/720 and shifted by +1, so y = 0 lands on the top edge.
  const float projection[16] = {2.f / (r - l), 0.f, 0.f, 0.f,  0.f, 2.f / (t - b),     0.f,
                                0.f,           0.f, 0.f, -1.f, 0.f, (r + l) / (l - r), (t + b) / (b - t),
                                0.f,           1.f};
  glUseProgram(program_);
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glUniform1i(sampler_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);

  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList &list = *data.CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Each list replaces the whole buffer contents; glBufferData gives fresh storage, so draws
    // already queued from the list before keep their data.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);

    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
      const ImDrawCmd &cmd = list.CmdBuffer.Data[c];
      // User callbacks are skipped, not called.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const Scissor box = ScissorOf(cmd, data, fbH);
      if (box.w <= 0 || box.h <= 0) continue;
      glScissor(box.x, box.y, box.w, box.h);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));

      // One draw per command: a software rasteriser pays more for each extra
      // draw and its state than for sampling the atlas's white pixel under the
      // shapes.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                               reinterpret_cast<void *>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                               static_cast<GLint>(cmd.VtxOffset));
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int>(cmd.ElemCount / 3);
    }
  }
  glBindVertexArray(0);
  // Blending, the scissor test and the depth mask are put back, but the depth test and face
  // culling stay off for whoever draws next.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void UiRenderer::SetLayerCache(bool on) {
  cacheOn_ = on;
  // Forces a redraw when the cache is next used.
  layerValid_ = false;
}

// Makes the shader and object names on first use and the storage whenever the size changes. False
// means the caller has to draw without the layer.
bool UiRenderer::PrepareLayer(int fbW, int fbH) {
  // A failure is remembered, so it is neither retried nor logged again every frame.
  if (layerBroken_) return false;
  if (!compositeProgram_) {
    compositeProgram_ = BuildShaderProgram(kCompositeVertex, kCompositeFragment, "UI", "UI layer");
    if (!compositeProgram_) {
      layerBroken_ = true;  // logged by the builder
      return false;
    }
    glUseProgram(compositeProgram_);
    glUniform1i(glGetUniformLocation(compositeProgram_, "uLayer"), 0);  // the layer sits on unit 0
    glGenVertexArrays(1, &compositeVao_);
    glGenBuffers(1, &compositeVbo_);
    glBindVertexArray(compositeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenFramebuffers(1, &layerFbo_);
    glGenRenderbuffers(1, &layerBuffer_);
    glGenTextures(1, &layerTexture_);
  }
  // The sizes start at 0, so the first call falls through and allocates.
  if (layerW_ == fbW && layerH_ == fbH) return true;
  // The caller's framebuffer is remembered and bound again, because Render goes on to draw onto
  // it.
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindTexture(GL_TEXTURE_2D, layerTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fbW, fbH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, layerBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, fbW, fbH);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layerBuffer_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("UI: the UI layer's framebuffer is incomplete (status " + std::to_string(status) +
               "); the UI is drawn straight onto the window");
    layerBroken_ = true;
    return false;
  }
  layerW_ = fbW;
  layerH_ = fbH;
  // New storage has undefined contents, so the layer must be redrawn even if the draw data hashes
  // the same.
  layerValid_ = false;
  return true;
}

void UiRenderer::Composite(int fbW, int fbH) {
  if (compositeVertices_ == 0) return;
  glViewport(0, 0, fbW, fbH);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The layer's colour is already multiplied by its alpha, hence GL_ONE. Half-transparent white
  // over a world value of 0.2 gives 0.5 + 0.2 * 0.5 = 0.6, as direct blending would.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(compositeProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layerTexture_);
  glBindVertexArray(compositeVao_);
  glDrawArrays(GL_TRIANGLES, 0, compositeVertices_);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
  stats_.triangles += compositeVertices_ / 3;
}

void UiRenderer::Render(const ImDrawData &data) {
  // Cleared before the early return, so a frame without UI reports zeros.
  stats_ = {};
  const int fbW = FramebufferWidth(data), fbH = FramebufferHeight(data);
  if (fbW <= 0 || fbH <= 0 || data.CmdListsCount == 0) return;
  if (!cacheOn_ || !PrepareLayer(fbW, fbH)) {
    DrawLists(data, fbW, fbH);
    return;
  }
  const std::uint64_t print = UiFingerprint(data);
  if (!layerValid_ || print != layerPrint_) {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    // glClear obeys the scissor box, so a test left on would keep old pixels outside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawLists(data, fbW, fbH);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerTexture_);
    // Copies from the framebuffer bound for reading, so it has to come before the previous one is
    // bound again.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, fbW, fbH);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    stats_.layerRedrawn = true;

    // The rectangles the layer is laid over the world with, as clip-space
    // triangles.
    std::vector<float> quad;
    for (const UiPixelRect &r : UiCoverage(data, kCoverageCell)) {
      const float x0 = 2.f * static_cast<float>(r.x0) / static_cast<float>(fbW) - 1.f;
      const float x1 = 2.f * static_cast<float>(r.x1) / static_cast<float>(fbW) - 1.f;
      // y flips from down to up: row 0 maps to 1 and row fbH to -1.
      const float y0 = 1.f - 2.f * static_cast<float>(r.y0) / static_cast<float>(fbH);  // top edge
      const float y1 = 1.f - 2.f * static_cast<float>(r.y1) / static_cast<float>(fbH);
      quad.insert(quad.end(), {x0, y1, x1, y1, x1, y0, x0, y1, x1, y0, x0, y0});
    }
    // Two floats make a vertex and six vertices a rectangle. Draw data that covers nothing gives
    // 0, and Composite then returns at once.
    compositeVertices_ = static_cast<int>(quad.size() / 2);
    glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
    layerPrint_ = print;
    layerValid_ = true;
  }
  Composite(fbW, fbH);
}

}  // namespace eng

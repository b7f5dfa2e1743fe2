#pragma once
// The forward renderer of the window: draws every enabled Camera's view of the MeshRenderers with the
// scene's Lights, the sun's shadows, the Sky's gradient, clouds and sun, ambient light and fog, at the
// quality and resolution scale of the engine's RenderQuality. Renderers whose world bounds are outside the
// view are skipped; renderers sharing a mesh are drawn together with instancing (forests, fences).
// The live particles of every ParticleEmitter in a view go out in one instanced draw, farthest
// emitter first, over the scene's transparent parts.
// Needs a current OpenGL 3.3 core context; headless runs never create one.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Engine;

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;  // mesh parts drawn
  int culled = 0;     // renderers outside every camera's view
  std::int64_t triangles = 0;
  int shadowCasters = 0;    // renderers drawn into the sun's shadow map
  int shadowDrawCalls = 0;  // of drawCalls
  int particles = 0;         // live particles drawn
  int particleDrawCalls = 0;  // of drawCalls
};

class Renderer {
 public:
  // Null (and an error logged) when the shaders cannot be built on this context.
  static std::unique_ptr<Renderer> Create();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Works out what the engine's scene shows in a framebuffer of `size` pixels, with no OpenGL call;
  // `time` drives pulses. It may run on another thread than Draw(), never at the same time.
  void Prepare(Engine& engine, glm::ivec2 size, double time);
  // Draws what the last Prepare() worked out into the bound framebuffer. It touches no engine object,
  // so the scene may change between the two.
  void Draw();
  const RenderStats& stats() const { return stats_; }
  // GPU buffers of meshes no renderer uses any more are freed on the next Draw.
  std::size_t cachedMeshCount() const;

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

// Reads the bound framebuffer back as tightly packed RGBA rows, top row first.
std::vector<std::uint8_t> ReadFramebufferRgba(glm::ivec2 size);

}  // namespace eng

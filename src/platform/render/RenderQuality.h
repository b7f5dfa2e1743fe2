#pragma once
// How much the window spends on a frame: the quality level (shadows, their map and filter, clouds,
// multisampling) and the resolution scale of the world's picture (the UI is always drawn at the
// window's own size). One per engine (`engine.system<RenderQuality>()`); the game sets it from its
// graphics setting, the window reads it every frame. Headless runs keep the values and nothing reads them.
#include <array>
#include <string_view>

#include "platform/scene/Engine.h"

namespace eng {

enum class GraphicsQuality { Low = 0, Medium = 1, High = 2 };

// What a quality level draws.
struct QualityPreset {
  int shadowMapSize = 0;       // texels on a side; 0: no shadows
  int shadowTaps = 0;          // filtered lookups per pixel (each one blends 2x2 texels)
  float shadowDistance = 0.f;  // metres in front of the camera that get shadows
  bool clouds = false;
  bool msaa = false;  // multisampling, where the window has it
};

QualityPreset PresetFor(GraphicsQuality q);
// Texels on a side of the sun's shadow map for a picture `pictureHeight` pixels high. A picture of
// 720 rows or fewer gets a map of 1536 at most: side by side with 2048 its shadows look the same at
// that size, and the map is 56% of the memory a software rasteriser clears, fills and reads each frame.
int ShadowMapTexels(const QualityPreset& preset, int pictureHeight);
std::string_view QualityName(GraphicsQuality q);  // "LOW", "MEDIUM", "HIGH"

class RenderQuality : public EngineSystem {
 public:
  static constexpr std::array<float, 3> kResolutionScales = {0.5f, 0.75f, 1.f};

  explicit RenderQuality(Engine&) {}

  GraphicsQuality quality() const { return quality_; }
  float resolutionScale() const { return scale_; }
  QualityPreset preset() const { return PresetFor(quality_); }
  // Out-of-range values are logged and replaced by the nearest valid one.
  void Set(GraphicsQuality quality, float resolutionScale);
  // A run that chose its quality on the command line keeps it whatever the settings say.
  void Pin(GraphicsQuality quality, float resolutionScale);
  bool pinned() const { return pinned_; }

  // The nearest of kResolutionScales.
  static float NearestScale(float scale);

 private:
  GraphicsQuality quality_ = GraphicsQuality::Medium;  // the window sets its own before a scene is drawn
  float scale_ = 1.f;
  bool pinned_ = false;
};

}  // namespace eng

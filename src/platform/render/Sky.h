#pragma once
// The look of the world that the day-night cycle drives: sky gradient, clouds, ambient light, fog,
// and the sun (its direction, colour and disc) used when the scene has no directional Light. Every
// value may change from frame to frame. One per engine (`engine.system<Sky>()`); headless
// runs keep the values and nothing reads them.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Engine.h"

namespace eng {

struct SkySettings {
  glm::vec3 zenithColor{0.32f, 0.55f, 0.86f};
  glm::vec3 horizonColor{0.72f, 0.84f, 0.95f};
  glm::vec3 ambientSkyColor{0.44f, 0.49f, 0.58f};
  glm::vec3 ambientGroundColor{0.3f, 0.28f, 0.24f};
  float ambientIntensity = 1.f;
  bool fog = true;
  glm::vec3 fogColor{0.72f, 0.84f, 0.95f};
  float fogStart = 60.f;
  float fogEnd = 320.f;
  glm::vec3 sunDirection{-0.35f, -0.8f, 0.45f};  // the way the light travels
  glm::vec3 sunColor{0.9f, 0.86f, 0.78f};
  float sunIntensity = 1.f;
  bool drawSunDisc = true;
  float cloudCover = 0.5f;                // 0 a clear sky .. 1 overcast
  glm::vec3 cloudColor{1.f, 0.99f, 0.97f};  // where the sun lights them
  glm::vec3 cloudShadeColor{0.68f, 0.72f, 0.8f};  // their thick, shaded undersides
  glm::vec2 cloudWind{0.004f, 0.0015f};   // the drift of the cloud sheet per second

  // Blends every value toward `other` by t (0 keeps this, 1 gives other), for dusk and dawn.
  void Blend(const SkySettings& other, float t);
};

class Sky : public EngineSystem, public SkySettings {
 public:
  explicit Sky(Engine&) {}
  void Set(const SkySettings& s) { static_cast<SkySettings&>(*this) = s; }
  const SkySettings& settings() const { return *this; }
};

// A square of tiling noise (values 0..255, `size` a power of two), soft blobs with finer detail:
// what the cloud layer is cut from.
std::vector<std::uint8_t> CloudNoise(int size, unsigned seed);

}  // namespace eng

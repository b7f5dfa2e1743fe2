/*
 * Mixes one set of sky values into another in place, and builds the cloud noise from hashed
 * lattice values. The two share no state: the blend changes just the object it is called on, and
 * the noise depends on nothing but its two arguments, so a seed gives the same square again. The
 * noise adds up to five octaves, then stretches the sum to fill the byte range.
 */
#include "platform/render/Sky.h"

#include <algorithm>
#include <cmath>

namespace eng {

void SkySettings::Blend(const SkySettings& o, float t) {
  t = glm::clamp(t, 0.f, 1.f);
  zenithColor = glm::mix(zenithColor, o.zenithColor, t);
  horizonColor = glm::mix(horizonColor, o.horizonColor, t);
  ambientSkyColor = glm::mix(ambientSkyColor, o.ambientSkyColor, t);
  ambientGroundColor = glm::mix(ambientGroundColor, o.ambientGroundColor, t);
  ambientIntensity = glm::mix(ambientIntensity, o.ambientIntensity, t);
  fogColor = glm::mix(fogColor, o.fogColor, t);
  fogStart = glm::mix(fogStart, o.fogStart, t);
  fogEnd = glm::mix(fogEnd, o.fogEnd, t);
  const glm::vec3 d = glm::mix(sunDirection, o.sunDirection, t);
  // Opposite directions cancel out halfway: (0,-1,0) and (0,1,0) at t = 0.5 give zero, which
  // points nowhere, so the old direction stays. The stored result is not normalised.
  if (glm::length(d) > 1e-4f) sunDirection = d;
  sunColor = glm::mix(sunColor, o.sunColor, t);
  sunIntensity = glm::mix(sunIntensity, o.sunIntensity, t);
  cloudCover = glm::mix(cloudCover, o.cloudCover, t);
  cloudColor = glm::mix(cloudColor, o.cloudColor, t);
  cloudShadeColor = glm::mix(cloudShadeColor, o.cloudShadeColor, t);
  cloudWind = glm::mix(cloudWind, o.cloudWind, t);
  // Flags cannot be mixed, so they switch over at the halfway point.
  if (t >= 0.5f) {
    fog = o.fog;
    drawSunDisc = o.drawSunDisc;
  }
}

namespace {

float LatticeValue(int x, int y, int octave, unsigned seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                    static_cast<std::uint32_t>(octave) * 0xcb1ab31fu ^ seed * 0x9e3779b9u;
  h ^= h >> 13;
  h *= 0x85ebca6bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.f;
}

}  // namespace

std::vector<std::uint8_t> CloudNoise(int size, unsigned seed) {
  // A power of two shares no bit with the number below it (16 & 15 is 0, 12 & 11 is 8); other
  // sizes give an empty result.
  if (size < 8 || (size & (size - 1)) != 0) return {};
  std::vector<float> sum(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.f);
  // Value noise on lattices that divide the square, so every octave (and their sum) tiles.
  float amplitude = 1.f;
  int octave = 0;
  for (int cells = 4; cells <= size / 4 && octave < 5; cells *= 2, ++octave, amplitude *= 0.5f) {
    const float step = static_cast<float>(cells) / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
      const float fy = static_cast<float>(y) * step;
      const int y0 = static_cast<int>(fy);
      const float ty = glm::smoothstep(0.f, 1.f, fy - static_cast<float>(y0));
      for (int x = 0; x < size; ++x) {
        const float fx = static_cast<float>(x) * step;
        const int x0 = static_cast<int>(fx);
        const float tx = glm::smoothstep(0.f, 1.f, fx - static_cast<float>(x0));
        // The last cell's neighbour is cell 0, which makes opposite edges meet.
        const int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
        const float a = glm::mix(LatticeValue(x0, y0, octave, seed), LatticeValue(x1, y0, octave, seed), tx);
        const float b = glm::mix(LatticeValue(x0, y1, octave, seed), LatticeValue(x1, y1, octave, seed), tx);
        sum[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] +=
            amplitude * glm::mix(a, b, ty);
      }
    }
  }
  const auto [lo, hi] = std::minmax_element(sum.begin(), sum.end());
  // The floor keeps a flat sum from dividing by zero.
  const float range = std::max(*hi - *lo, 1e-6f);
  std::vector<std::uint8_t> out(sum.size());
  for (std::size_t i = 0; i < sum.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(std::lround(255.f * (sum[i] - *lo) / range));
  }
  return out;
}

}  // namespace eng

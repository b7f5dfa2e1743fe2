#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

ShadowBox FitShadowBox(const ShadowView& v, glm::vec3 sunDir, int mapSize, float casterReach) {
  ShadowBox box;
  const float n = std::max(v.nearPlane, 0.01f);
  const float f = std::max(v.distance, n + 0.1f);
  const float tanY = std::tan(glm::radians(v.fieldOfView) * 0.5f);
  const float tanX = tanY * std::max(v.aspect, 0.01f);
  const float k2 = tanX * tanX + tanY * tanY;
  // The smallest sphere through the corners of the slice of view from n to f, centred on the view
  // axis: equally far from the near and the far corners, or at the far plane's centre when that is
  // nearer.
  const float c = std::min(0.5f * (f + n) * (1.f + k2), f);
  float r = std::sqrt((f - c) * (f - c) + f * f * k2);
  r = std::max(std::sqrt((c - n) * (c - n) + n * n * k2), r);
  r = std::ceil(r);  // whole metres: no drift of the size from rounding

  glm::vec3 d = glm::length(sunDir) > 1e-5f ? glm::normalize(sunDir) : glm::vec3(0.f, -1.f, 0.f);
  const glm::vec3 up = std::abs(d.y) < 0.99f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(0.f, 0.f, 1.f);
  const glm::mat4 light = glm::lookAt(glm::vec3(0.f), d, up);  // rotation only

  const glm::vec3 fwd = glm::length(v.forward) > 1e-5f ? glm::normalize(v.forward) : glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 centre = v.position + fwd * c;
  glm::vec3 lc = glm::vec3(light * glm::vec4(centre, 1.f));
  const float texel = 2.f * r / static_cast<float>(std::max(mapSize, 1));
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  // In the light's view the rays run along -z: depth is -z, and the sun's side is nearer.
  const float depth = -lc.z;
  const glm::mat4 proj = glm::ortho(lc.x - r, lc.x + r, lc.y - r, lc.y + r, depth - r - casterReach, depth + r);
  box.viewProj = proj * light;
  const glm::mat4 bias = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
  box.texture = bias * box.viewProj;
  box.radius = r;
  box.texelSize = texel;
  return box;
}

}  // namespace eng

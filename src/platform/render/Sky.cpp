#include "platform/render/Sky.h"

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
  if (glm::length(d) > 1e-4f) sunDirection = d;
  sunColor = glm::mix(sunColor, o.sunColor, t);
  sunIntensity = glm::mix(sunIntensity, o.sunIntensity, t);
  if (t >= 0.5f) {
    fog = o.fog;
    drawSunDisc = o.drawSunDisc;
  }
}

}  // namespace eng

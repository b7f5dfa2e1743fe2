/*
 * Turns a quality level and a resolution scale into the values used for drawing, and guards the
 * stored pair. Set swaps unknown input for a valid choice and logs it. Pin stores a pair that
 * later Set calls cannot change.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"

namespace eng {

QualityPreset PresetFor(GraphicsQuality q) {
  switch (q) {
    case GraphicsQuality::Low: return {};
    case GraphicsQuality::Medium: return {1024, 1, 40.f, true, true};
    case GraphicsQuality::High: return {2048, 4, 50.f, true, true};
  }
  return {};
}

int ShadowMapTexels(const QualityPreset& preset, int pictureHeight) {
  constexpr int kSmallPicture = 720, kSmallPictureMap = 1536;
  // High's 2048 map becomes 1536 for 720 rows and stays 2048 for 721; smaller maps, and Low's 0,
  // pass unchanged.
  if (pictureHeight <= kSmallPicture) return std::min(preset.shadowMapSize, kSmallPictureMap);
  return preset.shadowMapSize;
}

std::string_view QualityName(GraphicsQuality q) {
  switch (q) {
    case GraphicsQuality::Low: return "LOW";
    case GraphicsQuality::Medium: return "MEDIUM";
    case GraphicsQuality::High: return "HIGH";
  }
  return "?";
}

float RenderQuality::NearestScale(float scale) {
  float best = kResolutionScales.back();
  if (!std::isfinite(scale)) return best;
  for (float s : kResolutionScales) {
    // Ties keep the earlier candidate, and the search starts from 1: 0.875 gives 1, 0.625 gives
    // 0.5.
    if (std::abs(s - scale) < std::abs(best - scale)) best = s;
  }
  return best;
}

void RenderQuality::Set(GraphicsQuality quality, float resolutionScale) {
  if (pinned_) return;
  const int q = static_cast<int>(quality);
  if (q < 0 || q > 2) {
    log::Error("RenderQuality: no quality level " + std::to_string(q) + "; using " +
               std::string(QualityName(GraphicsQuality::Medium)));
    quality = GraphicsQuality::Medium;
  }
  const float s = NearestScale(resolutionScale);
  if (s != resolutionScale) log::Error("RenderQuality: resolution scale " + std::to_string(resolutionScale) +
                                       " is not offered; using " + std::to_string(s));
  quality_ = quality;
  scale_ = s;
}

void RenderQuality::Pin(GraphicsQuality quality, float resolutionScale) {
  // Set ignores calls while pinned, so the pin is lifted first; a second Pin can therefore replace
  // the first.
  pinned_ = false;
  Set(quality, resolutionScale);
  pinned_ = true;
}

}  // namespace eng

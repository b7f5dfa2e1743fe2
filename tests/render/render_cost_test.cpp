// What the quality levels spend on the sun's shadow map at each picture size.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/RenderQuality.h"

namespace {

TEST(RenderCost, SmallPicturesGetASmallerShadowMapAndNoLevelGainsOne) {
  struct Case {
    eng::GraphicsQuality quality;
    int pictureHeight;
    int texels;
  };
  const Case cases[] = {
      {eng::GraphicsQuality::High, 720, 1536},   // 1280x720
      {eng::GraphicsQuality::High, 540, 1536},   // 1080 rows at half resolution
      {eng::GraphicsQuality::High, 810, 2048},   // 1080 rows at 0.75
      {eng::GraphicsQuality::High, 1080, 2048},
      {eng::GraphicsQuality::Medium, 720, 1024},
      {eng::GraphicsQuality::Medium, 1080, 1024},
      {eng::GraphicsQuality::Low, 720, 0},  // no shadows stays no shadows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::QualityName(c.quality)) + " at " + std::to_string(c.pictureHeight));
    EXPECT_EQ(eng::ShadowMapTexels(eng::PresetFor(c.quality), c.pictureHeight), c.texels);
  }
}

}  // namespace

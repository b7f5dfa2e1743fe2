// The sun's shadow box, the cloud texture and the quality setting the window draws with: what the
// renderer works out without OpenGL.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/Sky.h"
#include "platform/scene/Engine.h"

namespace {

// Checks the values the renderer computes on the CPU: where a shadow box places world points, how
// cloud noise is spread, and which quality settings are accepted. MapCoord takes a world point
// through the box's texture matrix to map coordinates, where 0 to 1 is inside the map. The shadow
// tests build a view, fit a box to it and compare such coordinates, either with the map's limits
// or between two camera positions.
glm::vec3 MapCoord(const eng::ShadowBox& box, glm::vec3 world) {
  const glm::vec4 p = box.texture * glm::vec4(world, 1.f);
  return glm::vec3(p) / p.w;
}

// The corners of the part of the view that gets shadows.
std::vector<glm::vec3> SliceCorners(const eng::ShadowView& v) {
  // Builds the view's axes: forward +Z gives right +X and up +Y. The forward direction must not be
  // vertical, or the cross product is zero and cannot be normalised.
  const glm::vec3 f = glm::normalize(v.forward);
  const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
  const glm::vec3 u = glm::cross(f, r);
  const float ty = std::tan(glm::radians(v.fieldOfView) * 0.5f), tx = ty * v.aspect;
  std::vector<glm::vec3> corners;
  // Half the view's height at depth d is ty * d, so the two depths and four sign pairs give eight
  // corners.
  for (float d : {v.nearPlane, v.distance}) {
    for (float sx : {-1.f, 1.f}) {
      for (float sy : {-1.f, 1.f}) corners.push_back(v.position + f * d + r * (sx * tx * d) + u * (sy * ty * d));
    }
  }
  return corners;
}

// The sun vector is the way the light travels, hence its negative y; neither vector needs unit
// length, as the test normalises forward and its own use of sun.
struct ShadowCase {
  const char* name;
  glm::vec3 forward, sun;
  float aspect, distance;
};

// The last case has the sun parallel to the world's up axis, where axes built from that up vector
// alone would collapse.
const ShadowCase kShadowCases[] = {
    {"down the road, morning sun", {0, -0.15f, 1}, {-0.35f, -0.8f, 0.45f}, 16.f / 9.f, 60.f},
    {"looking back into the sun", {0, 0, -1}, {-0.35f, -0.8f, 0.45f}, 16.f / 9.f, 40.f},
    {"sideways, low sun", {1, 0.1f, 0}, {0.9f, -0.2f, 0.1f}, 4.f / 3.f, 60.f},
    {"sun straight above", {0.3f, -0.4f, 0.8f}, {0, -1, 0}, 21.f / 9.f, 60.f},
};

TEST(RenderShadowBox, HoldsTheShadowedPartOfTheViewAndItsCasters) {
  for (const ShadowCase& c : kShadowCases) {
    SCOPED_TRACE(c.name);
    eng::ShadowView v;
    v.position = {12.f, 3.f, 250.f};
    v.forward = glm::normalize(c.forward);
    v.aspect = c.aspect;
    v.distance = c.distance;
    const eng::ShadowBox box = eng::FitShadowBox(v, c.sun, 2048, 120.f);
    for (const glm::vec3& corner : SliceCorners(v)) {
      const glm::vec3 m = MapCoord(box, corner);
      for (int k = 0; k < 3; ++k) {
        EXPECT_GT(m[k], 0.f) << "corner " << corner.x << "," << corner.y << "," << corner.z;
        EXPECT_LT(m[k], 1.f) << "corner " << corner.x << "," << corner.y << "," << corner.z;
      }
      // A caster 100 m up the sun's rays from there still lands in the map, nearer the sun.
      const glm::vec3 caster = MapCoord(box, corner - glm::normalize(c.sun) * 100.f);
      EXPECT_GT(caster.z, 0.f);
      EXPECT_LT(caster.z, m.z);
    }
    // A texel is the box's width over the map's size: a radius of 50 would give 100 / 2048, about
    // 0.049.
    EXPECT_NEAR(box.texelSize, 2.f * box.radius / 2048.f, 1e-6f);
  }
}

TEST(RenderShadowBox, MovesInWholeTexelsAndKeepsItsSizeWhenTheCameraTurns) {
  eng::ShadowView v;
  v.position = {0.f, 2.f, 100.f};
  const glm::vec3 sun(-0.35f, -0.8f, 0.45f);
  const eng::ShadowBox first = eng::FitShadowBox(v, sun, 1024);
  const glm::vec3 post(3.f, 0.5f, 130.f);  // a fence post the camera drives by
  // Multiplying by the map size turns 0 to 1 coordinates into texels, so movement can be compared
  // with whole numbers.
  const glm::vec2 before = glm::vec2(MapCoord(first, post)) * 1024.f;
  for (float drive : {0.013f, 0.37f, 1.9f, 7.25f}) {
    SCOPED_TRACE(drive);
    eng::ShadowView moved = v;
    moved.position.z += drive;
    moved.position.x += 0.3f * drive;
    const eng::ShadowBox box = eng::FitShadowBox(moved, sun, 1024);
    // Equality is exact on purpose: a radius that varied with position would change the texel
    // size, and no snapping could then hold shadow edges still.
    EXPECT_EQ(box.radius, first.radius);
    // The post's texel position changes by whole texels: its shadow's edge stays on the same texels.
    const glm::vec2 after = glm::vec2(MapCoord(box, post)) * 1024.f;
    const glm::vec2 shift = after - before;
    // The distance to the nearest whole number is what counts: a shift of 3.01 passes, one of 3.4
    // fails. The tolerance leaves room for float rounding.
    EXPECT_NEAR(shift.x, std::round(shift.x), 2e-2f);
    EXPECT_NEAR(shift.y, std::round(shift.y), 2e-2f);
  }
  // The radius may not depend on the view direction, so turning on the spot cannot rescale the
  // map.
  for (const glm::vec3& turned : {glm::vec3(1, 0, 0), glm::vec3(-0.7f, -0.3f, -0.7f), glm::vec3(0, 0.5f, 1)}) {
    eng::ShadowView t = v;
    t.forward = glm::normalize(turned);
    EXPECT_EQ(eng::FitShadowBox(t, sun, 1024).radius, first.radius);
  }
}

TEST(RenderClouds, NoiseTilesAndUsesTheWholeRange) {
  const int n = 128;
  const std::vector<std::uint8_t> a = eng::CloudNoise(n, 7);
  ASSERT_EQ(a.size(), static_cast<std::size_t>(n * n));
  // The same size and seed must give identical bytes, and another seed a different sheet.
  EXPECT_EQ(a, eng::CloudNoise(n, 7));
  EXPECT_NE(a, eng::CloudNoise(n, 8));
  int lo = 255, hi = 0;
  for (std::uint8_t v : a) {
    lo = std::min<int>(lo, v);
    hi = std::max<int>(hi, v);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  // Across the seam (last column to the first, last row to the first) the values step no more than
  // they do between neighbours inside: the sheet repeats without a visible edge.
  auto at = [&](int x, int y) { return static_cast<int>(a[static_cast<std::size_t>(y * n + x)]); };
  int inside = 0, seam = 0;
  for (int i = 0; i < n; ++i) {
    // Stopping at x + 1 < n keeps the wrap from the last column to the first out of the inner
    // maximum, which would otherwise hide a bad seam.
    for (int x = 0; x + 1 < n; ++x) inside = std::max(inside, std::abs(at(x, i) - at(x + 1, i)));
    seam = std::max({seam, std::abs(at(n - 1, i) - at(0, i)), std::abs(at(i, n - 1) - at(i, 0))});
  }
  EXPECT_LE(seam, inside);
  EXPECT_LT(inside, 40);  // soft: no speckle
  // A refused size gives an empty vector, and 4 is refused although it is a power of two like 128.
  for (int bad : {0, 4, 100}) EXPECT_TRUE(eng::CloudNoise(bad, 1).empty()) << bad;
}

TEST(RenderQualitySetting, UnofferedValuesAreLoggedAndReplacedAndAPinnedRunKeepsItsOwn) {
  eng::Engine engine;
  eng::RenderQuality& q = engine.system<eng::RenderQuality>();
  struct Case {
    int quality;
    float scale;
    eng::GraphicsQuality expectQuality;
    float expectScale;
    bool logged;
  };
  // An unknown quality becomes Medium and leaves a good scale alone. A scale goes to the nearest
  // of those offered: 0.6 is 0.1 from 0.5 but 0.15 from 0.75, so it becomes 0.5. NaN is near
  // nothing and becomes 1.
  const Case cases[] = {
      {0, 0.5f, eng::GraphicsQuality::Low, 0.5f, false},
      {2, 0.75f, eng::GraphicsQuality::High, 0.75f, false},
      {7, 1.f, eng::GraphicsQuality::Medium, 1.f, true},
      {-1, 0.75f, eng::GraphicsQuality::Medium, 0.75f, true},
      {1, 0.6f, eng::GraphicsQuality::Medium, 0.5f, true},
      {2, 3.f, eng::GraphicsQuality::High, 1.f, true},
      {0, NAN, eng::GraphicsQuality::Low, 1.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " at " + std::to_string(c.scale));
    // A fresh capture for each case keeps one case's error from counting for the next.
    eng::LogCapture logs;
    q.Set(static_cast<eng::GraphicsQuality>(c.quality), c.scale);
    EXPECT_EQ(q.quality(), c.expectQuality);
    EXPECT_EQ(q.resolutionScale(), c.expectScale);
    EXPECT_EQ(logs.contains(eng::LogLevel::Error, "RenderQuality"), c.logged);
  }
  // The later Set differs from the pinned pair in both values, so either one leaking through would
  // fail.
  q.Pin(eng::GraphicsQuality::Low, 0.75f);
  q.Set(eng::GraphicsQuality::High, 1.f);
  EXPECT_EQ(q.quality(), eng::GraphicsQuality::Low);
  EXPECT_EQ(q.resolutionScale(), 0.75f);
}

}  // namespace

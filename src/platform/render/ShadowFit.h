#pragma once
// Where the sun's shadow map lies: a box along the sun's rays round the near part of the camera's
// view. The box is the same size whichever way the camera turns (it holds the sphere round that part
// of the view), and it moves in whole texels of the map, so a shadow's edge falls on the same texels
// from frame to frame and does not shimmer while the camera drives along.
#include <glm/glm.hpp>

namespace eng {

struct ShadowView {
  float nearPlane = 0.3f;
  float distance = 50.f;  // how far in front of the camera shadows reach
  float fieldOfView = 60.f;  // vertical, degrees
  float aspect = 16.f / 9.f;
  glm::vec3 position{0.f};
  glm::vec3 forward{0.f, 0.f, 1.f};
};

struct ShadowBox {
  glm::mat4 viewProj{1.f};   // world to the map's clip space
  glm::mat4 texture{1.f};    // world to map coordinates and depth, each 0..1
  float radius = 0.f;        // half the box's side, metres
  float texelSize = 0.f;     // metres per texel
};

// `sunDir` is the way the light travels; `mapSize` texels on a side. The box reaches `casterReach`
// metres further towards the sun, for tall casters outside the view whose shadows fall into it.
ShadowBox FitShadowBox(const ShadowView& view, glm::vec3 sunDir, int mapSize, float casterReach = 120.f);

}  // namespace eng

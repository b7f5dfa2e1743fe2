#pragma once
// A view into the world. Cameras draw in order of depth (lowest first), each over the whole window
// or its `rect`, showing the layers in its culling mask.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

enum class CameraClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};
};

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  int cullingMask = -1;  // bit n shows layer n
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  float depth = 0.f;
  glm::vec4 rect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height as parts of the window

  bool ShowsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }
  // Looking along the object's +Z, ignoring its scale.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // (0,0) bottom left to (1,1) top right; z is the distance in front of the camera (negative behind).
  glm::vec3 WorldToViewportPoint(const glm::vec3& world, float aspect) const;
  Ray ViewportPointToRay(const glm::vec2& viewport, float aspect) const;

  // The enabled camera tagged "MainCamera", else the first enabled camera; null when there is none.
  static Camera* main();

  static void Reflect(Reflector<Camera>& r);
};

}  // namespace eng

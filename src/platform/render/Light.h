#pragma once
// Lights of the forward renderer: the sun (directional, shining along the object's +Z) and point or
// spot lights (headlights, lamps) that fade to nothing at their range.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  glm::vec4 color{1.f};
  float intensity = 1.f;
  float range = 10.f;
  float spotAngle = 60.f;  // full cone angle in degrees, for spot lights

  static void Reflect(Reflector<Light>& r);
};

}  // namespace eng

#pragma once
// A spinner: turns its object about `diraction` at `speed` degrees per game second.
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class Rotation : public eng::Component {
 public:
  float speed = 10.f;
  glm::vec3 diraction{0.f, 0.f, 1.f};

  void Update() override;

  static void Reflect(eng::Reflector<Rotation>& r);
};

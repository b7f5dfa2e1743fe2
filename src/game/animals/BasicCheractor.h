#pragma once
// The damage receiver of animals: a pool of hit points that hits take away. Animals override
// Take_Damage with their blood, death and reward.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

class BasicCheractor : public eng::Component {
 public:
  float hitPoints = 100.f;

  // A hit of `damage` points at world point `point`; isGun tells a shot from any other hit. Health
  // does not go below 0, and a negative damage heals nobody.
  virtual void Take_Damage(glm::vec3 point, int damage, bool isGun);
  bool isDead() const { return hitPoints <= 0.f; }

  static void Reflect(eng::Reflector<BasicCheractor>& r);
};

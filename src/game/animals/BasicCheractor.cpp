/*
 * Takes hits off hitPoints, from which isDead() derives death.
 */
#include "animals/BasicCheractor.h"

#include <algorithm>

#include "platform/inspect/Reflect.h"

void BasicCheractor::Take_Damage(glm::vec3 /*point*/, int damage, bool /*isGun*/) {
  if (damage <= 0 || isDead()) return;
  // A hit of 40 on 30 points leaves 0, not -10.
  hitPoints = std::max(0.f, hitPoints - static_cast<float>(damage));
}

void BasicCheractor::Reflect(eng::Reflector<BasicCheractor>& r) {
  r.field("hitPoints", &BasicCheractor::hitPoints)
      .property("isDead", [](const BasicCheractor& b) { return b.isDead(); })
      .op("Take_Damage", &BasicCheractor::Take_Damage);
}

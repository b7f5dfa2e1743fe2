#pragma once
// A weapon the first-person character can hold: one object per weapon slot. It fires along the
// camera, either as an instant ray (guns, the knife with a short range) or by launching a copy of
// its projectile template (arrows, darts).
#include "platform/scene/GameObject.h"

namespace eng {

class Weapon : public Component {
 public:
  bool haveWeapon = false;  // owned; a slot without it cannot be selected
  int ammo = 0;             // rounds left
  float damage = 10.f;
  float range = 100.f;         // m, for ray weapons
  float fireInterval = 0.5f;   // s between shots
  int hitMask = -1;            // layers (bits) a shot can hit
  Ref<GameObject> projectileTemplate;  // set: shots are projectiles
  float projectileSpeed = 40.f;        // m/s

  // Whether a shot may leave now (owned, loaded, not within fireInterval of the last one).
  bool CanFire(double now) const;
  void MarkFired(double now);

  static void Reflect(Reflector<Weapon>& r);

 private:
  double lastShot_ = -1e30;
};

}  // namespace eng

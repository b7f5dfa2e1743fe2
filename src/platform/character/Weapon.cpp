/*
 * Keeps a weapon's rate of fire and ammunition: CanFire only tests, and MarkFired records the
 * shot.
 */
#include "platform/character/Weapon.h"

namespace eng {

bool Weapon::CanFire(double now) const { return haveWeapon && ammo > 0 && now - lastShot_ >= fireInterval; }

void Weapon::MarkFired(double now) {
  lastShot_ = now;
  // Does not rely on CanFire having been asked first: the guard keeps ammo from going below zero.
  if (ammo > 0) --ammo;
}

void Weapon::Reflect(Reflector<Weapon>& r) {
  r.field("haveWeapon", &Weapon::haveWeapon)
      .field("ammo", &Weapon::ammo)
      .field("damage", &Weapon::damage)
      .field("range", &Weapon::range)
      .field("fireInterval", &Weapon::fireInterval)
      .field("hitMask", &Weapon::hitMask)
      .field("projectileTemplate", &Weapon::projectileTemplate)
      .field("projectileSpeed", &Weapon::projectileSpeed);
}

}  // namespace eng

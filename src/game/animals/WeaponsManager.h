#pragma once
// Hands the shop's bought weapons to the player's weapon set (owned, 999 rounds), selects one from
// the store, turns the player's hits into damage on what they hit, and after each switch swaps the
// action and fire buttons and shows the weapons button when anything is bought.
#include "foundation/Singleton.h"
#include "platform/character/FirstPersonController.h"

class WeaponsManager : public Singleton<WeaponsManager> {
 public:
  static constexpr int kAmmo = 999;
  eng::Ref<eng::FirstPersonController> fpsWeapons;  // the player's weapon set

  void Start() override;
  void ConfigureBaughtedWeapons();
  void selectWeaponLocaly(int weaponNumber);
  // The game's part of every finished weapon switch.
  void WeaponSwitched(int index);

  static void Reflect(eng::Reflector<WeaponsManager>& r);

 private:
  eng::FirstPersonController* Set();
  bool hooked_ = false;
  bool badIndexLogged_ = false;
};

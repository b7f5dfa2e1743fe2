#pragma once
// Stand-in for the hunting work's weapon manager. Buying a weapon records it as bought and saves;
// handing it to the first-person character with its ammunition needs the weapons, which do not
// exist yet. ConfigureBaughtedWeapons only shows the weapons button when something is bought and
// logs that nothing was handed over; selectWeaponLocaly logs and closes the store as the real one does.
class PendingWeaponsManager {
 public:
  static void ConfigureBaughtedWeapons();
  static void selectWeaponLocaly(int weaponIndex);
};

/*
 * Connects the shop, the player's weapon slots and the damage receivers. Set() finds the
 * controller and hooks its events; the other entry points call it first, so they work whether or
 * not Start has run. ConfigureBaughtedWeapons copies ownership into the slots, and WeaponSwitched
 * updates the buttons after a switch.
 */
#include "animals/WeaponsManager.h"

#include <string>

#include "animals/BasicCheractor.h"
#include "economy/ShopManager.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/Weapon.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"

void WeaponsManager::Start() {
  Set();
  ConfigureBaughtedWeapons();
}

eng::FirstPersonController* WeaponsManager::Set() {
  if (!fpsWeapons) {
    ReferenceManager* refs = ReferenceManager::Instance();
    eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    fpsWeapons = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
    // A newly found controller has none of our listeners yet, so the hook below must run again.
    hooked_ = false;
  }
  eng::FirstPersonController* fps = fpsWeapons.get();
  if (fps && !hooked_) {
    // AddListener adds to what is there, so hooking twice would run WeaponSwitched twice per
    // switch.
    hooked_ = true;
    eng::Ref<WeaponsManager> self(this);
    fps->onWeaponSwitched.AddListener([self](int index) {
      if (WeaponsManager* m = self.get()) m->WeaponSwitched(index);
    });
    // Every weapon's hit is a gun hit on whatever takes damage there.
    fps->onWeaponHit = [](const eng::WeaponHit& hit) {
      if (!hit.object) return;
      // The search climbs the parents, so a hit on a limb's collider reaches the animal. The cast
      // drops fractions: 7.9 damage counts as 7.
      if (auto* target = hit.object->GetComponentInParent<BasicCheractor>()) {
        target->Take_Damage(hit.point, static_cast<int>(hit.damage), true);
      }
    };
  }
  return fps;
}

void WeaponsManager::ConfigureBaughtedWeapons() {
  ShopManager* shop = ShopManager::Instance();
  eng::FirstPersonController* fps = Set();
  if (!shop) return;
  bool any = false;
  for (const WeaponShopItem& item : shop->weaponItems) {
    // Counted before the slot check, so a bought item with a bad index still brings up the weapons
    // button.
    any = any || item.isBaughted;
    // Without a controller there are 0 slots, so every item takes the branch below and fps is not
    // dereferenced.
    const int slots = fps ? static_cast<int>(fps->weaponOrder.size()) : 0;
    if (item.weaponIndex < 0 || item.weaponIndex >= slots) {
      if (!badIndexLogged_) {
        badIndexLogged_ = true;
        eng::log::Error("WeaponsManager: '" + item.name + "' names weapon slot " + std::to_string(item.weaponIndex) +
                        " of " + std::to_string(slots) + "; it stays with slot 0");
      }
      continue;
    }
    eng::GameObject* go = fps->weaponOrder[static_cast<std::size_t>(item.weaponIndex)].get();
    if (eng::Weapon* w = go ? go->GetComponent<eng::Weapon>() : nullptr) {
      w->haveWeapon = item.isBaughted;
      // Each call refills the ammo, bought or not; haveWeapon alone carries ownership.
      w->ammo = kAmmo;
    }
  }
  if (UIManager* ui = UIManager::Instance(); ui && ui->WeaponsButton) ui->WeaponsButton->SetActive(any);
}

void WeaponsManager::selectWeaponLocaly(int weaponNumber) {
  eng::FirstPersonController* fps = Set();
  const int slots = fps ? static_cast<int>(fps->weaponOrder.size()) : 0;
  if (weaponNumber < 0 || weaponNumber >= slots) {
    eng::log::Error("WeaponsManager: no weapon slot " + std::to_string(weaponNumber) + "; slot 0 instead");
    weaponNumber = 0;
  }
  if (fps) fps->SelectWeapon(weaponNumber);
  if (LevelManager* level = LevelManager::Instance()) level->OnStoreCloseBtnClick();
}

void WeaponsManager::WeaponSwitched(int index) {
  // Slot 0 counts as holding no weapon.
  if (LevelManager* level = LevelManager::Instance()) level->playerHoldWeapon(index >= 1);
  ShopManager* shop = ShopManager::Instance();
  if (UIManager* ui = UIManager::Instance(); ui && ui->WeaponsButton) {
    ui->WeaponsButton->SetActive(shop && shop->isWeaponItemBaughted());
  }
}

void WeaponsManager::Reflect(eng::Reflector<WeaponsManager>& r) {
  r.field("fpsWeapons", &WeaponsManager::fpsWeapons)
      .op("ConfigureBaughtedWeapons", &WeaponsManager::ConfigureBaughtedWeapons)
      .op("selectWeaponLocaly", &WeaponsManager::selectWeaponLocaly);
}

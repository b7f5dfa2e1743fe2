/*
 * Reads ownership from ShopManager and acts on UIManager and LevelManager, keeping no state of its
 * own.
 */
#include "economy/PendingWeaponsManager.h"

#include <string>

#include "economy/ShopManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"

void PendingWeaponsManager::ConfigureBaughtedWeapons() {
  ShopManager* shop = ShopManager::Instance();
  UIManager* ui = UIManager::Instance();
  // The button is only switched on here; with nothing bought its state is left alone.
  if (shop && ui && ui->WeaponsButton && shop->isWeaponItemBaughted()) ui->WeaponsButton->SetActive(true);
  eng::log::Debug("PendingWeaponsManager: no weapon set yet; bought weapons are recorded but not handed over");
}

void PendingWeaponsManager::selectWeaponLocaly(int weaponIndex) {
  eng::log::Debug("PendingWeaponsManager: weapon slot " + std::to_string(weaponIndex) +
                  " cannot be selected until the weapons exist");
  // The store closes whatever the index, which is not checked.
  if (LevelManager* level = LevelManager::Instance()) level->OnStoreCloseBtnClick();
}

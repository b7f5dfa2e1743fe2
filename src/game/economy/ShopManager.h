#pragma once
// The shop's catalogue. The scene fills the three lists; the save file then replaces the weapon and
// camp lists (names, prices and ownership) with the saved ones. This first version holds only the
// catalogue; purchases and the store panel are added by later work.
#include <vector>

#include "economy/ShopItems.h"
#include "foundation/Singleton.h"

class ShopManager : public Singleton<ShopManager> {
 public:
  std::vector<MaintenanceShopItem> maintenanceItems;  // by position: 0 coolant can, 1 engine-oil can, 2 gasoline
  std::vector<WeaponShopItem> weaponItems;            // by position: 0 knife, 1 blowgun, 2 crossbow, 3 shotgun, 4 rifle
  std::vector<CampShopItem> campItems;                // one camp

  static void Reflect(eng::Reflector<ShopManager>& r) {
    r.field("maintenanceItems", &ShopManager::maintenanceItems)
        .field("weaponItems", &ShopManager::weaponItems)
        .field("campItems", &ShopManager::campItems);
  }
};

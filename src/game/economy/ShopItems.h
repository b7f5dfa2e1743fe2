#pragma once
// The shop's catalogue records. Field order is the save file's key order, so do not reorder them.
#include <string>

struct MaintenanceShopItem {
  std::string name;
  int itemPrice = 0;
  int quantity = 0;
  bool isBaughted = false;
  int itemIndex = 0;  // 0 coolant can, 1 engine-oil can, 2 gasoline
  friend bool operator==(const MaintenanceShopItem&, const MaintenanceShopItem&) = default;
};

struct WeaponShopItem {
  std::string name;
  int itemPrice = 0;
  bool isBaughted = false;
  int weaponIndex = 0;  // slot in the first-person weapon set
  friend bool operator==(const WeaponShopItem&, const WeaponShopItem&) = default;
};

struct CampShopItem {
  std::string name;
  int itemPrice = 0;
  bool isBaughted = false;
  int itemIndex = 0;
  friend bool operator==(const CampShopItem&, const CampShopItem&) = default;
};

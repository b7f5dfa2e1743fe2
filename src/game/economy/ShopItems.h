#pragma once
// The shop's catalogue records. Field order is the save file's key order, so do not reorder them.
#include <string>

#include "platform/inspect/Reflect.h"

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

// What the scenario runner and the console may read and write of each item.
inline void Reflect(eng::RecordReflector<MaintenanceShopItem>& r) {
  r.field("name", &MaintenanceShopItem::name)
      .field("itemPrice", &MaintenanceShopItem::itemPrice)
      .field("quantity", &MaintenanceShopItem::quantity)
      .field("isBaughted", &MaintenanceShopItem::isBaughted)
      .field("itemIndex", &MaintenanceShopItem::itemIndex);
}
inline void Reflect(eng::RecordReflector<WeaponShopItem>& r) {
  r.field("name", &WeaponShopItem::name)
      .field("itemPrice", &WeaponShopItem::itemPrice)
      .field("isBaughted", &WeaponShopItem::isBaughted)
      .field("weaponIndex", &WeaponShopItem::weaponIndex);
}
inline void Reflect(eng::RecordReflector<CampShopItem>& r) {
  r.field("name", &CampShopItem::name)
      .field("itemPrice", &CampShopItem::itemPrice)
      .field("isBaughted", &CampShopItem::isBaughted)
      .field("itemIndex", &CampShopItem::itemIndex);
}

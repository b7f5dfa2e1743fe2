#pragma once
// Every tunable value of the gameplay scene, kept in one place: balancing the game means editing
// GameplayValues.cpp, not reading the builders.
#include <string>
#include <vector>

#include "economy/ShopItems.h"
#include "quests/QuestRecords.h"

namespace scenes {

struct GameplayValues {
  // Key text of the save file: 16 bytes of UTF-8. Changing it makes existing save files unreadable
  // (they are then kept aside as damaged and the game starts with the scene's catalogue).
  std::string saveKeyText;

  // The shop catalogue. Maintenance by position: 0 coolant can, 1 engine-oil can, 2 gasoline (price
  // per litre). Weapons by position: 0 knife, 1 blowgun, 2 crossbow, 3 shotgun, 4 rifle. One camp.
  std::vector<MaintenanceShopItem> maintenanceItems;
  std::vector<WeaponShopItem> weaponItems;
  std::vector<CampShopItem> campItems;

  // Car upgrades: entries 0..9 the price shown for upgrade level 0..9 (the purchase itself charges
  // 50 + 10 per level), entry 10 the cash the upgrade panel keeps back while the tutorial runs.
  std::vector<int> levelWiseCash;

  // The six quests by their fixed indices (0 refuel, 1 hunt, 2 engine oil, 3 coolant, 4 camp, 5 lift).
  std::vector<Quests> quests;

  // The player car's consumption model: capacities (fuel in litres, engine oil and coolant in miles of
  // driving), engine heat, the acceleration aid below 100 km/h (m/s² at full throttle) and body damage
  // (dent depth in m, impact speed in m/s; each denting hit costs 2× the dent in health). Set in
  // GameplayValues.cpp.
  struct CarConsumption {
    bool useFuelConsumption{};
    float fuelTankCapacity{};
    float engineOilAmount{};
    float waterCoolentAmount{};
    bool useEngineHeat{};
    float engineCoolingWaterThreshold{};
    float engineHeatRate{};
    float engineCoolRate{};
    float maxAcceleration{};
    float maximumDamage{};
    float minimumCollisionForce{};
  } car;
};

const GameplayValues& DefaultGameplayValues();

}  // namespace scenes

#pragma once
// The save file's record and its JSON text: one compact object with the keys "maintenanceItems",
// "weaponItems", "campItems" and "questsStatus" in that order, each item's fields in declaration order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/ShopItems.h"
#include "quests/QuestRecords.h"

struct SaveableData {
  // A list is absent when the file did not have it; a save always writes all four. The game never
  // fills maintenanceItems, so it is saved as an empty list and never restored.
  std::optional<std::vector<MaintenanceShopItem>> maintenanceItems;
  std::optional<std::vector<WeaponShopItem>> weaponItems;
  std::optional<std::vector<CampShopItem>> campItems;
  std::optional<std::vector<QuestStatus>> questsStatus;

  bool empty() const { return !maintenanceItems && !weaponItems && !campItems && !questsStatus; }
};

// Compact UTF-8 JSON. Text that is not valid UTF-8 is written with replacement characters.
std::string SaveableDataToJson(const SaveableData& data);

// Parses the text and checks the shape of everything in it. On any problem nothing is returned and
// `reason` names the first bad member, e.g. "weaponItems[2].itemPrice is not an integer". Negative
// prices and indices and names longer than 256 bytes are refused like a wrong type.
std::optional<SaveableData> SaveableDataFromJson(std::string_view text, std::string& reason);

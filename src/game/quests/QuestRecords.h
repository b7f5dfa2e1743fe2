#pragma once
// The quest record shared by the quest chain, the quest panel and the save file. Plain values: the
// scene fills the list, the save file restores only each quest's status.
#include <vector>

#include "platform/inspect/Reflect.h"

enum class RequirementType { Cash = 0, XP = 1 };

struct Reward1 {
  int quantity = 0;
  RequirementType type = RequirementType::Cash;
  friend bool operator==(const Reward1&, const Reward1&) = default;
};

// Field order is the save file's key order.
struct QuestStatus {
  bool isActive = false;
  bool isStarted = false;
  bool isCompleted = false;
  bool isExpired = false;
  friend bool operator==(const QuestStatus&, const QuestStatus&) = default;
};

struct Quests {
  int questInstructionsIndex = 0;
  bool isRestrictedByNight = false;
  QuestStatus questStatus;
  std::vector<Reward1> questRewards;
  friend bool operator==(const Quests&, const Quests&) = default;
};

// The fixed meaning of each quest slot.
namespace QuestIndex {
inline constexpr int Refuel = 0;
inline constexpr int Hunt = 1;
inline constexpr int EngineOil = 2;
inline constexpr int Coolant = 3;
inline constexpr int Camp = 4;
inline constexpr int Lift = 5;
inline constexpr int Count = 6;
}  // namespace QuestIndex

// What the scenario runner and the console may read and write of a quest.
inline void Reflect(eng::RecordReflector<Reward1>& r) {
  r.field("quantity", &Reward1::quantity).field("type", &Reward1::type);
}
inline void Reflect(eng::RecordReflector<QuestStatus>& r) {
  r.field("isActive", &QuestStatus::isActive)
      .field("isStarted", &QuestStatus::isStarted)
      .field("isCompleted", &QuestStatus::isCompleted)
      .field("isExpired", &QuestStatus::isExpired);
}
inline void Reflect(eng::RecordReflector<Quests>& r) {
  r.field("questInstructionsIndex", &Quests::questInstructionsIndex)
      .field("isRestrictedByNight", &Quests::isRestrictedByNight)
      .field("questStatus", &Quests::questStatus)
      .field("questRewards", &Quests::questRewards);
}

#pragma once
// What the shop, the store panel and the car upgrades reach in other subsystems: sounds, the
// instruction strip, the quest chain's flags, the time of day and analytics events. Parts that are
// still being built (the quest flags, the day-night cycle, the analytics log) are read by their
// registered names, so these calls work as soon as those parts join the scene and read as "no" until
// then.
#include <string_view>

namespace shoplinks {

void ClickSound();
void ErrorSound();
// Shows hint `index`; a standing hint also becomes the instruction manager's curIndex.
void ShowInstruction(int index, bool standing);
// QuestsManager.Quest[i]: quest i is the active one.
bool QuestActive(int i);
// A bool field of QuestsManager (HuntAnimals, EngineGo, CoolantGo).
bool QuestFlag(std::string_view field);
// The day-night cycle's isDay; day when the cycle is missing.
bool IsDay();
bool AnalyticsPresent();
void SendEvent(std::string_view name);

}  // namespace shoplinks

/*
 * Gives shop code null-tolerant access to other subsystems through their singletons. Calls look
 * their targets up afresh and hold nothing, so their order does not matter. Quest and day-night
 * state is read through reflection by field name, with a fixed answer when the object or field is
 * absent.
 */
#include "economy/ShopLinks.h"

#include <string>

#include "foundation/ReferenceManager.h"
#include "frontend/SoundManager.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "quests/QuestsManager.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"

namespace shoplinks {

void ClickSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
}

void ErrorSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ErrorSoundPlay();
}

void ShowInstruction(int index, bool standing) {
  InstructionManager* hints = InstructionManager::Instance();
  if (!hints) {
    eng::log::Error("Shop: the scene has no InstructionManager; hint " + std::to_string(index) + " not shown");
    return;
  }
  hints->ShowSimpleInstrucion(index);
  // A passing hint leaves curIndex on the previous standing one.
  if (standing) hints->curIndex = index;
}

bool QuestActive(int i) {
  QuestsManager* quests = QuestsManager::Instance();
  const eng::FieldInfo* f = quests ? quests->type().field("Quest") : nullptr;
  // Both size and at are required because Quest is read as a list; i = 4 needs at least five
  // entries.
  if (!f || !f->size || !f->at || i < 0 || static_cast<std::size_t>(i) >= f->size(quests)) return false;
  return eng::AsBool(f->at(quests, static_cast<std::size_t>(i))).value_or(false);
}

bool QuestFlag(std::string_view field) {
  QuestsManager* quests = QuestsManager::Instance();
  const eng::FieldInfo* f = quests ? quests->type().field(std::string(field)) : nullptr;
  if (!f || !f->get) return false;
  return eng::AsBool(f->get(quests)).value_or(false);
}

bool IsDay() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* cycle = refs ? refs->DayAndNightController.get() : nullptr;
  if (!cycle) return true;
  for (const auto& c : cycle->components()) {
    // The first component with a readable isDay decides, and a value AsBool cannot convert counts
    // as day.
    if (const eng::FieldInfo* f = c->type().field("isDay"); f && f->get) return eng::AsBool(f->get(c.get())).value_or(true);
  }
  return true;
}

bool AnalyticsPresent() { return AnalyticsInitialize::Instance() != nullptr; }

void SendEvent(std::string_view name) {
  // The same line the analytics component writes for its own events; the event log comes with it.
  SendAnalyticsEvent(name);
}

}  // namespace shoplinks

/*
 * Refreshes the quest panel when it opens and undoes its side effect when it closes. OnEnable sets
 * the lock buttons from the tutorial keys and quest statuses, then mutes the player car's wheels
 * and remembers their volumes for OnDisable. The lock buttons' operations build a text, mostly
 * from the miles still to go, and hand it to PopUp.
 */
#include "quests/Quest_Panel.h"

#include <cstdio>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

void Quest_Panel::OnEnable() {
  UIManager* ui = UIManager::Instance();
  QuestsManager* quests = QuestsManager::Instance();
  if (ui && quests) {
    static constexpr const IntPref* kKeys[] = {&PrefKeys::Gas_StationTutorial, &PrefKeys::Hunt_Tutorial,
                                                         &PrefKeys::Quest_Tutorial2, &PrefKeys::Quest_Tutorial3,
                                                         &PrefKeys::Quest_Tutorial4};
    for (std::size_t k = 0; k < 5 && k < ui->quest_Btns.size(); ++k) {
      eng::Button* lock = ui->quest_Btns[k].get();
      if (!lock) continue;
      const int key = Prefs::Get(*kKeys[k]);
      const bool active = k < quests->Quests.size() && quests->Quests[k].questStatus.isActive;
      // Key 0 means the lesson is still ahead, and the lock then gives way as soon as the quest is
      // active. Key 1 removes the lock for good, and other values leave it as it is.
      if (key == 0) lock->gameObject().SetActive(!active);
      if (key == 1) lock->gameObject().SetActive(false);
    }
  }
  // The game is paused behind the panel; the tyres would go on hissing.
  CarManager* cars = CarManager::Instance();
  // The silenced_ test keeps a second opening without a close from recording the muted volumes,
  // which would leave the tyres silent for good.
  if (CarController* car = cars ? cars->playerCar.get() : nullptr; car && silenced_.empty()) {
    for (const eng::VehicleWheel& w : car->wheels) {
      eng::AudioSource* a = w.audio.get();
      if (!a) continue;
      silenced_.emplace_back(a);
      volumes_.push_back(a->volume);
      a->volume = 0.f;
    }
  }
  if (quests && quests->Lift_Quest) {
    if (eng::ScrollRect* s = scrollRect.get()) s->SetVerticalNormalizedPosition(0.1f);
  }
}

void Quest_Panel::OnDisable() {
  for (std::size_t i = 0; i < silenced_.size(); ++i) {
    // The two lists run in parallel by index, so a source that has gone is skipped without
    // shifting the others' volumes.
    if (eng::AudioSource* a = silenced_[i].get()) a->volume = volumes_[i];
  }
  silenced_.clear();
  volumes_.clear();
}

std::string Quest_Panel::MilesText(int k, const char* what) const {
  if (k < 0 || static_cast<std::size_t>(k) >= Quest_Values.size()) {
    eng::log::Error("Quest_Panel: Quest_Values has no entry " + std::to_string(k));
    return std::string(what) + " Quest will start soon, continue your journey";
  }
  // The entry is a total, not a distance from here: with 12.5 in the list and 10.2 miles driven
  // the text says 2.3.
  const float miles = Quest_Values[static_cast<std::size_t>(k)] - Prefs::Get(PrefKeys::carMiles);
  char m[32];
  std::snprintf(m, sizeof m, "%.1f", static_cast<double>(miles));
  return std::string(what) + " Quest will start after travelling " + m + " miles, continue your journey";
}

void Quest_Panel::PopUp(const std::string& text) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // The text is set before the panel is shown, so the panel does not open with the previous
  // message.
  if (eng::Text* t = ui->Quest_Text.get()) t->text = text;
  if (ui->Quest_Pop_Up_Panel) ui->Quest_Pop_Up_Panel->SetActive(true);
}

void Quest_Panel::Hunt_Button_Instruction() { PopUp(MilesText(1, "Hunting Animal")); }
void Quest_Panel::Engine_Oil_Button_Instruction() { PopUp(MilesText(2, "Refill Engine Oil")); }
void Quest_Panel::Coolant_Oil_Button_Instruction() { PopUp(MilesText(3, "Refill Coolant")); }
void Quest_Panel::Camp_Button_Instruction() { PopUp("Sleep In Camp Quest will start in Night"); }

void Quest_Panel::Reflect(eng::Reflector<Quest_Panel>& r) {
  using P = Quest_Panel;
  r.field("Quest_Values", &P::Quest_Values)
      .op("Hunt_Button_Instruction", &P::Hunt_Button_Instruction)
      .op("Engine_Oil_Button_Instruction", &P::Engine_Oil_Button_Instruction)
      .op("Coolant_Oil_Button_Instruction", &P::Coolant_Oil_Button_Instruction)
      .op("Camp_Button_Instruction", &P::Camp_Button_Instruction);
}

/*
 * Polls the use target every frame and turns it into one number, in tenths of a litre, with -1 for
 * nothing to show. Update() compares target and number with those it last acted on, and only a
 * difference moves the outline, rebuilds the text and calls Show(). The use button is handled
 * before that comparison, so it follows the target even when the read-out does not change.
 */
#include "survival/AimReadOut.h"

#include <cmath>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/ui/Text.h"
#include "survival/Pickable.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

void AimReadOut::Show(bool on) {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* readOut = ui ? ui->hitPointInfoText.get() : nullptr;
  if (!readOut) return;
  if (auto* text = readOut->GetComponent<eng::Text>()) text->text = on ? text_ : std::string(" ");
  readOut->SetActive(on);
  shown_ = on;
}

void AimReadOut::Update() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  auto* fps = player && player->activeInHierarchy() ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  eng::GameObject* target = fps && fps->useTargetUsable ? fps->useTarget.get() : nullptr;
  LevelManager* level = LevelManager::Instance();
  const bool handEmpty = !level || !level->isHandNotEmpty;
  // The use button is there to tap exactly while the use ray is on something usable.
  if (UIManager* ui = UIManager::Instance()) {
    eng::GameObject* use = ui->UseButton.get();
    if (use && use->activeSelf() != (target != nullptr)) use->SetActive(target != nullptr);
  }

  int value = -1;
  Pickable* can = target && handEmpty ? target->GetComponent<Pickable>() : nullptr;
  RCCCarHandler* handler = nullptr;
  if (can) {
    // Whole litres for a can: 2.4 gives 20 and 2.6 gives 30, so a change of quantity within the
    // same rounded litre does not rebuild the text.
    value = static_cast<int>(std::lround(can->quantity)) * 10;
  } else if (target && (target->name == "WaterLid" || target->name == "EngineoilLid")) {
    CarManager* cars = CarManager::Instance();
    CarController* car = cars ? cars->playerCar.get() : nullptr;
    handler = car ? car->gameObject().GetComponent<RCCCarHandler>() : nullptr;
    if (car) {
      // Each fluid has its own scale per litre: coolant at 50 is 2.5 litres and value 25, oil at
      // 50 is 4 litres and value 40.
      const float litres = target->name == "WaterLid" ? car->_currentWaterCoolent / 20.f : car->_currentEngineOil / 12.5f;
      value = static_cast<int>(std::lround(litres * 10.f));
    }
  }
  if (target == lastTarget_ && value == lastValue_) return;
  // The old outline goes off before the new one comes on, and only when the outlined can changes;
  // a new quantity alone leaves it as it is.
  if (outlined_.get() != (can ? target : nullptr)) {
    GlowingMaterial_Setting::SetGlowing(outlined_, false);
    outlined_ = can ? target : nullptr;
    GlowingMaterial_Setting::SetGlowing(outlined_, true);
  }
  lastTarget_ = target;
  lastValue_ = value;
  if (value < 0) {
    if (shown_) Show(false);
    return;
  }
  text_ = can ? RCCCarHandler::CanReadOut(can->pickableIndex, can->quantity) : handler->LidReadOut(target->name);
  Show(true);
}

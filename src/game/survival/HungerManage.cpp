/*
 * Drains the player's hunger points over time and turns them into the bar text, the movement
 * speeds and a low-hunger warning. Start() fills the points and launches two routines: one takes a
 * point per interval of real time, the other checks the warning every 0.1 seconds. Code here that
 * changes the points calls UpdateHunger() and ApplySpeeds() afterwards, or the bar and speeds
 * would lag behind. The warning shares the driving pop-up and the car's `_lubAlert` flag with
 * other alerts, so `warningInCar_` records when the hunger words were put there.
 */
#include "survival/HungerManage.h"

#include <algorithm>
#include <cmath>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

eng::Text* TextOf(eng::GameObject* go) {
  if (!go) return nullptr;
  if (auto* t = go->GetComponent<eng::Text>()) return t;
  return go->GetComponentInChildren<eng::Text>(true);
}

// Touches the object only on a change, as the warning step calls this about ten times a second.
void Show(eng::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

bool DrivingUiShown() {
  ReferenceManager* refs = ReferenceManager::Instance();
  if (!refs) return false;
  for (eng::GameObject* canvas : {refs->drivingControlsCanvas.get(), refs->autoDriveControlsCanvas.get()}) {
    if (canvas && canvas->activeInHierarchy()) return true;
  }
  return false;
}

CarController* Car() {
  CarManager* cars = CarManager::Instance();
  return cars ? cars->playerCar.get() : nullptr;
}

}  // namespace

// Both 30 and 50 fall in the middle row: 29.9 gives 2 and 4.5, 50 gives 2.75 and 6.5, 50.1 gives
// 3.25 and 9.5.
HungerManage::Speeds HungerManage::SpeedsFor(float h) {
  if (h < 30.f) return {2.f, 4.5f};
  if (h <= 50.f) return {2.75f, 6.5f};
  return {3.25f, 9.5f};
}

void HungerManage::Start() {
  if (!_FPSPlayer) _FPSPlayer = gameObject().GetComponent<eng::FirstPersonController>();
  FPSWalkerComponent = _FPSPlayer;
  eng::FirstPersonController* fps = _FPSPlayer.get();
  if (!fps) {
    eng::log::Error("HungerManage: no first-person player; hunger does not run");
    return;
  }
  fps->hungerPoints = 100.f;
  UpdateHunger();
  ApplySpeeds();
  UIManager* ui = UIManager::Instance();
  if (ui && !fps->usePlayerHunger) Show(ui->hungerBarParent.get(), false);
  StartRoutine(CalculateHunger());
  StartRoutine(Hunger_Strike_Ui_Show());
}

void HungerManage::UpdateHunger() {
  eng::FirstPersonController* fps = _FPSPlayer.get();
  UIManager* ui = UIManager::Instance();
  if (!fps || !ui || fps->hitPoints < 1.f) return;
  eng::GameObject* bar = ui->hungerBarParent.get();
  // The number is looked for on the bar's second child, so a bar with fewer than two children is
  // left without an update.
  eng::Text* text = bar && bar->childCount() > 1 ? TextOf(bar->child(1)) : nullptr;
  if (!text) return;
  // Halves go to the even neighbour, as the bar always showed them.
  const long shown = std::lrint(static_cast<double>(fps->hungerPoints));
  // Under the default rounding mode 62.5 shows as 62 and 63.5 as 64.
  text->text = std::to_string(shown) + " / " + std::to_string(std::lrint(fps->maxHungerPoints));
}

void HungerManage::AddHunger(float points) {
  eng::FirstPersonController* fps = _FPSPlayer.get();
  if (!fps) return;
  fps->hungerPoints = std::min(fps->hungerPoints + points, 100.f);
  UpdateHunger();
  ApplySpeeds();
}

void HungerManage::ApplySpeeds() {
  eng::FirstPersonController* walker = FPSWalkerComponent.get();
  if (!walker) return;
  const Speeds s = SpeedsFor(walker->hungerPoints);
  walker->walkSpeed = s.walk;
  walker->sprintSpeed = s.sprint;
}

eng::Routine HungerManage::CalculateHunger() {
  while (_FPSPlayer) {
    eng::FirstPersonController* fps = _FPSPlayer.get();
    UIManager* ui = UIManager::Instance();
    if (!fps->usePlayerHunger) {
      // Switched off: the bar stays hidden and the level stands; look again later, never in a spin.
      if (ui) Show(ui->hungerBarParent.get(), false);
      co_await eng::WaitRealtime{kIdlePoll};
      continue;
    }
    if (ui) Show(ui->hungerBarParent.get(), true);
    if (fps->hungerInterval > 0.f && std::isfinite(fps->hungerInterval)) {
      co_await eng::WaitRealtime{fps->hungerInterval};
    } else {
      // A zero or bad interval would spin within one frame; one point a frame at most.
      co_await eng::NextFrame{};
    }
    // Read again after the wait, during which the player may have been destroyed or hunger
    // switched off; in either case no point is taken.
    fps = _FPSPlayer.get();
    if (!fps) co_return;
    if (!fps->usePlayerHunger) continue;
    fps->hungerPoints = std::max(fps->hungerPoints - 1.f, 0.f);
    UpdateHunger();
    ApplySpeeds();
  }
}

eng::Routine HungerManage::Hunger_Strike_Ui_Show() {
  for (;;) {
    co_await eng::Wait{0.1f};
    HungerWarningStep();
  }
}

void HungerManage::HungerWarningStep() {
  eng::FirstPersonController* fps = _FPSPlayer.get();
  UIManager* ui = UIManager::Instance();
  CarController* car = Car();
  if (!fps || !ui || !car) return;
  eng::GameObject* onFoot = ui->HungerTextPopUp.get();
  eng::GameObject* inCar = ui->lubricantTextPopUp.get();
  const float h = fps->hungerPoints;
  const bool driving = DrivingUiShown();
  if (h < kWarningBelow && fps->usePlayerHunger) {
    // While `_lubAlert` is set the driving pop-up is left alone; setting it here therefore also
    // keeps later steps from writing the same words again.
    if (driving && !car->_lubAlert) {
      Show(onFoot, false);
      car->_lubAlert = true;
      if (eng::Text* t = TextOf(inCar)) {
        t->fontSize = 40.f;
        t->text = kWarningText;
      }
      Show(inCar, true);
      warningInCar_ = true;
      oneTime = false;
    } else if (!driving) {
      if (eng::Text* t = TextOf(onFoot)) {
        t->fontSize = 40.f;
        t->text = kWarningText;
      }
      Show(onFoot, true);
      // The driving pop-up goes only when it is ours: a fluid warning stays for when the player is back.
      if (warningInCar_) Show(inCar, false);
      warningInCar_ = false;
      car->_lubAlert = true;
      oneTime = false;
    }
    return;
  }
  // `oneTime` closes this branch after one run until a new warning clears it. It also needs the
  // driving controls on screen: when the points recover on foot, only the hiding at the end of
  // this method happens, and `_lubAlert` is cleared once the player drives again.
  if (car->_lubAlert && driving && !oneTime) {
    oneTime = true;
    eng::Text* t = TextOf(inCar);
    if (t) t->fontSize = 60.f;
    Show(onFoot, false);
    car->_lubAlert = false;
    // The cleared warning must not leave the hunger words standing in the driving pop-up.
    if (warningInCar_ || (t && t->text == kWarningText)) Show(inCar, false);
    warningInCar_ = false;
    return;
  }
  Show(onFoot, false);
}

void HungerManage::Reflect(eng::Reflector<HungerManage>& r) {
  r.field("_FPSPlayer", &HungerManage::_FPSPlayer)
      .field("FPSWalkerComponent", &HungerManage::FPSWalkerComponent)
      .op("UpdateHunger", &HungerManage::UpdateHunger)
      .op("HungerWarningStep", &HungerManage::HungerWarningStep);
}

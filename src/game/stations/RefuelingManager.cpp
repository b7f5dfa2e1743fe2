/*
 * Runs one fuel order from the opening of the dial to the bill. StartFueling sets the target and
 * limits, and WaitForPopUp opens the gate that FixedUpdate waits behind. While the button is held,
 * FixedUpdate turns the needle, and the litres are derived from its angle.
 * CheckAccuracyAndCompletion ends the pour and works out the price; Returning then charges it,
 * fills the tank, sends the nozzle home and resets the meter. refuelingMode stays set for that
 * whole path, so orders cannot overlap.
 */
#include "stations/RefuelingManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tweens.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "quests/QuestRecords.h"
#include "services/AnalyticsInitialize.h"
#include "stations/GasPumpScript.h"
#include "stations/StationLinks.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

using stations::SetShown;

namespace {

// snprintf cuts a longer number at 31 characters instead of writing past the buffer.
std::string Fixed(float value, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  return buf;
}

void SetText(const eng::Ref<eng::Text>& t, std::string s) {
  if (eng::Text* text = t.get()) text->text = std::move(s);
}

RCCCarHandler* Handler(CarController* car) { return car ? car->gameObject().GetComponent<RCCCarHandler>() : nullptr; }

}  // namespace

void RefuelingManager::Reflect(eng::Reflector<RefuelingManager>& r) {
  using M = RefuelingManager;
  r.field("targetNeedle", &M::targetNeedle)
      .field("progressNeedle", &M::progressNeedle)
      .field("currentAmountText", &M::currentAmountText)
      .field("fuelOrderedText", &M::fuelOrderedText)
      .field("accuracyText", &M::accuracyText)
      .field("touchHold", &M::touchHold)
      .field("workAble", &M::workAble)
      .field("waitToStart", &M::waitToStart)
      .field("refuelingMode", &M::refuelingMode)
      .field("pressedFueling", &M::pressedFueling)
      .field("targetNeedleAngleZ", &M::targetNeedleAngleZ)
      .field("progressNeedleAngleZ", &M::progressNeedleAngleZ)
      .field("factor", &M::factor)
      .field("fuelOrdered", &M::fuelOrdered)
      .field("upperLimit", &M::upperLimit)
      .field("lowerLimit", &M::lowerLimit)
      .field("currentFuelAmount", &M::currentFuelAmount)
      .field("accuracy", &M::accuracy)
      .field("fuelSoldEarned", &M::fuelSoldEarned)
      .field("totalEarned", &M::totalEarned)
      .field("fuelButton", &M::fuelButton)
      .op("StartFueling", &M::StartFueling)
      .op("PressFueling", &M::PressFueling)
      .op("UnPressFueling", &M::UnPressFueling);
}

void RefuelingManager::Start() {
  // Replaces any value given through the reflected field. It is the number of degrees per litre,
  // so an order of 40 litres puts the target needle 88 degrees below the zero angle.
  factor = 2.2f;
  if (CarManager* cars = CarManager::Instance()) playerCar = cars->playerCar;
  if (RCCCarHandler* h = Handler(playerCar.get())) carFuelCamera = h->fuelCorkCam;
}

void RefuelingManager::SetNeedleAngle(const eng::Ref<eng::GameObject>& needle, float angle) {
  if (eng::GameObject* n = needle.get()) n->transform().SetLocalEulerAngles({0.f, 0.f, angle});
}

void RefuelingManager::SetFillSound(bool on) {
  SoundManager* sounds = SoundManager::Instance();
  eng::AudioSource* fill = sounds ? sounds->fuelFillSource.get() : nullptr;
  if (!fill) return;
  if (on) {
    fill->Play();
  } else {
    fill->Stop();
  }
}

void RefuelingManager::StartFueling(float fuelToFill) {
  // Ordering nothing (or less) would bill a negative amount, that is pay the player.
  if (!(fuelToFill > 0.f)) {
    eng::log::Error("RefuelingManager: an order of " + Fixed(fuelToFill, 2) + " litres was ignored");
    return;
  }
  // A refuelling is not over until its reset: a second one would be wiped by the first one's reset.
  if (refuelingMode) {
    eng::log::Debug("RefuelingManager: a refuelling is still running; the new order was ignored");
    return;
  }
  SetShown(carFuelCamera, true);
  fuelOrdered = fuelToFill;
  refuelingMode = true;
  workAble = true;
  SetText(fuelOrderedText, std::to_string(static_cast<int>(std::lround(fuelOrdered))) + ".00");
  currentFuelAmount = 0.f;
  // The band is lopsided, 10% over and 5% under: an order of 40 litres accepts 38 up to just below
  // 44.
  upperLimit = fuelOrdered + 0.1f * fuelOrdered;
  lowerLimit = fuelOrdered - 0.05f * fuelOrdered;
  SetText(currentAmountText, "0.00");
  SetText(accuracyText, std::to_string(static_cast<int>(accuracy)) + ".00");
  AdjustingNeedleAndFuel();
  SetNeedleAngle(targetNeedle, targetNeedleAngleZ);
  if (ReferenceManager* refs = ReferenceManager::Instance()) SetShown(refs->FpsCanvas, false);
  StartRoutine(WaitForPopUp());
  // The pref is set with the first report, so later orders do not send the event again.
  if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance(); analytics && Prefs::Get(PrefKeys::Tutorial_6) == 0) {
    Prefs::Set(PrefKeys::Tutorial_6, 1);
    analytics->Tutorial_6_FuelingStarted();
  }
}

eng::Routine RefuelingManager::WaitForPopUp() {
  co_await eng::Wait(0.2f);
  if (UIManager* ui = UIManager::Instance()) SetShown(ui->refillMeterPanel, true);
  // FixedUpdate returns at once until this is set, so holding the button early pours nothing
  // before the panel is up.
  waitToStart = true;
}

// The needle's angle is the source of the amount: currentFuelAmount is recomputed from it each
// time, not added up.
void RefuelingManager::AdjustingNeedleAndFuel() {
  targetNeedleAngleZ = kZeroAngle - fuelOrdered * factor;
  currentFuelAmount = LitresAt(progressNeedleAngleZ);
  // One decimal is shown with a fixed zero after it, so 12.34 litres reads "12.30".
  SetText(currentAmountText, Fixed(currentFuelAmount, 1) + "0");
}

void RefuelingManager::FixedUpdate() {
  if (!waitToStart) return;
  auto turn = [this] {
    progressNeedleAngleZ -= kStepDegrees;
    SetNeedleAngle(progressNeedle, progressNeedleAngleZ);
  };
  if (workAble) {
    if (pressedFueling) {
      // soundPlayed is true while the sound is off and ready to start. Clearing it here starts the
      // sound once per press and not on every physics step.
      if (soundPlayed) {
        SetFillSound(true);
        soundPlayed = false;
      }
      touchHold = true;
      AdjustingNeedleAndFuel();
      turn();
    } else {
      SetFillSound(false);
      soundPlayed = true;
      touchHold = false;
    }
  } else if (touchHold) {
    AdjustingNeedleAndFuel();
    turn();
  }
  // Skipped once workAble is false, so an order is settled, and Returning started, a single time.
  if (workAble) CheckAccuracyAndCompletion();
}

// Reaching the upper limit ends the order even with the button held. Inside the band it ends on
// release. Below the lower limit a release ends nothing, and the player can press again to go on.
void RefuelingManager::CheckAccuracyAndCompletion() {
  if (currentFuelAmount >= upperLimit) {
    touchHold = false;
    workAble = false;
    accuracy = 0.f;
  } else if (currentFuelAmount >= lowerLimit && !touchHold) {
    workAble = false;
    // nearbyint rounds halves to the even neighbour.
    if (currentFuelAmount == fuelOrdered) {
      accuracy = 10.f;
    } else if (currentFuelAmount < fuelOrdered) {
      // Short pours lose 2 points per step. With 40 ordered and a lower limit of 38, 39 litres
      // gives 2.5, which rounds to 2, for an accuracy of 6.
      const float r = std::nearbyint(5.f * (fuelOrdered - currentFuelAmount) / (fuelOrdered - lowerLimit));
      accuracy = 10.f - 2.f * r;
    } else {
      // Overshoot loses 1 point per step: 41 litres against an upper limit of 44 gives 2.5,
      // rounded to 2, for an accuracy of 8.
      const float r = std::nearbyint(10.f * (currentFuelAmount - fuelOrdered) / (upperLimit - fuelOrdered));
      accuracy = 10.f - r;
    }
    SetText(accuracyText, std::to_string(static_cast<int>(accuracy)) + ".0");
  }
  if (workAble) return;
  if (eng::GameObject* needle = progressNeedle.get(); needle && needle->child(0)) {
    if (auto* image = needle->child(0)->GetComponent<eng::Image>()) image->color = needleColor;
  }
  SetFillSound(false);
  // Fuel poured past the order is not billed.
  fuelSoldEarned = std::min(currentFuelAmount, fuelOrdered) * static_cast<float>(stations::GasolinePricePerLitre());
  // The cast drops any fraction of the price.
  totalEarned = static_cast<int>(fuelSoldEarned);
  StartRoutine(Returning());
}

// Spreads the ending over timed steps and still reads totalEarned and currentFuelAmount after its
// waits. That is why ResetMeter comes last and why refuelingMode must stay set until then.
eng::Routine RefuelingManager::Returning() {
  co_await eng::Wait(0.5f);
  stations::ChargeCash(totalEarned);
  SoundManager* sounds = SoundManager::Instance();
  if (eng::GameObject* needle = progressNeedle.get()) {
    if (auto* anim = needle->GetComponent<eng::Animator>()) anim->SetTrigger("movingNeedleVib");
  }
  if (eng::Text* text = accuracyText.get()) {
    if (eng::Engine* e = gameObject().engine()) {
      eng::Tweens::Of(*e).Scale(text->transform(), {1.5f, 1.5f, 1.f}, 1.f).SetEase(eng::Ease::OutBack);
    }
    text->color = {1.f, 0.92f, 0.016f, 1.f};
  }
  if (sounds) sounds->NeedleSoundPlay();
  co_await eng::Wait(1.5f);
  UIManager* ui = UIManager::Instance();
  if (ui && ui->refillMeterPanel) {
    if (auto* anim = ui->refillMeterPanel->GetComponent<eng::Animator>()) anim->SetTrigger("popDown");
  }
  co_await eng::Wait(0.5f);
  // The bill was charged above; a refill outside the refuel quest earns only its 10 XP here.
  if (!stations::CompleteQuestIfRunning(QuestIndex::Refuel)) stations::RewardXp(10);

  // The car found in Start is preferred; the manager is asked again if that reference is empty.
  CarController* car = playerCar.get();
  if (!car) {
    if (CarManager* cars = CarManager::Instance()) car = cars->playerCar.get();
  }
  if (ui) SetShown(ui->lubricantTextPopUp, false);
  if (car) {
    car->_lubAlert = false;
    // All the fuel poured goes into the tank, including the part above the order that was not
    // billed.
    car->fuelTank += currentFuelAmount;
    if (ui && ui->gasolineFillBar) ui->gasolineFillBar->fillAmount = car->fuelTank / car->fuelTankCapacity;
    Prefs::Set(PrefKeys::carFuel, car->fuelTank);
    car->isFuelEnd = false;
  }
  SetShown(carFuelCamera, false);
  ReferenceManager* refs = ReferenceManager::Instance();
  if (refs) {
    SetShown(refs->FpsPlayer, true);
    SetShown(refs->FpsCanvas, true);
  }
  if (ui) SetShown(ui->refillMeterPanel, false);
  // ResetMeter leaves this angle alone, so it has to be restored here. Otherwise the next order
  // would start with the litres of this one.
  progressNeedleAngleZ = kZeroAngle;
  SetNeedleAngle(targetNeedle, kZeroAngle);
  SetNeedleAngle(progressNeedle, kZeroAngle);
  if (RCCCarHandler* handler = Handler(car)) {
    // Using the pump while its nozzle was in the car leaves no pump to send it back to.
    if (GasPumpScript* pump = handler->_currentGasPump.get()) {
      pump->BackFromCarToPump();
    } else {
      eng::log::Debug("RefuelingManager: no pump to send the nozzle back to");
    }
    if (eng::GameObject* cork = handler->fuelCork.get()) {
      cork->transform().SetLocalEulerAngles({0.f, 0.f, 0.f});
      if (auto* glow = cork->GetComponent<GlowingMaterial_Setting>()) glow->Remove_Glowing();
    }
  }
  co_await eng::Wait(2.f);
  if (refs) SetShown(refs->FpsCanvas, true);
  ResetMeter();
  // Cleared after the reset, so a new order cannot be accepted and then wiped.
  refuelingMode = false;
}

// Undoes the enlarged, coloured accuracy text and the needle's colour along with the numbers.
// Clearing waitToStart closes the gate in FixedUpdate until the next order's panel is up.
void RefuelingManager::ResetMeter() {
  if (eng::GameObject* n = progressNeedle.get()) n->transform().SetLocalScale({1.f, 1.f, 1.f});
  targetNeedleAngleZ = 0.f;
  touchHold = false;
  waitToStart = false;
  fuelOrdered = upperLimit = lowerLimit = currentFuelAmount = accuracy = fuelSoldEarned = 0.f;
  totalEarned = 0;
  if (eng::Text* text = accuracyText.get()) {
    text->transform().SetLocalScale({1.f, 1.f, 1.f});
    text->color = {1.f, 1.f, 1.f, 1.f};
  }
  if (eng::GameObject* needle = progressNeedle.get(); needle && needle->child(0)) {
    if (auto* image = needle->child(0)->GetComponent<eng::Image>()) image->color = {1.f, 1.f, 1.f, 1.f};
  }
}

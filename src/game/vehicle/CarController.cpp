#include "vehicle/CarController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "animals/BasicCheractor.h"
#include "foundation/ConstantsManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "services/AdManager.h"
#include "vehicle/CarManager.h"

namespace {

// One mile of odometer per this many km/h held for one frame at 60 frames per second.
constexpr float kSpeedPerMileFrame = 96540.f;
constexpr float kReferenceFrameRate = 60.f;
constexpr float kIdleFuelRate = 0.0004f;    // below 10 km/h
constexpr float kMovingFuelRate = 0.065f;
constexpr float kIdleFuelSpeed = 10.f;      // km/h
constexpr float kLowFuel = 1.f;             // litres
constexpr float kLowFluid = 10.f;           // miles of engine oil or coolant
constexpr float kAidTopSpeed = 100.f;       // km/h: the acceleration aid helps up to here
constexpr float kAnimalPush = 10.f;         // impulse along the car's heading given to a hit animal
constexpr float kResetRaise = 5.f;          // m above the respawn point
constexpr float kFallOutDepth = 60.f;       // m below the respawn point: out of the world
constexpr float kRoadYaw = 90.f;            // the road runs along +X
constexpr float kMinEngineHeat = 15.f, kMaxEngineHeat = 120.f;
constexpr float kRoutineTick = 0.01f;
constexpr float kWrongWayDelay = 2.5f;

// 0..360 degrees; 90 faces +X.
float YawOf(const eng::Transform& t) {
  const glm::vec3 f = t.forward();
  float yaw = glm::degrees(std::atan2(f.x, f.z));
  if (yaw < 0.f) yaw += 360.f;
  return yaw;
}

// Rotation about the car's own forward axis, 0..360 degrees (0 upright, 90 or 270 on a side).
float RollOf(const eng::Transform& t) {
  float roll = glm::degrees(std::atan2(t.right().y, t.up().y));
  if (roll < 0.f) roll += 360.f;
  return roll;
}

eng::FirstPersonController* FpsCharacter() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  return player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
}

bool PlayerInCar() {
  const LevelManager* lm = LevelManager::Instance();
  return lm && lm->isPlayerInCar;
}

void SetFill(const eng::Ref<eng::Image>& bar, float amount, float capacity) {
  if (eng::Image* image = bar.get()) image->fillAmount = capacity > 0.f ? amount / capacity : 0.f;
}

void SetText(const eng::Ref<eng::Text>& label, const std::string& text) {
  if (eng::Text* t = label.get()) t->text = text;
}

void HidePopUp() {
  UIManager* ui = UIManager::Instance();
  if (eng::GameObject* panel = ui ? ui->popUpPanel.get() : nullptr) panel->SetActive(false);
}

}  // namespace

// ------------------------------------------------------------------ settings store

// Every read and write of the four car values goes through the cached ConstantsManager; a scene
// without one (a bare test scene) still keeps them, in the same store.
namespace {
struct CarKeys {
  std::string fuel, oil, coolant, miles;
};
CarKeys KeysOf(const ConstantsManager* cm) {
  if (cm) return {cm->carFuel, cm->carEngineOil, cm->carCoolent, cm->carMiles};
  return {std::string(PrefKeys::carFuel.key), std::string(PrefKeys::carEngineOil.key),
          std::string(PrefKeys::carCoolent.key), std::string(PrefKeys::carMiles.key)};
}
float Read(const ConstantsManager* cm, const std::string& key) {
  return cm ? cm->GetFloatPref(key) : Prefs::GetFloat(key, 0.f);
}
void Write(ConstantsManager* cm, const std::string& key, float value) {
  if (cm) {
    cm->SetPrefFloat(key, value);
  } else {
    Prefs::SetFloat(key, value);
  }
}
}  // namespace

// ------------------------------------------------------------------ lifecycle

void CarController::OnEnable() {
  _constantManager = ConstantsManager::Instance();
  _uiManager = UIManager::Instance();
}

void CarController::Start() {
  VehicleController::Start();
  if (!_constantManager) _constantManager = ConstantsManager::Instance();
  if (!_uiManager) _uiManager = UIManager::Instance();
  ConstantsManager* cm = _constantManager.get();
  const CarKeys keys = KeysOf(cm);
  _currentWaterCoolent = Read(cm, keys.coolant);
  _currentEngineOil = Read(cm, keys.oil);
  fuelTank = Read(cm, keys.fuel);
  _TotalMiles = Read(cm, keys.miles);
  UpdateUIValues();
}

void CarController::Update() {
  if (CheckCarLubricantStatus()) {
    AllEmptyNotice();
    UpdateBrakeParticles();  // the car does nothing else, but its smoke follows the brake
    return;
  }
  allEmptyNoticeShown_ = false;
  UpdateInputsAndGear();

  // Odometer. The distance is scaled by the frame time so that the miles per second do not depend on
  // the frame rate; at 60 frames per second one frame at S km/h counts S / 96540 miles.
  eng::Engine* e = gameObject().engine();
  const float dt = e ? e->clock().deltaTime : 0.f;
  frameWear_ = speed / kSpeedPerMileFrame;
  _currentMiles = frameWear_ * (dt * kReferenceFrameRate);
  _TotalMiles += _currentMiles;
  if (UIManager* ui = _uiManager.get()) SetText(ui->milesText, std::to_string(std::lround(_TotalMiles)) + " Miles");
  Write(_constantManager.get(), KeysOf(_constantManager.get()).miles, _TotalMiles);

  UpdateSound();
  ResetCar();
  if (useDamage) UpdateRepair();
  UpdateVisuals();

  // Health of player and car together: one repair offer, or game over, per death.
  eng::FirstPersonController* fps = FpsCharacter();
  LevelManager* lm = LevelManager::Instance();
  if (fps && lm && fps->hitPoints < 1.f && !lm->isPlayerDead) {
    lm->isPlayerDead = true;
    const AdManager* ads = AdManager::Instance();
    if (ads && ads->isRewardedVideoLoaded()) {
      lm->conFigurePopupPanel(
          "Repair your car otherwise progress lost", nullptr, false, 0,
          [](int) {
            if (LevelManager* level = LevelManager::Instance()) level->ShowRewardedVideo(0, AdRewardType::CarRepair);
          },
          true, 0, nullptr, false, 0, "Repair");
    } else {
      lm->GameOver();
    }
  }
}

void CarController::FixedUpdate() {
  if (CheckCarLubricantStatus()) {
    AllEmptyNotice();
    UpdateBrakeParticles();  // the car does nothing else, but its smoke follows the brake
    return;
  }
  allEmptyNoticeShown_ = false;
  FixedEngineAndWheels();
  if (UIManager* ui = _uiManager.get()) SetText(ui->MPHMeter, std::to_string(std::lround(speed)) + "  KM/H");

  const bool inCar = PlayerInCar();
  if (inCar) {
    EngineOil();
    EngineCoolant();
    LubricantAlert();
  }
  if (useFuelConsumption && inCar) Fuel();
  if (useEngineHeat) EngineHeat();
  FixedDrivingHelpers();
  OverrideCarSpeed();
}

// ------------------------------------------------------------------ fluids

void CarController::UpdateUIValues() {
  UIManager* ui = _uiManager.get();
  if (!ui) return;
  SetFill(ui->gasolineFillBar, fuelTank, fuelTankCapacity);
  SetFill(ui->engineOilFillBar, _currentEngineOil, engineOilAmount);
  SetFill(ui->waterFillBar, _currentWaterCoolent, waterCoolentAmount);
}

bool CarController::CheckCarLubricantStatus() const {
  return fuelTank <= 0.f && _currentEngineOil <= 0.f && _currentWaterCoolent <= 0.f;
}

void CarController::Fuel() {
  // The test reads the tank before this step's burn: the step that empties it stores 0, and the
  // notice comes with the next step.
  if (fuelTank > 0.f) {
    fuelConsumptionRate = speed < kIdleFuelSpeed ? kIdleFuelRate : kMovingFuelRate;
    eng::Engine* e = gameObject().engine();
    const float step = e ? e->clock().fixedDeltaTime : 0.f;
    fuelTank -= (engineRPM / 10000.f) * fuelConsumptionRate * step;
    fuelTank = std::clamp(fuelTank, 0.f, std::max(fuelTankCapacity, 0.f));
    if (UIManager* ui = _uiManager.get()) SetFill(ui->gasolineFillBar, fuelTank, fuelTankCapacity);
    Write(_constantManager.get(), KeysOf(_constantManager.get()).fuel, fuelTank);
  } else {
    isFuelEnd = true;
    ShowCarLubricantStatus();
  }
}

// Engine oil and coolant wear, once per physics step, by the distance a frame of the latest speed
// covers at 60 frames per second, so they wear at the same rate at any frame rate (the odometer's
// _currentMiles follows the real frame time). They may go below 0 in memory; the store keeps the
// last positive amount.
void CarController::EngineOil() {
  _currentEngineOil -= frameWear_;
  if (_currentEngineOil > 0.f) {
    if (UIManager* ui = _uiManager.get()) SetFill(ui->engineOilFillBar, _currentEngineOil, engineOilAmount);
    Write(_constantManager.get(), KeysOf(_constantManager.get()).oil, _currentEngineOil);
  } else {
    isEngineOilEnd = true;
    ShowCarLubricantStatus();
  }
}

void CarController::EngineCoolant() {
  _currentWaterCoolent -= frameWear_;
  if (_currentWaterCoolent > 0.f) {
    if (UIManager* ui = _uiManager.get()) SetFill(ui->waterFillBar, _currentWaterCoolent, waterCoolentAmount);
    Write(_constantManager.get(), KeysOf(_constantManager.get()).coolant, _currentWaterCoolent);
  } else {
    isWaterEnd = true;
    ShowCarLubricantStatus();
  }
}

void CarController::LubricantAlert() {
  if (_lubAlert) return;  // one warning until a refill (or the hunger warning) clears the latch
  const char* message = nullptr;
  if (fuelTank <= kLowFuel) {
    message = "GASOLINE RUNNING OUT !";
  } else if (_currentEngineOil <= kLowFluid) {
    message = "ENGINE OIL RUNNING OUT !";
  } else if (_currentWaterCoolent <= kLowFluid) {
    message = "COOLANT RUNNING OUT !";
  }
  if (!message) return;
  _lubAlert = true;
  ShowWarning(message);
}

void CarController::ShowWarning(const std::string& text) {
  UIManager* ui = _uiManager.get();
  eng::GameObject* popUp = ui ? ui->lubricantTextPopUp.get() : nullptr;
  if (!popUp) return;
  eng::Text* label = popUp->GetComponent<eng::Text>();
  if (!label) label = popUp->GetComponentInChildren<eng::Text>(true);
  if (label) label->text = text;
  popUp->SetActive(true);
}

// With all three fluids empty the car does nothing at all. The notice (and the put-out) comes once
// when the car gets into that state and again each time the player gets back in: raised on every
// frame it could not be closed, and the put-out would hold the player at the car.
void CarController::AllEmptyNotice() {
  if (allEmptyNoticeShown_ && !PlayerInCar()) return;
  allEmptyNoticeShown_ = true;
  ShowCarLubricantStatus();
}

void CarController::ShowCarLubricantStatus() {
  const char* message = nullptr;
  if (fuelTank <= 0.f) {
    message = "You don't have \n enough gasoline!!!";
  } else if (_currentEngineOil <= 0.f) {
    message = "You don't have \n enough engine oil!!!";
  } else if (_currentWaterCoolent <= 0.f) {
    message = "You don't have \n enough coolant!!!";
  }
  if (LevelManager* lm = LevelManager::Instance(); lm && message) {
    lm->conFigurePopupPanel(
        message,
        [](int) {
          if (LevelManager* level = LevelManager::Instance()) level->OnStoreBtnClick();
          HidePopUp();
        },
        true, 0, nullptr, false, 0, [](int) { HidePopUp(); }, true, 0, "");
  }
  if (CarManager* cars = CarManager::Instance()) cars->dDegisterRCCCar(0);
}

// ------------------------------------------------------------------ engine heat and the aid

void CarController::EngineHeat() {
  eng::Engine* e = gameObject().engine();
  const float dt = e ? e->clock().fixedDeltaTime : 0.f;
  engineHeat += (engineRPM / 10000.f) * engineHeatRate * dt;
  if (engineHeat > engineCoolingWaterThreshold) engineHeat -= engineCoolRate * dt;
  engineHeat -= (engineCoolRate / 10.f) * dt;
  engineHeat = std::clamp(engineHeat, kMinEngineHeat, kMaxEngineHeat);
}

eng::DriveButtons* CarController::GasPanel() const {
  if (eng::DriveButtons* own = driveButtons.get()) return own;
  if (!isPlayerVehicle()) return nullptr;
  eng::VehicleSceneManager* manager = eng::VehicleSceneManager::Instance();
  return manager ? manager->driveButtons.get() : nullptr;
}

void CarController::OverrideCarSpeed() {
  if (!isGrounded) return;
  verticalInput = speed > kAidTopSpeed ? 0.f : 1.f;
  const eng::DriveButtons* buttons = GasPanel();
  eng::Rigidbody* rb = rigid();
  eng::Engine* e = gameObject().engine();
  if (!buttons || !buttons->gasPressed() || !rb || !e) return;
  rb->velocity += transform().forward() * maxAcceleration * throttleInput * verticalInput * e->clock().fixedDeltaTime;
}

// ------------------------------------------------------------------ recovery

void CarController::ResetCar() {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  const float dt = e->clock().deltaTime;
  const bool inCar = PlayerInCar();
  const eng::Rigidbody* rb = rigid();

  // A car that has left the world (through the ground, over a wall) is falling, not stuck or
  // overturned, and would fall for ever: it is put back as soon as it is well below the road.
  if (rb && !rb->isKinematic && FellOutOfTheWorld()) {
    eng::log::Error("reset: the car fell out of the world; putting it back");
    PlaceAtRespawn();
    return;
  }

  if (speed < 5.f && rb && !rb->isKinematic && autoReset) {
    const float roll = RollOf(transform());
    if ((roll > 60.f && roll < 300.f) || (inCar && !isGrounded)) {
      resetTime += dt;
      if (resetTime > overturnResetTime) PlaceAtRespawn();
    }
  }
  // The timer is cleared only by a placement: time stuck in separate episodes adds up.
  if (speed <= 0.3f && inCar && (throttleInput > 0.f || brakeInput > 0.f)) {
    resetTime += dt;
    if (resetTime > stuckResetTime) PlaceAtRespawn();
  }
}

bool CarController::FellOutOfTheWorld() const {
  const CarManager* cars = CarManager::Instance();
  const eng::GameObject* point = cars ? cars->car_Positioning_Holder.get() : nullptr;
  if (!point) return false;
  return transform().position().y < point->transform().position().y - kFallOutDepth;
}

void CarController::PlaceAtRespawn() {
  reset();
  resetTime = 0.f;
}

void CarController::ResetVehicle() { PlaceAtRespawn(); }

void CarController::reset() {
  CarManager* cars = CarManager::Instance();
  eng::GameObject* point = cars ? cars->car_Positioning_Holder.get() : nullptr;
  if (!point) {
    eng::log::Error("reset: the scene has no car respawn point; the car stays where it is");
    return;
  }
  const glm::vec3 from = transform().position();
  const glm::vec3 to = point->transform().position() + glm::vec3(0.f, kResetRaise, 0.f);
  transform().SetPositionAndRotation(to, glm::angleAxis(glm::radians(kRoadYaw), glm::vec3(0.f, 1.f, 0.f)));
  char line[160];
  std::snprintf(line, sizeof line, "reset: the car is put back from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)", from.x, from.y,
                from.z, to.x, to.y, to.z);
  eng::log::Debug(line);
  // A car put back is at rest: it must not carry the speed of the crash or the spin of the roll.
  if (eng::Rigidbody* body = rigid()) {
    body->velocity = glm::vec3(0.f);
    body->angularVelocity = glm::vec3(0.f);
  }
}

// ------------------------------------------------------------------ stops and engine

void CarController::StopCarForShop() {
  eng::Transform& t = transform();
  t.SetRotation(glm::angleAxis(glm::radians(YawOf(t)), glm::vec3(0.f, 1.f, 0.f)));
  if (eng::Rigidbody* body = rigid()) {
    body->ResetInertiaTensor();
    body->velocity = glm::vec3(0.f);
    body->angularVelocity = glm::vec3(0.f);
  }
}

void CarController::StopCar() {
  eng::Transform& t = transform();
  t.SetRotation(glm::angleAxis(glm::radians(YawOf(t)), glm::vec3(0.f, 1.f, 0.f)));
  fuelInput = 0.f;
  engineRunning = false;
  canControl = false;
  if (eng::Rigidbody* body = rigid()) {
    body->ResetInertiaTensor();
    body->velocity = glm::vec3(0.f);
    body->angularVelocity = glm::vec3(0.f);
  }
}

void CarController::SetEngine(bool state) {
  if (state) {
    StartEngine();
  } else {
    fuelInput = 0.f;
    engineRunning = false;
  }
}

void CarController::SetCanControl(bool state) { canControl = state; }

// ------------------------------------------------------------------ wrong way

void CarController::CalculateDirection() {
  StopRoutine(direction_);  // one watcher at a time
  direction_ = StartRoutine(DirectionCalculate());
}

void CarController::StopCalculateDirection() { StopRoutine(direction_); }

eng::Routine CarController::DirectionCalculate() {
  co_await eng::Wait(1.f);
  for (;;) {
    if (!PlayerInCar()) co_return;
    if (_lubAlert) {  // a fluid warning is up: it keeps the text until it is cleared
      co_await eng::Wait(kRoutineTick);
      continue;
    }
    const float yaw = YawOf(transform());
    if (yaw > 230.f && yaw < 310.f) {
      if (direction == 1 && !inWrongWay) {
        inWrongWay = true;
        // The heading is not looked at again after the wait: one warning per episode.
        co_await eng::Wait(kWrongWayDelay);
        ShowWarning("Wrong Way!");
      }
    } else if (yaw > 60.f && yaw < 130.f) {
      inWrongWay = false;
      UIManager* ui = _uiManager.get();
      if (eng::GameObject* popUp = ui ? ui->lubricantTextPopUp.get() : nullptr) popUp->SetActive(false);
    }
    co_await eng::Wait(kRoutineTick);
  }
}

// ------------------------------------------------------------------ hits and repair

void CarController::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* other = collision.gameObject;
  if (!other) return;
  BasicCheractor* animal = other->GetComponent<BasicCheractor>();
  if (!animal && collision.rigidbody) animal = collision.rigidbody->gameObject().GetComponent<BasicCheractor>();
  if (animal) {
    eng::Rigidbody* animalBody = collision.rigidbody ? collision.rigidbody : animal->gameObject().GetComponent<eng::Rigidbody>();
    if (animalBody) animalBody->AddForce(transform().forward() * kAnimalPush, eng::ForceMode::Impulse);
    const eng::Rigidbody* body = rigid();
    const int damage = body ? static_cast<int>(glm::length(body->velocity)) : 0;
    const glm::vec3 point = collision.contacts.empty() ? animal->transform().position() : collision.contacts[0].point;
    animal->Take_Damage(point, damage, false);
  } else if (!collision.contacts.empty()) {
    ShowContactParticles(collision.contacts[0].point);
  }

  if (!IsDamagingCollision(collision) || other->tag == "Flesh") return;
  if (eng::FirstPersonController* fps = FpsCharacter()) fps->hitPoints -= 2.f * maximumDamage;
  if (CarManager* cars = CarManager::Instance()) cars->CarHitPoint -= 3.f * maximumDamage;
  ApplyCollisionDamage(collision);
}

void CarController::OnRepairFinished() {
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->isPlayerDead = false;
    lm->firstTimeShownTheRepairPopUp = false;
  }
  if (eng::FirstPersonController* fps = FpsCharacter()) fps->hitPoints = 100.f;
  if (CarManager* cars = CarManager::Instance()) cars->CarHitPoint = 100.f;
  repairNow = false;
}

// ------------------------------------------------------------------ fields

void CarController::Reflect(eng::Reflector<CarController>& r) {
  using C = CarController;
  r.base<eng::VehicleController>()
      .field("isFuelEnd", &C::isFuelEnd)
      .field("useFuelConsumption", &C::useFuelConsumption)
      .field("fuelTankCapacity", &C::fuelTankCapacity)
      .field("fuelTank", &C::fuelTank)
      .field("fuelConsumptionRate", &C::fuelConsumptionRate)
      .field("isEngineOilEnd", &C::isEngineOilEnd)
      .field("engineOilAmount", &C::engineOilAmount)
      .field("isWaterEnd", &C::isWaterEnd)
      .field("waterCoolentAmount", &C::waterCoolentAmount)
      .field("_currentMiles", &C::_currentMiles)
      .field("_TotalMiles", &C::_TotalMiles)
      .field("_currentEngineOil", &C::_currentEngineOil)
      .field("_currentWaterCoolent", &C::_currentWaterCoolent)
      .field("_lubAlert", &C::_lubAlert)
      .field("useEngineHeat", &C::useEngineHeat)
      .field("engineHeat", &C::engineHeat)
      .field("engineCoolingWaterThreshold", &C::engineCoolingWaterThreshold)
      .field("engineHeatRate", &C::engineHeatRate)
      .field("engineCoolRate", &C::engineCoolRate)
      .field("_constantManager", &C::_constantManager)
      .field("_uiManager", &C::_uiManager)
      .field("verticalInput", &C::verticalInput)
      .field("maxAcceleration", &C::maxAcceleration)
      .property("CheckCarLubricantStatus", [](const C& c) { return c.CheckCarLubricantStatus(); })
      .op("StopCar", &C::StopCar)
      .op("StopCarForShop", &C::StopCarForShop)
      .op("SetEngine", &C::SetEngine)
      .op("SetCanControl", &C::SetCanControl)
      .op("CalculateDirection", &C::CalculateDirection)
      .op("StopCalculateDirection", &C::StopCalculateDirection)
      .op("UpdateUIValues", &C::UpdateUIValues)
      .op("ShowCarLubricantStatus", &C::ShowCarLubricantStatus)
      .op("reset", &C::reset)
      .op("Fuel", &C::Fuel)
      .op("EngineOil", &C::EngineOil)
      .op("EngineCoolant", &C::EngineCoolant)
      .op("LubricantAlert", &C::LubricantAlert)
      .op("EngineHeat", &C::EngineHeat)
      .op("OverrideCarSpeed", &C::OverrideCarSpeed)
      .op("ResetCar", &C::ResetCar);
}

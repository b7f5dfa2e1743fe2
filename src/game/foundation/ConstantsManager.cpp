#include "foundation/ConstantsManager.h"

#include "foundation/Prefs.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"
#include "services/AdManager.h"
#include "services/AnalyticsInitialize.h"
#include "vehicle/CarManager.h"

void ConstantsManager::SetPrefInteger(const std::string& prefName, int value) { Prefs::SetInt(prefName, value); }
void ConstantsManager::SetPrefFloat(const std::string& prefName, float value) { Prefs::SetFloat(prefName, value); }
void ConstantsManager::SetPrefString(const std::string& prefName, const std::string& value) {
  Prefs::SetString(prefName, value);
}
int ConstantsManager::GetIntegerPref(const std::string& prefName) const { return Prefs::GetInt(prefName); }
float ConstantsManager::GetFloatPref(const std::string& prefName) const { return Prefs::GetFloat(prefName); }
std::string ConstantsManager::GetStringPref(const std::string& prefName) const { return Prefs::GetString(prefName); }

void ConstantsManager::FirstAd() {
  AdManager* ads = AdManager::Instance();
  if (!ads || ads->firstTimeAdShown) return;
  ads->ShowInterstitialAd();
  ads->firstTimeAdShown = true;
}

void ConstantsManager::Start() {
  const std::string saveName(SaveAndLoadDataManager::kGameSaveName);
  SaveAndLoadDataManager* saves = SaveAndLoadDataManager::Instance();
  if (!saves) eng::log::Error("ConstantsManager: the scene has no SaveAndLoadDataManager; the save file is skipped");

  if (saves) saves->RemoveLeftoverTempFiles(saveName);

  // 1. Data of an installation that predates the wipe is not carried over. A store that could not
  // be opened reads as new but is not: its file, and the save next to it, are the player's. A store
  // that replaced a damaged one is new, but the save beside it is intact and is kept.
  const eng::SettingsStore& store = Prefs::Store();
  if (!store.saving()) {
    eng::log::Error("ConstantsManager: the settings store cannot be used (" + store.unavailableReason() +
                    "); the one-time wipe is skipped and the save file is left as it is");
  } else if (Prefs::Get(PrefKeys::OnlyOneTime) == 0) {
    if (store.replacedDamaged()) {
      eng::log::Error("ConstantsManager: the settings were damaged and start afresh; the save file is kept");
    } else {
      if (saves) saves->DeleteData(saveName);  // a missing file is logged and the wipe goes on
      Prefs::DeleteAll();
    }
    Prefs::Set(PrefKeys::OnlyOneTime, 1);
  }

  // 2. First run.
  if (Prefs::Get(PrefKeys::tutorial) == 0) {
    Prefs::Set(PrefKeys::tutorial, FirstRunValues::tutorial);
    Prefs::Set(PrefKeys::currentXPs, FirstRunValues::currentXPs);
    Prefs::Set(PrefKeys::totalCash, FirstRunValues::totalCash);
    Prefs::Set(PrefKeys::carFuel, FirstRunValues::carFuel);
    Prefs::Set(PrefKeys::carEngineOil, FirstRunValues::carEngineOil);
    Prefs::Set(PrefKeys::carCoolent, FirstRunValues::carCoolent);
    Prefs::Set(PrefKeys::totalSecondsPassed, FirstRunValues::totalSecondsPassed);
  }

  // 3. A car refuelled at a pump means the gas-station lesson is behind the player.
  if (Prefs::Get(PrefKeys::GasHasBeenFilled) == 1) Prefs::Set(PrefKeys::Gas_StationTutorial, 1);

  // 4. Shop ownership and quest statuses (read only, so also while the store cannot save).
  if ((Prefs::Get(PrefKeys::OnlyOneTime) == 1 || !store.saving()) && saves) saves->LoadData(saveName);

  // 5-8.
  ApplyUpgrades();

  // 9.
  if (Prefs::Get(PrefKeys::Movement_Tutorial) == 0) {
    if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->Tutorial_1_Started();
  }
}

void ConstantsManager::ApplyUpgrades() {
  // Once an upgrade of a kind was bought, its stored value is the player's and is applied unchanged.
  if (Prefs::Get(PrefKeys::SpeedFirst) == 0) Prefs::Set(PrefKeys::SpeedUpgrade, FirstRunValues::SpeedUpgrade);
  if (Prefs::Get(PrefKeys::BrakeFirst) == 0) Prefs::Set(PrefKeys::BrakeUpgrade, FirstRunValues::BrakeUpgrade);
  if (Prefs::Get(PrefKeys::HandlingFirst) == 0) {
    Prefs::Set(PrefKeys::HandlingUpgrade, FirstRunValues::HandlingUpgrade);
  }
  const float speed = Prefs::Get(PrefKeys::SpeedUpgrade);
  const float brake = Prefs::Get(PrefKeys::BrakeUpgrade);
  const float handling = Prefs::Get(PrefKeys::HandlingUpgrade);

  CarManager::HandleStaticUpgrades = handling;
  CarManager* cars = CarManager::Instance();
  if (!cars) {
    eng::log::Error("ConstantsManager: the scene has no CarManager; the upgrades are not applied");
    return;
  }
  if (CarController* car = cars->playerCar.get()) {
    car->maxspeed = speed;
    car->brakeTorque = brake;
    // The simulation recomputes steerAngle every step from its low-speed angle, so the upgrade is
    // that angle too; otherwise the first physics step would undo it.
    car->steerAngle = handling;
    car->orgSteerAngle = handling;
  } else {
    eng::log::Error("ConstantsManager: CarManager has no player car; the upgrades are not applied to it");
  }
  cars->speedcounter = Prefs::Get(PrefKeys::SpeedCount);
  cars->Brakecounter = Prefs::Get(PrefKeys::BrakeCount);
  cars->Handlingcounter = Prefs::Get(PrefKeys::HandlingCount);
}

void ConstantsManager::Reflect(eng::Reflector<ConstantsManager>& r) {
  r.field("totalCash", &ConstantsManager::totalCash)
      .field("currentXPs", &ConstantsManager::currentXPs)
      .field("totalSecondsPassedInADay", &ConstantsManager::totalSecondsPassedInADay)
      .field("carMiles", &ConstantsManager::carMiles)
      .field("carFuel", &ConstantsManager::carFuel)
      .field("carEngineOil", &ConstantsManager::carEngineOil)
      .field("carCoolent", &ConstantsManager::carCoolent)
      .op("SetPrefInteger", &ConstantsManager::SetPrefInteger)
      .op("SetPrefFloat", &ConstantsManager::SetPrefFloat)
      .op("SetPrefString", &ConstantsManager::SetPrefString)
      .op("GetIntegerPref", &ConstantsManager::GetIntegerPref)
      .op("GetFloatPref", &ConstantsManager::GetFloatPref)
      .op("GetStringPref", &ConstantsManager::GetStringPref)
      .op("FirstAd", &ConstantsManager::FirstAd);
}

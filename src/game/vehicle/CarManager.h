#pragma once
// Owner of the player car and of its upgrade levels. This first version holds what the settings
// start-up fills in; entering and leaving the car, upgrades and driving modes are added by later work.
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "vehicle/CarController.h"

class CarManager : public Singleton<CarManager> {
 public:
  eng::Ref<CarController> playerCar;

  // Settings keys of the upgrades.
  std::string speedUpgrade{PrefKeys::SpeedUpgrade.key};
  std::string brakeUpgrade{PrefKeys::BrakeUpgrade.key};
  std::string HandlingUpgrade{PrefKeys::HandlingUpgrade.key};
  std::string speedCount{PrefKeys::SpeedCount.key};
  std::string BrakeCount{PrefKeys::BrakeCount.key};
  std::string HandlingCount{PrefKeys::HandlingCount.key};

  // Upgrade levels 0..10 of top speed, brakes and steering.
  int speedcounter = 0;
  int Brakecounter = 0;
  int Handlingcounter = 0;

  // Base steering angle the driving modes steer from; set from the handling upgrade at start-up.
  static inline float HandleStaticUpgrades = 0.f;

  static void Reflect(eng::Reflector<CarManager>& r) {
    r.field("playerCar", &CarManager::playerCar)
        .field("speedUpgrade", &CarManager::speedUpgrade)
        .field("brakeUpgrade", &CarManager::brakeUpgrade)
        .field("HandlingUpgrade", &CarManager::HandlingUpgrade)
        .field("speedCount", &CarManager::speedCount)
        .field("BrakeCount", &CarManager::BrakeCount)
        .field("HandlingCount", &CarManager::HandlingCount)
        .field("speedcounter", &CarManager::speedcounter)
        .field("Brakecounter", &CarManager::Brakecounter)
        .field("Handlingcounter", &CarManager::Handlingcounter)
        .field("HandleStaticUpgrades", &CarManager::HandleStaticUpgrades);
  }
};

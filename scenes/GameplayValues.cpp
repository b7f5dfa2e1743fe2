#include "scenes/GameplayValues.h"

namespace scenes {

namespace {

Quests Quest(int instruction, bool nightOnly, int cash, int xp) {
  Quests q;
  q.questInstructionsIndex = instruction;
  q.isRestrictedByNight = nightOnly;
  q.questRewards = {Reward1{cash, RequirementType::Cash}, Reward1{xp, RequirementType::XP}};
  return q;
}

GameplayValues MakeDefaults() {
  GameplayValues v;
  v.saveKeyText = "MapleWind7340958";

  //                    name              price  qty  bought  index
  v.maintenanceItems = {{"Coolant Can", 40, 2, false, 0},     // qty: litres in a full can
                        {"Engine Oil Can", 60, 4, false, 1},
                        {"Gasoline", 25, 1, false, 2}};       // price per litre, one litre a purchase
  //               name        price  bought  weapon slot
  v.weaponItems = {{"Knife", 100, false, 1},
                   {"Blowgun", 200, false, 2},
                   {"Crossbow", 350, false, 3},
                   {"Shotgun", 500, false, 4},
                   {"Rifle", 800, false, 5}};
  v.campItems = {{"Camp", 150, false, 0}};

  v.levelWiseCash = {50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 100};

  //                 instruction night  cash  xp
  v.quests = {Quest(2, false, 50, 20),    // refuel
              Quest(3, false, 60, 25),    // hunt
              Quest(4, false, 70, 30),    // engine oil
              Quest(5, false, 70, 30),    // coolant
              Quest(10, true, 100, 50),   // camp at night
              Quest(39, false, 150, 60)};  // passenger lift

  GameplayValues::CarConsumption& car = v.car;
  car.useFuelConsumption = true;
  car.fuelTankCapacity = 62.f;
  car.engineOilAmount = 50.f;
  car.waterCoolentAmount = 40.f;
  car.useEngineHeat = true;
  car.engineCoolingWaterThreshold = 60.f;
  car.engineHeatRate = 1.f;
  car.engineCoolRate = 1.f;
  car.maxAcceleration = 7.f;
  car.maximumDamage = 0.5f;
  car.minimumCollisionForce = 5.f;
  return v;
}

}  // namespace

const GameplayValues& DefaultGameplayValues() {
  static const GameplayValues values = MakeDefaults();
  return values;
}

}  // namespace scenes

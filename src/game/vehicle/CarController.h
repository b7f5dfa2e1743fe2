#pragma once
// The player car: the platform's vehicle simulation with the game's consumption model on top — fuel
// burnt by engine speed, engine oil and coolant worn by distance, the odometer, their gauges and their
// values in the settings store, the low-fluid alert and the empty-fluid notice that puts the player out
// of the car, the wrong-way warning, engine heat, the acceleration aid, recovery of a stuck or
// overturned car, the effect of hits on animals and on health, the end of a repair, and the stops the
// car manager uses when the player gets in or out.
#include <string>

#include "platform/time/Routine.h"
#include "platform/vehicle/VehicleController.h"

class ConstantsManager;
class UIManager;
namespace eng {
class DriveButtons;
}

class CarController : public eng::VehicleController {
 public:
  // The player's car waits for its driver: the car manager starts the engine when the player gets
  // in. An instant start at the car's own Start would come after the car manager's stop and leave
  // the engine running with nobody in the car.
  CarController() { runEngineAtAwake = false; }

  // ---- fluids: fuel in litres, engine oil and coolant in miles of driving, the odometer in miles
  bool isFuelEnd = false;
  bool useFuelConsumption = false;
  float fuelTankCapacity = 62.f;
  float fuelTank = 62.f;
  float fuelConsumptionRate = 0.1f;
  bool isEngineOilEnd = false;
  float engineOilAmount = 50.f;
  bool isWaterEnd = false;
  float waterCoolentAmount = 40.f;
  float _currentMiles = 0.f;  // distance of the latest frame
  float _TotalMiles = 0.f;
  float _currentEngineOil = 0.f;
  float _currentWaterCoolent = 0.f;
  bool _lubAlert = false;  // a warning text is up

  // ---- engine heat, 15..120
  bool useEngineHeat = false;
  float engineHeat = 15.f;
  float engineCoolingWaterThreshold = 60.f;
  float engineHeatRate = 1.f;
  float engineCoolRate = 1.f;

  eng::Ref<ConstantsManager> _constantManager;
  eng::Ref<UIManager> _uiManager;

  // ---- acceleration aid below 100 km/h
  float verticalInput = 0.f;
  float maxAcceleration = 7.f;

  // ---- operations other parts of the game call
  void StopCar();
  void StopCarForShop();
  void SetEngine(bool state);
  void SetCanControl(bool state);
  void CalculateDirection();
  void StopCalculateDirection();
  void UpdateUIValues();
  void ShowCarLubricantStatus();
  bool CheckCarLubricantStatus() const;
  void reset();

  // ---- the steps of the model, public so that tests and the console can run them one at a time
  void Fuel();
  void EngineOil();
  void EngineCoolant();
  void LubricantAlert();
  void EngineHeat();
  void OverrideCarSpeed();
  void ResetCar();

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  static void Reflect(eng::Reflector<CarController>& r);

 protected:
  void OnRepairFinished() override;
  void ResetVehicle() override;

 private:
  eng::Routine DirectionCalculate();
  void ShowWarning(const std::string& text);  // the warning line of the driving screen
  void AllEmptyNotice();                     // the notice of the all-empty guard, once per entry
  void PlaceAtRespawn();                     // reset() and a cleared recovery timer
  bool FellOutOfTheWorld() const;            // well below the respawn point
  eng::DriveButtons* GasPanel() const;       // the driving buttons this car reads
  eng::RoutineHandle direction_;
  bool allEmptyNoticeShown_ = false;  // raised since the car last had a fluid, player not back in
  float frameWear_ = 0.f;  // miles a 60 fps frame covers at the latest frame's speed
};

#pragma once
// The player car's controller with the game's consumption fields. This first version carries only
// the values the settings start-up touches and the fluid fields as plain data; the consumption
// model (burning fuel, wearing oil and coolant, reading and writing them in the store) and the
// vehicle-physics link are added by later work.
#include "platform/scene/GameObject.h"

class CarController : public eng::Component {
 public:
  // Driving limits; the settings start-up applies the stored upgrade values to the first three.
  float maxspeed = 220.f;            // km/h
  float brakeTorque = 2000.f;
  float steerAngle = 40.f;           // degrees
  float orgSteerAngle = 40.f;        // steering angle at low speed
  float highspeedsteerAngle = 15.f;  // steering angle at top speed

  // Fluids: fuel in litres, engine oil and coolant in miles of driving.
  float fuelTank = 0.f;
  float fuelTankCapacity = 62.f;
  float _currentEngineOil = 0.f;
  float engineOilAmount = 50.f;
  float _currentWaterCoolent = 0.f;
  float waterCoolentAmount = 40.f;
  float _currentMiles = 0.f;
  float _TotalMiles = 0.f;

  static void Reflect(eng::Reflector<CarController>& r) {
    r.field("maxspeed", &CarController::maxspeed)
        .field("brakeTorque", &CarController::brakeTorque)
        .field("steerAngle", &CarController::steerAngle)
        .field("orgSteerAngle", &CarController::orgSteerAngle)
        .field("highspeedsteerAngle", &CarController::highspeedsteerAngle)
        .field("fuelTank", &CarController::fuelTank)
        .field("fuelTankCapacity", &CarController::fuelTankCapacity)
        .field("_currentEngineOil", &CarController::_currentEngineOil)
        .field("engineOilAmount", &CarController::engineOilAmount)
        .field("_currentWaterCoolent", &CarController::_currentWaterCoolent)
        .field("waterCoolentAmount", &CarController::waterCoolentAmount)
        .field("_currentMiles", &CarController::_currentMiles)
        .field("_TotalMiles", &CarController::_TotalMiles);
  }
};

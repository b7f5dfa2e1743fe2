#pragma once
// The road's side of the player car: the respawn point the car manager holds, putting the car back on
// the road, and the throttle the stuck detector reads.
#include <string_view>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace world {

// The name the road builder gives the respawn point.
inline constexpr std::string_view kRespawnPointName = "car_Positioning_Holder";
// Where the car's reset() puts it: this far above the respawn point (facing down the road).
inline constexpr float kResetHeight = 5.f;

// The car's respawn point, or null (nothing to move) when the scene has none.
inline eng::GameObject* RespawnPoint() {
  CarManager* manager = CarManager::Instance();
  return manager ? manager->car_Positioning_Holder.get() : nullptr;
}

// Lets the car manager hold the respawn point made by the road builder.
inline void WireRespawnPoint(CarManager& manager, eng::GameObject& point) { manager.car_Positioning_Holder = &point; }

inline float ThrottleInput(const CarController& car) { return car.throttleInput; }

// Upright, facing down the road, kResetHeight above the respawn point.
inline void ResetCar(CarController& car) { car.reset(); }

}  // namespace world

#pragma once
// The gameplay scene as the headless runner starts it, in a data folder of its own, with the player
// at the wheel driving down the right-hand lane round the hurdles. Shared by the benches that drive.
//
// The car is driven the plain way: the player is put in it (the level's flag and the vehicle
// scene manager's registration) and the gas is held through SetInputs, with a little steering
// towards the right-hand lane so the car stays on the road for as long as the bench runs.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "scenario/GameHost.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "world/RoadTrigger.h"

namespace bench {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr int kGameplayScene = 1;
inline constexpr float kLaneZ = -1.75f;     // the right-hand lane; the road runs along +X
inline constexpr float kRoadEdgeZ = -2.7f;  // a car's width from the right-hand edge

// The game as the headless runner starts it, in a data folder of its own, with the player in the car.
class DrivingRig {
 public:
  DrivingRig() {
    eng::log::SetEchoToStderr(false);
    dir_ = std::filesystem::temp_directory_path() / ("trailmoor-driving-bench-" + std::to_string(::getpid()));
    scenario::HostOptions options;
    options.dataDir = dir_;
    host_ = scenario::GameHost::Create(options);
    if (!host_ || !host_->LoadScene(kGameplayScene)) return;
    Frame();
    CarManager* cars = CarManager::Instance();
    car_ = cars ? cars->playerCar.get() : nullptr;
    if (!car_) return;
    GetIn();
  }
  ~DrivingRig() {
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    eng::log::SetEchoToStderr(true);
  }
  DrivingRig(const DrivingRig&) = delete;
  DrivingRig& operator=(const DrivingRig&) = delete;

  bool ok() const { return car_ != nullptr; }
  eng::Engine& engine() { return host_->engine(); }
  CarController& car() { return *car_; }
  RoadGenerator& road() { return *RoadGenerator::Instance(); }
  PatchObjects& slot(int i) { return *road()._chunkArray[i]->GetComponent<PatchObjects>(); }

  // Puts the player in the driver's seat, the way the game's getting-in does, with the engine running.
  void GetIn() {
    if (CarManager* cars = CarManager::Instance()) cars->registerRCCCar(0);
    if (LevelManager* level = LevelManager::Instance()) level->isPlayerInCar = true;
    if (eng::VehicleSceneManager* vsm = eng::VehicleSceneManager::Instance()) vsm->RegisterPlayer(car_, true, true);
    car_->canControl = true;
    eng::Time::SetTimeScale(1.f);
    Steer();
  }

  // Full gas, steering to the lane centre and along the road; round the hurdles ahead by taking
  // the lane (or the edge of the road) farthest from them.
  void Steer() {
    const eng::Transform& t = car_->transform();
    const glm::vec3 p = t.position();
    float target = kLaneZ, best = -1.f;
    for (float lane : {kLaneZ, -kLaneZ, kRoadEdgeZ, -kRoadEdgeZ}) {
      float clearance = 100.f;
      for (const auto& h : road()._generatedObstacles) {
        const eng::GameObject* go = h.get();
        if (!go || !go->activeInHierarchy()) continue;
        const glm::vec3 q = go->transform().position();
        if (q.x > p.x - 4.f && q.x < p.x + 90.f) clearance = std::min(clearance, std::abs(q.z - lane));
      }
      if (clearance > best + 0.5f) {  // the nearer lane unless another is clearly better
        best = clearance;
        target = lane;
      }
    }
    const glm::vec3 forward = t.rotation() * glm::vec3(0.f, 0.f, 1.f);
    const float offset = p.z - target;  // across the road, from the chosen line
    const float heading = forward.z;    // the car's heading across the road
    const float steer = std::clamp(0.15f * offset + 2.f * heading, -1.f, 1.f);
    car_->SetInputs(1.f, 0.f, steer);
  }

  void Frame() { host_->Tick(kFrame); }
  void Drive() {
    Refill();
    Steer();
    Frame();
  }
  // The player tops the fluids up long before any runs out, so the trip never ends on an empty tank.
  void Refill() {
    if (car_->fuelTank < 0.5f * car_->fuelTankCapacity) car_->fuelTank = car_->fuelTankCapacity;
    if (car_->_currentEngineOil < 0.5f * car_->engineOilAmount) car_->_currentEngineOil = car_->engineOilAmount;
    if (car_->_currentWaterCoolent < 0.5f * car_->waterCoolentAmount) car_->_currentWaterCoolent = car_->waterCoolentAmount;
  }

  // Puts the car a few metres before the next chunk's crossing trigger, at its speed, and drives on
  // until the road has recycled (or a couple of seconds pass), then enters that chunk's patches.
  bool CrossNextChunk() {
    RoadGenerator& g = road();
    const int before = g.chunkId;  // changes with every crossing
    const GameObject* start = slot(g.currentChunkIndex + 1).startCollider.get();
    if (!start) return false;
    eng::Transform& t = car_->transform();
    const glm::vec3 at = start->transform().position();
    t.SetPositionAndRotation({at.x - 6.f, t.position().y, kLaneZ}, t.rotation());
    for (int i = 0; i < 120 && g.chunkId == before; ++i) Drive();
    PatchObjects& here = slot(g.currentChunkIndex);
    for (const auto& patch : here._patches) {
      if (eng::GameObject* entry = patch->FindChild("EntryTrigger")) {
        if (auto* trigger = entry->GetComponent<RoadTrigger>()) trigger->Fire();
      }
    }
    Drive();
    return true;
  }

 private:
  using GameObject = eng::GameObject;

  std::filesystem::path dir_;
  std::unique_ptr<scenario::GameHost> host_;
  CarController* car_ = nullptr;
};

}  // namespace bench

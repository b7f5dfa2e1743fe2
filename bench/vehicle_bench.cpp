// The player car and the walking player in steady play. Budget: the whole gameplay scene headless at
// 1000x real time, so one fixed step of the car (its ray-cast wheels, engine and tyres) must cost a
// small part of 20 us, and a steady step or frame must not touch the heap. Allocations are counted
// through global operator new plus the memory blocks Bullet took from the system.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleController.h"
#include "HeapCounter.h"


namespace {
using namespace eng;

constexpr double kStep = 0.02;
constexpr float kRoadHalfLength = 10000.f;  // m

std::uint64_t Allocations() { return bench::HeapAllocations() + PhysicsWorld::BulletAllocationCount(); }

// Exposes the car's own per-step work, to time it apart from Bullet's step.
class BenchCar : public VehicleController {
 public:
  void StepOnly() {
    FixedEngineAndWheels();
    FixedDrivingHelpers();
  }
};

// A 20 km straight road of 10 m quads (4,000 triangles) and a car on it with the gas button held.
struct RoadScene {
  Engine engine;
  BenchCar* car = nullptr;

  RoadScene() {
    GameObject& road = engine.CreateObject("Road");
    std::vector<glm::vec3> v;
    std::vector<std::uint32_t> idx;
    const int quads = static_cast<int>(2.f * kRoadHalfLength / 10.f);
    for (int k = 0; k <= quads; ++k) {
      const float z = -kRoadHalfLength + 10.f * static_cast<float>(k);
      v.push_back({-6.f, 0.f, z});
      v.push_back({6.f, 0.f, z});
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(quads); ++k) {
      const std::uint32_t a = 2 * k;
      idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    road.AddComponent<MeshCollider>().SetMesh(std::move(v), std::move(idx));

    GameObject& panel = engine.CreateObject("DrivingControls");
    for (const char* name : {"Gas", "Brake", "Left", "Right"}) panel.CreateChild(name).AddComponent<DriveButton>();
    DriveButtons& buttons = panel.AddComponent<DriveButtons>();

    GameObject& go = engine.CreateObject("Car");
    go.transform().SetPosition({0.f, 0.7f, -kRoadHalfLength + 50.f});
    go.AddComponent<Rigidbody>().mass = 1400.f;
    go.AddComponent<BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
    car = &go.AddComponent<BenchCar>();
    car->SetStandardWheels();
    car->maxspeed = 120.f;
    car->driveButtons = &buttons;
    buttons.gasButton->pressing = true;
    // Up through the gears to a steady cruise, so every buffer has reached its working size.
    for (int i = 0; i < 3000; ++i) Frame();
  }
  void Frame() {
    engine.Tick(kStep);
    // Back to the start of the road before its end; the car keeps its speed.
    Transform& t = car->transform();
    if (t.position().z > kRoadHalfLength - 100.f) t.SetPosition(t.position() - glm::vec3(0.f, 0.f, 2.f * kRoadHalfLength - 200.f));
  }
};

// One frame with one fixed step: the car's step, Bullet's step, contacts, the car's frame work.
void BM_CarOnRoadFrame(benchmark::State& state) {
  log::SetEchoToStderr(false);
  RoadScene scene;
  const std::uint64_t before = Allocations();
  for (auto _ : state) scene.Frame();
  const std::uint64_t allocs = Allocations() - before;
  state.SetItemsProcessed(state.iterations());  // simulated steps
  state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
  state.counters["kmh"] = scene.car->speed;
  state.counters["grounded"] = scene.car->groundedWheelCount();
}
BENCHMARK(BM_CarOnRoadFrame);

// The controller's own step alone: four wheel ray casts, suspension, engine, gearbox, tyres, anti-roll.
void BM_CarStepOnly(benchmark::State& state) {
  log::SetEchoToStderr(false);
  RoadScene scene;
  const std::uint64_t before = Allocations();
  for (auto _ : state) scene.car->StepOnly();
  const std::uint64_t allocs = Allocations() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarStepOnly);

// The player walking in circles on flat ground: sphere sweeps, ground snap, use ray, look.
void BM_PlayerWalkingFrame(benchmark::State& state) {
  log::SetEchoToStderr(false);
  Engine engine;
  GameObject& ground = engine.CreateObject("Ground");
  ground.transform().SetPosition({0.f, -0.5f, 0.f});
  ground.AddComponent<BoxCollider>(glm::vec3(200.f, 1.f, 200.f));
  GameObject& p = engine.CreateObject("Player");
  p.transform().SetPosition({0.f, 0.95f, 0.f});
  p.AddComponent<Rigidbody>().isKinematic = true;
  p.AddComponent<CapsuleCollider>(0.4f, 1.8f);
  p.CreateChild("PlayerCamera").transform().SetLocalPosition({0.f, 0.7f, 0.f});
  FirstPersonController& fps = p.AddComponent<FirstPersonController>();
  fps.readDeviceInput = false;
  fps.moveInput = {0.f, 1.f};
  auto frame = [&] {
    fps.AddLook({1.f, 0.f});  // a slow circle keeps it on the ground it stands on
    engine.Tick(kStep);
  };
  for (int i = 0; i < 500; ++i) frame();
  const std::uint64_t before = Allocations();
  for (auto _ : state) frame();
  const std::uint64_t allocs = Allocations() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["grounded"] = fps.isGrounded ? 1 : 0;
}
BENCHMARK(BM_PlayerWalkingFrame);

}  // namespace

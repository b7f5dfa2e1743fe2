// Physics costs in a steady road scene: 200 static tiles, 20 trigger zones, 5 driven bodies (one a
// compound car with a trigger sensor), one tile recycled every step. Budget: the whole gameplay
// frame headless at 1000x real time, so a fixed step of physics well under 20 us, and no heap
// allocation in a steady step. Allocations are counted through global operator new plus the blocks
// Bullet took from the system (Bullet allocates with malloc, through the physics facility's pool).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "HeapCounter.h"


namespace {
using namespace eng;

std::uint64_t Allocations() {
  return bench::HeapAllocations() + PhysicsWorld::BulletAllocationCount();
}

// Steers a body round an oval of trigger zones that stays on the tiles, as a car would drive the road.
class Driver : public Component {
 public:
  float phase = 0.f;
  const std::uint64_t* steps = nullptr;  // the scene's step count, which also runs without the engine
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<Rigidbody>();
    const float t = static_cast<float>(*steps) * 0.02f * 0.25f + phase;
    const glm::vec3 target(std::cos(t) * 30.f, 0.5f, std::sin(t) * 12.f);
    glm::vec3 toward = target - transform().position();
    toward.y = 0.f;
    rb->AddForce(toward * 4.f - rb->velocity * 1.5f, ForceMode::Acceleration);
  }
};

struct RoadScene {
  Engine engine;
  PhysicsWorld& world = PhysicsWorld::Of(engine);
  std::vector<GameObject*> tiles;
  std::vector<Rigidbody*> bodies;
  std::vector<Driver*> drivers;
  std::uint64_t step = 0;

  RoadScene() {
    log::SetEchoToStderr(false);
    for (int x = 0; x < 20; ++x) {
      for (int z = 0; z < 10; ++z) {
        GameObject& tile = engine.CreateObject("tile");
        tile.transform().SetPosition({-40.f + 4.f * x, -0.5f, -20.f + 4.f * z});
        tile.AddComponent<BoxCollider>(glm::vec3(4, 1, 4));
        tiles.push_back(&tile);
      }
    }
    for (int i = 0; i < 20; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 20.f;
      GameObject& zone = engine.CreateObject("zone");
      zone.transform().SetPosition({std::cos(a) * 30.f, 1.f, std::sin(a) * 12.f});
      zone.AddComponent<BoxCollider>(glm::vec3(3.f)).SetIsTrigger(true);
    }
    for (int i = 0; i < 5; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 5.f;
      GameObject& go = engine.CreateObject(i == 0 ? "car" : "crate");
      go.transform().SetPosition({std::cos(a) * 30.f, 0.6f, std::sin(a) * 12.f});
      auto& rb = go.AddComponent<Rigidbody>();
      rb.mass = i == 0 ? 1200.f : 50.f;
      rb.constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
      if (i == 0) {
        for (float zOff : {-1.f, 1.f}) {
          GameObject& part = engine.CreateObject("body", &go);
          part.transform().SetLocalPosition({0, 0, zOff});
          part.AddComponent<BoxCollider>(glm::vec3(1.8f, 1.f, 2.f));
        }
        // Reaches the zones it drives through, not the road below.
        GameObject& sensor = engine.CreateObject("sensor", &go);
        sensor.transform().SetLocalPosition({0, 2, 0});
        sensor.AddComponent<SphereCollider>(1.5f).SetIsTrigger(true);
      } else {
        go.AddComponent<BoxCollider>(glm::vec3(1.f));
      }
      drivers.push_back(&go.AddComponent<Driver>());
      drivers.back()->phase = a;
      drivers.back()->steps = &step;
      bodies.push_back(&rb);
    }
    for (int i = 0; i < 500; ++i) Frame();  // settle and grow every buffer to its working size
  }

  // Recycles a far tile each step, as the road streams chunks ahead of the player.
  void RecycleTile() {
    GameObject& tile = *tiles[step % 10];
    const glm::vec3 p = tile.transform().position();
    tile.transform().SetPosition({p.x, (step / 10) % 2 ? -0.5f : -0.49f, p.z});
    ++step;
  }
  void Frame() {
    RecycleTile();
    engine.Tick(0.02);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  RoadScene scene;
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    scene.RecycleTile();
    for (Driver* d : scene.drivers) d->FixedUpdate();
    const std::uint64_t before = Allocations();
    scene.world.FixedStep(0.02f);
    scene.world.DeliverContacts();
    allocs += Allocations() - before;
  }
  state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["pairs"] = static_cast<double>(scene.world.touchingPairCount());
  int grounded = 0;
  for (Rigidbody* rb : scene.bodies) grounded += std::abs(rb->transform().position().y - 0.5f) < 0.3f ? 1 : 0;
  state.counters["grounded"] = grounded;
}
BENCHMARK(BM_PhysicsStep)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The same scene through the engine: FixedUpdate of the drivers, the step, contact delivery.
void BM_EngineFrameWithPhysics(benchmark::State& state) {
  RoadScene scene;
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    scene.RecycleTile();
    const std::uint64_t before = Allocations();
    scene.engine.Tick(0.02);
    allocs += Allocations() - before;
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineFrameWithPhysics)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_RaycastDown(benchmark::State& state) {
  RoadScene scene;
  RaycastHit hit;
  float x = -30.f;
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = Allocations();
    benchmark::DoNotOptimize(scene.world.Raycast({x, 5.f, 3.f}, {0, -1, 0}, 20.f, hit));
    allocs += Allocations() - before;
    x = x > 30.f ? -30.f : x + 0.37f;
  }
  state.counters["allocs/ray"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaycastDown)->Repetitions(5)->ReportAggregatesOnly(true);

// Moving one static collider and a sync pass over all of them (only the moved one reaches Bullet:
// its transform and box, no rebuild).
void BM_SyncAfterMovingOneStatic(benchmark::State& state) {
  RoadScene scene;
  GameObject& tile = *scene.tiles[150];
  float y = -0.5f;
  for (auto _ : state) {
    y = y < -0.45f ? y + 0.001f : -0.5f;
    tile.transform().SetPosition({tile.transform().position().x, y, tile.transform().position().z});
    scene.world.SyncTransforms();
  }
}
BENCHMARK(BM_SyncAfterMovingOneStatic)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

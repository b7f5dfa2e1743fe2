// The whole gameplay scene headless with the player driving: what the game costs on one core.
// Budget: 1000x real time (simulated seconds per wall second), so one 20 ms physics step with its
// share of 60 fps frames in about 20 us; no heap allocation in a steady driving frame; resident
// memory and object count flat over thousands of chunk crossings.
// The driving itself is bench/DrivingRig.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "scenario/GameHost.h"
#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "world/RoadTrigger.h"
#include "DrivingRig.h"
#include "HeapCounter.h"

namespace {

using bench::DrivingRig;
using bench::kFrame;

std::uint64_t Allocations() { return bench::HeapAllocations() + eng::PhysicsWorld::BulletAllocationCount(); }

// Resident set size of this process in bytes (Linux), 0 when it cannot be read.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Simulated seconds per wall second of the driving scene, and the cost of one 60 fps frame.
void BM_DrivingScene(benchmark::State& state) {
  DrivingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no player car");
    return;
  }
  for (int i = 0; i < 600; ++i) rig.Drive();  // up to cruising speed
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = Allocations();
    rig.Drive();
    allocs += Allocations() - a;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["kmh"] = rig.car().speed;
  state.counters["km"] = rig.car().transform().position().x / 1000.0;
  state.counters["engine"] = rig.car().engineRunning ? 1 : 0;
}
BENCHMARK(BM_DrivingScene)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5);

// Heap allocations of a steady driving frame, away from chunk crossings: the first frames of a
// run are excluded, and so are the frames in which the road recycled a chunk. Argument 1: in the
// cockpit view, with the dashboard's wheel and needles turning. Argument 2: with the particles
// running: the brake button held (the car still drives on the rig's gas, and smokes under every
// wheel) and a contact puff every half second.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  DrivingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no player car");
    return;
  }
  if (state.range(0) == 1) {
    eng::VehicleCamera* camera = ReferenceManager::Instance()->activePlayerCamera.get();
    if (!camera) {
      state.SkipWithError("the gameplay scene has no car camera");
      return;
    }
    camera->SetCameraMode(eng::VehicleCameraMode::FPS);
  }
  const bool particles = state.range(0) == 2;
  if (particles) {
    const auto panels = rig.engine().FindObjectsOfType<eng::DriveButtons>();
    eng::DriveButton* brake = panels.empty() ? nullptr : panels.front()->brakeButton.get();
    if (!brake || rig.car().brakeParticles.empty() || !rig.car().contactParticles.get()) {
      state.SkipWithError("the player car has no brake button or no particles");
      return;
    }
    brake->pressing = true;
  }
  int frame = 0;
  for (int i = 0; i < 600; ++i) rig.Drive();
  std::uint64_t allocs = 0, heap = 0, frames = 0, worst = 0;
  for (auto _ : state) {
    const int chunk = rig.road().chunkId;
    const std::uint64_t a = Allocations();
    const std::uint64_t h = bench::HeapAllocations();
    if (particles && ++frame % 30 == 0) rig.car().ShowContactParticles(rig.car().transform().position());
    rig.Drive();
    const std::uint64_t n = Allocations() - a;
    if (rig.road().chunkId != chunk) continue;
    allocs += n;
    heap += bench::HeapAllocations() - h;
    worst = std::max(worst, n);
    ++frames;
  }
  // allocs/frame also counts the physics engine's own blocks, which come from its pool, not the heap.
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  state.counters["heap/frame"] = frames ? static_cast<double>(heap) / static_cast<double>(frames) : 0.0;
  state.counters["worst_frame"] = static_cast<double>(worst);
  if (particles) {
    int live = rig.car().contactParticles->aliveCount();
    for (const auto& g : rig.car().brakeParticles) {
      for (const auto& e : g.wheelEmitters) live += e.get() ? e->aliveCount() : 0;
    }
    state.counters["particles"] = live;
  }
}
BENCHMARK(BM_SteadyFrameAllocations)->Arg(0)->Arg(1)->Arg(2)->Iterations(3000);

// One chunk crossing driven through: the car reaches the next chunk's trigger, the road recycles,
// the patches are entered.
void BM_ChunkCrossingDriven(benchmark::State& state) {
  DrivingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no player car");
    return;
  }
  for (int i = 0; i < 600; ++i) rig.Drive();
  for (int i = 0; i < 8; ++i) rig.CrossNextChunk();
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = Allocations();
    rig.CrossNextChunk();
    allocs += Allocations() - a;
  }
  state.counters["allocs/crossing"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChunkCrossingDriven)->Unit(benchmark::kMillisecond)->Iterations(200);

// Resident size and object count after 100 and after 10,000 chunk crossings.
void BM_MemoryOverCrossings(benchmark::State& state) {
  for (auto _ : state) {
    DrivingRig rig;
    if (!rig.ok()) {
      state.SkipWithError("the gameplay scene has no player car");
      return;
    }
    for (int i = 0; i < 600; ++i) rig.Drive();
    for (int i = 0; i < 100; ++i) rig.CrossNextChunk();
    const double rss100 = static_cast<double>(ResidentBytes());
    const double objects100 = static_cast<double>(rig.engine().objectCount());
    for (int i = 100; i < 10000; ++i) rig.CrossNextChunk();
    const double rss10k = static_cast<double>(ResidentBytes());
    const double objects10k = static_cast<double>(rig.engine().objectCount());
    state.counters["rss_MB_100"] = rss100 / (1024.0 * 1024.0);
    state.counters["rss_MB_10000"] = rss10k / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = (rss10k - rss100) / (1024.0 * 1024.0);
    state.counters["objects_100"] = objects100;
    state.counters["object_growth"] = objects10k - objects100;
    state.counters["car_x_km"] = rig.car().transform().position().x / 1000.0;
  }
}
BENCHMARK(BM_MemoryOverCrossings)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <execinfo.h>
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
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "quests/QuestsManager.h"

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

// TRAILMOOR_TRACE_ALLOCS=1 prints a backtrace of every allocation in a steady frame to stderr
// (symbolise with addr2line), to find what a frame allocates.
bool TracingAllocations() {
  static const bool on = [] {
    const char* v = std::getenv("TRAILMOOR_TRACE_ALLOCS");
    return v && *v && *v != '0';
  }();
  return on;
}
std::uint64_t gTracedFrame = 0;
void PrintBacktrace(std::size_t size) {
  static thread_local bool inside = false;
  if (inside) return;
  inside = true;
  void* frames[40];
  const int n = ::backtrace(frames, 40);
  char line[64];
  const int len = std::snprintf(line, sizeof line, "--- allocation of %zu bytes in frame %llu\n", size,
                                static_cast<unsigned long long>(gTracedFrame));
  if (len > 0) (void)!::write(2, line, static_cast<std::size_t>(len));
  ::backtrace_symbols_fd(frames, n, 2);
  inside = false;
}

// Frames one repetition of the driving bench drives: at the car's cruising speed a little over a
// kilometre, several chunk crossings with their recycling. Fixed, so every repetition drives the
// same road the same way, and a slow run is not a shorter (cheaper) drive.
constexpr int kDrivingFrames = 6000;

// Out of line so a profiler can count the measured frames alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredDrive*' \
//     gameplay_bench --benchmark_filter=BM_DrivingScene --benchmark_repetitions=1
[[gnu::noinline]] void MeasuredDrive(DrivingRig& rig) { rig.Drive(); }

// Simulated seconds per wall second of the driving scene, and the cost of one 60 fps frame. The
// end of the drive (speed, distance, chunks crossed) is the same in every repetition; a change
// there means the drive itself changed, and the times are not comparable.
void BM_DrivingScene(benchmark::State& state) {
  DrivingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no player car");
    return;
  }
  for (int i = 0; i < 600; ++i) rig.Drive();  // up to cruising speed
  std::uint64_t allocs = 0;
  int crossings = 0;
  for (auto _ : state) {
    const int chunk = rig.road().chunkId;
    const std::uint64_t a = Allocations();
    MeasuredDrive(rig);
    allocs += Allocations() - a;
    crossings += rig.road().chunkId != chunk ? 1 : 0;
  }
  const double kmh = rig.car().speed;
  const double km = rig.car().transform().position().x / 1000.0;
  // The first repetition's end, for the later ones (in one process every repetition starts the
  // same game with the same seed).
  static int firstIterations = 0;
  static double firstKmh = 0.0, firstKm = 0.0;
  if (firstIterations != static_cast<int>(state.iterations())) {
    firstIterations = static_cast<int>(state.iterations());
    firstKmh = kmh;
    firstKm = km;
  } else if (kmh != firstKmh || km != firstKm) {
    state.SkipWithError("this repetition's drive ended elsewhere than the first one's: the drive is not repeatable");
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["kmh"] = kmh;
  state.counters["km"] = km;
  state.counters["crossings"] = crossings;
  state.counters["engine"] = rig.car().engineRunning ? 1 : 0;
}
BENCHMARK(BM_DrivingScene)->Unit(benchmark::kMicrosecond)->Iterations(kDrivingFrames)->Repetitions(5);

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
  if (TracingAllocations()) {
    void* warm[4];
    ::backtrace(warm, 4);  // loads the unwinder before the hook runs
  }
  std::uint64_t allocs = 0, heap = 0, frames = 0, worst = 0;
  for (auto _ : state) {
    const int chunk = rig.road().chunkId;
    const std::uint64_t a = Allocations();
    const std::uint64_t h = bench::HeapAllocations();
    if (TracingAllocations()) {
      ++gTracedFrame;
      bench::gOnAllocation = &PrintBacktrace;
      eng::PhysicsWorld::SetBulletAllocationHook(&PrintBacktrace);
    }
    if (particles && ++frame % 30 == 0) rig.car().ShowContactParticles(rig.car().transform().position());
    rig.Drive();
    bench::gOnAllocation = nullptr;
    eng::PhysicsWorld::SetBulletAllocationHook(nullptr);
    const std::uint64_t n = Allocations() - a;
    if (rig.road().chunkId != chunk) {
      if (TracingAllocations()) std::fprintf(stderr, "--- frame %llu crossed a chunk: not steady\n",
                                           static_cast<unsigned long long>(gTracedFrame));
      continue;
    }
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

// Heap allocations of a steady driving frame during the lift. Argument 0: the stops along the road
// show their hitch-hikers (a pick-up is marked as under way, so the car drives past them); 1: the
// ride, with the passengers seated in the car.
void BM_LiftFrameAllocations(benchmark::State& state) {
  DrivingRig rig;
  LevelManager* level = LevelManager::Instance();
  QuestsManager* quests = QuestsManager::Instance();
  if (!rig.ok() || !level || !quests) {
    state.SkipWithError("the gameplay scene has no player car or no lift");
    return;
  }
  Bus_Candidates_List* first = nullptr;
  for (int i = 0; i < RoadGenerator::kChunkCount && !first; ++i) {
    for (const auto& stop : rig.slot(i)._bus_Stop_List) {
      if (!first) first = stop.get();
    }
  }
  if (!first) {
    state.SkipWithError("the road has no stop");
    return;
  }
  level->Lift_Quest_Started = true;
  quests->All_The_Patches_For_Pick_Up_Set(true);
  if (state.range(0) == 0) {
    level->_Ref_Candidates = first;
  } else {
    for (eng::GameObject* go = &first->gameObject(); go; go = go->parent()) go->SetActive(true);
    rig.Frame();
    level->StopEntered(*first->zone());
    for (int i = 0; i < 60 * 40 && !level->picked_Candidates; ++i) rig.Frame();
    if (!level->picked_Candidates) {
      state.SkipWithError("nobody boarded");
      return;
    }
  }
  for (int i = 0; i < 600; ++i) rig.Drive();
  if (TracingAllocations()) {
    void* warm[4];
    ::backtrace(warm, 4);  // loads the unwinder before the hook runs
  }
  std::uint64_t heap = 0, frames = 0, worst = 0;
  for (auto _ : state) {
    const int chunk = rig.road().chunkId;
    const std::uint64_t h = bench::HeapAllocations();
    if (TracingAllocations()) {
      ++gTracedFrame;
      bench::gOnAllocation = &PrintBacktrace;
    }
    rig.Drive();
    bench::gOnAllocation = nullptr;
    const std::uint64_t n = bench::HeapAllocations() - h;
    if (rig.road().chunkId != chunk) {
      if (TracingAllocations()) std::fprintf(stderr, "--- frame %llu crossed a chunk: not steady\n",
                                           static_cast<unsigned long long>(gTracedFrame));
      continue;
    }
    heap += n;
    worst = std::max(worst, n);
    ++frames;
  }
  state.counters["heap/frame"] = frames ? static_cast<double>(heap) / static_cast<double>(frames) : 0.0;
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["seated"] = static_cast<double>(level->Seated_Candidates_In_Car_List.size());
  state.counters["kmh"] = rig.car().speed;
}
BENCHMARK(BM_LiftFrameAllocations)->Arg(0)->Arg(1)->Iterations(3000);

// A long drive (about eight minutes of game time): what a steady frame allocates once every pool
// and buffer has met the road's whole content (traffic, animals, stops, collisions with traffic),
// counted over the drive after its first minute.
void BM_LongDriveAllocations(benchmark::State& state) {
  for (auto _ : state) {
    DrivingRig rig;
    if (!rig.ok()) {
      state.SkipWithError("the gameplay scene has no player car");
      return;
    }
    for (int i = 0; i < 3600; ++i) rig.Drive();
    std::uint64_t allocs = 0, heap = 0, frames = 0, allocating = 0;
    for (int i = 0; i < 25000; ++i) {
      const int chunk = rig.road().chunkId;
      const std::uint64_t a = Allocations();
      const std::uint64_t h = bench::HeapAllocations();
      if (TracingAllocations()) {
        ++gTracedFrame;
        bench::gOnAllocation = &PrintBacktrace;
        eng::PhysicsWorld::SetBulletAllocationHook(&PrintBacktrace);
      }
      rig.Drive();
      bench::gOnAllocation = nullptr;
      eng::PhysicsWorld::SetBulletAllocationHook(nullptr);
      if (rig.road().chunkId != chunk) {
        if (TracingAllocations()) std::fprintf(stderr, "--- frame %llu crossed a chunk: not steady\n",
                                               static_cast<unsigned long long>(gTracedFrame));
        continue;
      }
      const std::uint64_t n = Allocations() - a;
      allocs += n;
      heap += bench::HeapAllocations() - h;
      allocating += n > 0 ? 1 : 0;
      ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["heap/frame"] = static_cast<double>(heap) / static_cast<double>(frames);
    state.counters["allocating_frames"] = static_cast<double>(allocating);
    state.counters["steady_frames"] = static_cast<double>(frames);
    state.counters["km"] = rig.car().transform().position().x / 1000.0;
  }
}
BENCHMARK(BM_LongDriveAllocations)->Unit(benchmark::kSecond)->Iterations(1);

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

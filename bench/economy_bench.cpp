// The economy's costs in the real gameplay scene, headless.
// Budgets: a purchase, with the save file it writes, well under 2 ms; a frame in which the cash and
// XP counters are counting allocates nothing; driving with the counters running stays above 1000x
// real time (simulated seconds per wall second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "economy/EconomyManager.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/AtomicFile.h"
#include "scenario/GameHost.h"
#include "DrivingRig.h"
#include "HeapCounter.h"

namespace {

using bench::kFrame;
using bench::kGameplayScene;
constexpr int kCountDelayFrames = 320;  // the counters start 5 s after a change

// The gameplay scene as the headless runner starts it, in a data folder of its own.
class Rig {
 public:
  // On disk (the data folder's real cost: the save is flushed before it replaces the last one) or in
  // /dev/shm (what the purchase itself costs).
  explicit Rig(bool onDisk = true) {
    eng::log::SetEchoToStderr(false);
    const std::filesystem::path parent = !onDisk && std::filesystem::is_directory("/dev/shm")
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    dir_ = parent / ("trailmoor-economy-bench-" + std::to_string(::getpid()));
    scenario::HostOptions options;
    options.dataDir = dir_;
    host_ = scenario::GameHost::Create(options);
    if (host_ && host_->LoadScene(kGameplayScene)) Frame();
  }
  ~Rig() {
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    eng::log::SetEchoToStderr(true);
  }
  bool ok() const { return ShopManager::Instance() && EconomyManager::Instance(); }
  void Frame() { host_->Tick(kFrame); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<scenario::GameHost> host_;
};

// One coolant can bought from the store: the cash test, the charge, the hand item and the save file
// sealed (encrypted) and written: arguments disk (0: /dev/shm, 1: the data folder's disk) and
// background (0: written before the purchase returns, flushed and renamed over the last one;
// 1: handed to the background writer, as the game in its window does, which writes it off the frame).
void BM_PurchaseWithSave(benchmark::State& state) {
  Rig rig(state.range(0) == 1);
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no shop");
    return;
  }
  eng::AtomicFileWriter& writer = eng::AtomicFileWriter::Shared();
  const bool wasBackground = writer.background();
  writer.SetBackground(state.range(1) == 1);
  const std::uint64_t writesBefore = writer.writesDone();
  for (auto _ : state) {
    state.PauseTiming();
    Prefs::Set(PrefKeys::totalCash, 1000);
    rig.Frame();        // lets the purchase's routines and delayed calls run between purchases
    writer.FlushAll();  // the last purchase's save is on disk, as it is long before the next tap
    state.ResumeTiming();
    ShopManager::Instance()->BuyMaintenanceItem(0);
  }
  writer.FlushAll();
  state.counters["saves_written"] = static_cast<double>(writer.writesDone() - writesBefore);
  writer.SetBackground(wasBackground);
}
BENCHMARK(BM_PurchaseWithSave)
    ->ArgNames({"disk", "background"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(5);

// Heap allocations of a frame in which both counters count (one unit a frame), on foot.
void BM_CountingFrameAllocations(benchmark::State& state) {
  Rig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no economy");
    return;
  }
  EconomyManager::Instance()->AddAmount(100000, 100000, false, false);
  for (int i = 0; i < kCountDelayFrames; ++i) rig.Frame();
  std::uint64_t heap = 0;
  const int before = EconomyManager::Instance()->currentGain;
  for (auto _ : state) {
    const std::uint64_t h = bench::HeapAllocations();
    rig.Frame();
    heap += bench::HeapAllocations() - h;
  }
  state.counters["heap/frame"] = benchmark::Counter(static_cast<double>(heap), benchmark::Counter::kAvgIterations);
  state.counters["counted"] = EconomyManager::Instance()->currentGain - before;
}
BENCHMARK(BM_CountingFrameAllocations)->Iterations(2000);

// Driving while both counters count: the economy's per-frame work on top of the driving scene.
void BM_DrivingWhileCounting(benchmark::State& state) {
  bench::DrivingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the gameplay scene has no player car");
    return;
  }
  for (int i = 0; i < 600; ++i) rig.Drive();  // up to cruising speed
  EconomyManager::Instance()->AddAmount(1000000, 1000000, false, false);
  for (int i = 0; i < kCountDelayFrames; ++i) rig.Drive();
  const int before = EconomyManager::Instance()->currentGain;
  std::uint64_t heap = 0;
  for (auto _ : state) {
    const std::uint64_t h = bench::HeapAllocations();
    rig.Drive();
    heap += bench::HeapAllocations() - h;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
  state.counters["heap/frame"] = benchmark::Counter(static_cast<double>(heap), benchmark::Counter::kAvgIterations);
  state.counters["kmh"] = rig.car().speed;
  state.counters["counted"] = EconomyManager::Instance()->currentGain - before;
}
BENCHMARK(BM_DrivingWhileCounting)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5);

}  // namespace

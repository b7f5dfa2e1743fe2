// The endless road in steady state: what one chunk crossing costs, and how many heap allocations a
// crossing and a plain driving frame make. Target: no allocation in either once the road has done a
// lap. Allocations are counted with a replaced global operator new and reported per operation,
// split into the road's own logic (its triggers, the recycling, the hurdles) and the engine frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/ReferenceManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/world/RoadBuild.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "world/RoadTrigger.h"
#include "HeapCounter.h"


namespace {

std::uint64_t Allocations() { return bench::HeapAllocations(); }

// The road scene of the game, headless, after two laps of driving.
class RoadRig {
 public:
  RoadRig() {
    eng::log::SetEchoToStderr(false);
    store_ = eng::SettingsStore::InMemory();
    engine_ = std::make_unique<eng::Engine>();
    engine_->SetSettings(store_.get());
    engine_->RegisterScene(1, "Road", [](eng::Engine& e) {
      eng::GameObject& root = e.CreateObject("Gameplay");
      eng::GameObject& managers = root.CreateChild("Managers");
      auto& refs = managers.CreateChild("ReferenceManager").AddComponent<ReferenceManager>();
      auto& cars = managers.CreateChild("CarManager").AddComponent<CarManager>();
      eng::GameObject& player = root.CreateChild("FpsPlayer");
      player.tag = "Player";
      refs.FpsPlayer = &player;
      cars.playerCar = &root.CreateChild("PlayerCar").AddComponent<CarController>();
      scenes::BuildRoad(e, root, cars);
    });
    engine_->LoadScene(1);
    Frame();
    for (int i = 0; i < 8; ++i) {
      Cross();
      EnterPatches();
      Frame();
    }
  }
  ~RoadRig() { eng::log::SetEchoToStderr(true); }

  RoadGenerator& road() { return *RoadGenerator::Instance(); }
  PatchObjects& slot(int i) { return *road()._chunkArray[i]->GetComponent<PatchObjects>(); }
  void Cross() { slot(road().currentChunkIndex + 1).startCollider->GetComponent<RoadTrigger>()->Fire(); }
  void EnterPatches() {
    PatchObjects& here = slot(road().currentChunkIndex);
    for (const auto& patch : here._patches) patch->FindChild("EntryTrigger")->GetComponent<RoadTrigger>()->Fire();
  }
  void Frame() { engine_->Tick(1.0 / 60.0); }
  std::size_t objects() const { return engine_->objectCount(); }

 private:
  std::unique_ptr<eng::SettingsStore> store_;
  std::unique_ptr<eng::Engine> engine_;
};

// One chunk crossing as the game sees it: the crossing trigger (recycling and hurdles), the patch
// triggers of the chunk driven through, and a frame.
void BM_ChunkCrossing(benchmark::State& state) {
  RoadRig rig;
  const std::size_t objects = rig.objects();
  std::uint64_t crossing = 0, patches = 0, frame = 0;
  for (auto _ : state) {
    std::uint64_t a = Allocations();
    rig.Cross();
    std::uint64_t b = Allocations();
    rig.EnterPatches();
    std::uint64_t c = Allocations();
    rig.Frame();
    std::uint64_t d = Allocations();
    crossing += b - a;
    patches += c - b;
    frame += d - c;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_crossing_trigger"] = static_cast<double>(crossing) / n;
  state.counters["allocs_patch_triggers"] = static_cast<double>(patches) / n;
  state.counters["allocs_frame"] = static_cast<double>(frame) / n;
  state.counters["object_growth"] = static_cast<double>(rig.objects()) - static_cast<double>(objects);
}
BENCHMARK(BM_ChunkCrossing)->Unit(benchmark::kMicrosecond);

// The road's own work for a crossing, without the engine frame: the generator's recycling and the
// hurdle placement.
void BM_CrossingLogic(benchmark::State& state) {
  RoadRig rig;
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = Allocations();
    rig.road().CheckCurrentChunk(1);
    rig.road().generateHurdle(rig.slot(1)._patch_No);
    allocs += Allocations() - a;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrossingLogic)->Unit(benchmark::kMicrosecond);

// A steady driving frame between crossings: the per-frame save, the stuck detector, physics.
void BM_DrivingFrame(benchmark::State& state) {
  RoadRig rig;
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = Allocations();
    rig.Frame();
    allocs += Allocations() - a;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

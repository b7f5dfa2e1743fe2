// The gameplay scene at night with the tent pitched beside the player on foot: heap allocations of a
// steady frame (the use ray, the night count, the clock, the tent's collider) and its cost, beside
// the same night without a tent. Budget: no allocation that the night without a tent does not make.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <execinfo.h>
#include <unistd.h>

#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "scenario/GameHost.h"
#include "survival/CampBehaviour.h"
#include "survival/CampPickable.h"
#include "HeapCounter.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class CampRig {
 public:
  explicit CampRig(bool withTent) {
    eng::log::SetEchoToStderr(false);
    dir_ = std::filesystem::temp_directory_path() / ("trailmoor-camp-bench-" + std::to_string(::getpid()));
    scenario::HostOptions options;
    options.dataDir = dir_;
    host_ = scenario::GameHost::Create(options);
    if (!host_) return;
    // A player past the lessons, so that nothing but the night and the tent goes on.
    for (const IntPref* k : {&PrefKeys::Movement_Tutorial, &PrefKeys::Car_Tutorials, &PrefKeys::Gas_StationTutorial,
                             &PrefKeys::Hunt_Tutorial, &PrefKeys::Quest_Tutorial, &PrefKeys::Quest_Tutorial2,
                             &PrefKeys::Quest_Tutorial3, &PrefKeys::Quest_Tutorial4, &PrefKeys::OnlyOneTime}) {
      Prefs::Set(*k, 1);
    }
    if (!host_->LoadScene(1)) return;
    Frame();
    ReferenceManager* refs = ReferenceManager::Instance();
    auto* clock = refs->DayAndNightController->GetComponent<eng::DayAndNightController>();
    clock->currentTime = 0.1f;
    clock->timeMultiplier = 0.f;
    fps_ = refs->FpsPlayer->GetComponent<eng::FirstPersonController>();
    if (!withTent) {
      for (int i = 0; i < 360; ++i) Frame();
      return;
    }
    ShopManager::Instance()->BuyCampItem(0);
    auto* held = refs->PickUpObjects->child(3)->GetComponent<CampBehaviour>();
    fps_->AddLook({0.f, -60.f});
    Frame();
    {
      eng::Engine::DeferScope defer(host_->engine());
      held->DropPickedObject();
    }
    eng::GameObject* tent = held->droppableObj.get();
    camp_ = tent ? tent->GetComponent<CampPickable>() : nullptr;
    for (int i = 0; i < 360; ++i) Frame();  // unfolded, the purchase's counters settled
  }
  ~CampRig() {
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    eng::log::SetEchoToStderr(true);
  }
  bool standing() const { return fps_ && glm::length(fps_->velocity) < 0.01f; }
  bool pitched() const { return camp_ && camp_->foldWeight() <= 0.f; }
  void Frame() { host_->Tick(kFrame); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<scenario::GameHost> host_;
  eng::FirstPersonController* fps_ = nullptr;
  CampPickable* camp_ = nullptr;
};

// TRAILMOOR_TRACE_ALLOCS=1 prints a backtrace of every allocation in a measured frame to stderr
// (symbolise with addr2line), to find what a frame allocates.
bool TracingAllocations() {
  static const bool on = [] {
    const char* v = std::getenv("TRAILMOOR_TRACE_ALLOCS");
    return v && *v && *v != '0';
  }();
  return on;
}
void PrintBacktrace(std::size_t size) {
  static thread_local bool inside = false;
  if (inside) return;
  inside = true;
  void* frames[40];
  const int n = ::backtrace(frames, 40);
  char line[64];
  const int len = std::snprintf(line, sizeof line, "--- allocation of %zu bytes\n", size);
  if (len > 0) (void)!::write(2, line, static_cast<std::size_t>(len));
  ::backtrace_symbols_fd(frames, n, 2);
  inside = false;
}

// Argument 0: the same night on foot without a tent, for comparison.
void BM_SteadyFrameTentPitched(benchmark::State& state) {
  const bool withTent = state.range(0) == 1;
  CampRig rig(withTent);
  if (withTent && !rig.pitched()) {
    state.SkipWithError("the tent was not pitched");
    return;
  }
  if (TracingAllocations()) {
    void* warm[4];
    ::backtrace(warm, 4);  // loads the unwinder before the hook runs
  }
  std::uint64_t heap = 0, bullet = 0;
  for (auto _ : state) {
    const std::uint64_t h = bench::HeapAllocations();
    const std::uint64_t b = eng::PhysicsWorld::BulletAllocationCount();
    if (TracingAllocations()) bench::gOnAllocation = &PrintBacktrace;
    rig.Frame();
    bench::gOnAllocation = nullptr;
    heap += bench::HeapAllocations() - h;
    bullet += eng::PhysicsWorld::BulletAllocationCount() - b;
  }
  state.counters["heap/frame"] = benchmark::Counter(static_cast<double>(heap), benchmark::Counter::kAvgIterations);
  state.counters["bullet/frame"] = benchmark::Counter(static_cast<double>(bullet), benchmark::Counter::kAvgIterations);
  state.counters["standing"] = rig.standing() ? 1 : 0;
}
BENCHMARK(BM_SteadyFrameTentPitched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(3);

}  // namespace

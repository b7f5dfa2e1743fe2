// The station in the real gameplay scene: what the glow highlight costs a window frame, and what the
// pump's hose costs while the nozzle is carried about.
//
// BM_StationGlowFrame1280x720: the player on foot looking at the pumps from the forecourt, with no
// object glowing (arg 0) and with every highlight of the scene on at once (arg 1: the nozzles, the
// car's fuel cork and lids, the driver's door, the boot's cans: more than the game ever marks at a
// time). The difference of the medians is the glow's share of a frame. Needs a display:
//   Xvfb :99 -screen 0 1280x720x24 &  DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 ./glow_bench
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// BM_HoseFollowsNozzle (headless): a frame of the gameplay scene with the nozzle moving round the
// pump every frame, so the hose is laid again each frame; counts heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "foundation/ReferenceManager.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "scenario/GameHost.h"
#include "stations/GasPumpScript.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"
#include "HeapCounter.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kGameplayScene = 1;

class StationRig {
 public:
  StationRig() {
    eng::log::SetEchoToStderr(false);
    dir_ = std::filesystem::temp_directory_path() / ("trailmoor-glow-bench-" + std::to_string(::getpid()));
    scenario::HostOptions options;
    options.dataDir = dir_;
    host_ = scenario::GameHost::Create(options);
  }
  ~StationRig() {
    app_.reset();
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    eng::log::SetEchoToStderr(true);
  }
  bool OpenWindow() {
    if (!host_) return false;
    eng::DesktopOptions o;
    o.window.width = 1280;
    o.window.height = 720;
    o.window.vsync = false;
    o.audio = false;
    o.fpsLimit = 0;
    app_ = eng::DesktopApp::Create(host_->engine(), o);
    return app_ != nullptr;
  }
  // The gameplay scene, the player on foot in front of the first pump (or, with `atCar`, beside
  // the car's filler, the car filling the view); null when it has no pump.
  GasPumpScript* Load(bool atCar = false) {
    if (!host_ || !host_->LoadScene(kGameplayScene)) return nullptr;
    for (int i = 0; i < 5; ++i) Frame();
    GasPumpScript* pump = nullptr;
    for (GasPumpScript* p : host_->engine().FindObjectsOfType<GasPumpScript>()) {
      if (!pump) pump = p;
    }
    ReferenceManager* refs = ReferenceManager::Instance();
    eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    if (!pump || !player) return nullptr;
    glm::vec3 at = pump->transform().position() + glm::vec3(0.f, 1.f, 0.f);
    glm::vec3 from = at + glm::vec3(0.f, -1.f, 5.f);
    CarManager* cars = CarManager::Instance();
    if (CarController* car = cars ? cars->playerCar.get() : nullptr; atCar && car) {
      at = car->transform().position();
      from = at + car->transform().right() * -3.5f + car->transform().forward() * -0.5f;
    }
    player->transform().SetPosition(from);
    if (eng::Camera* cam = refs->playerCamera.get()) cam->transform().LookAt(at);
    for (int i = 0; i < 30; ++i) Frame();  // shaders compiled, caches warm
    return pump;
  }
  void Frame() { host_->Tick(kFrame); }
  eng::Engine& engine() { return host_->engine(); }
  eng::DesktopApp* app() { return app_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<scenario::GameHost> host_;
  std::unique_ptr<eng::DesktopApp> app_;
};

void BM_StationGlowFrame1280x720(benchmark::State& state) {
  StationRig rig;
  if (!rig.OpenWindow()) {
    state.SkipWithError("no window: run under Xvfb with DISPLAY set");
    return;
  }
  if (!rig.Load()) {
    state.SkipWithError("the gameplay scene has no pump or no player");
    return;
  }
  int glowing = 0;
  for (GlowingMaterial_Setting* g : rig.engine().FindObjectsOfType<GlowingMaterial_Setting>()) {
    state.range(0) ? g->Add_Glowing() : g->Remove_Glowing();
    glowing += g->isGlowing() ? 1 : 0;
  }
  for (int i = 0; i < 30; ++i) rig.Frame();
  for (auto _ : state) rig.Frame();
  state.counters["glowing"] = glowing;
  state.counters["draw_calls"] = rig.app()->renderStats().drawCalls;
}
BENCHMARK(BM_StationGlowFrame1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The glowing and the plain frame taken in turns, ten of one then ten of the other, so that a machine
// that slows down or speeds up meanwhile weighs on both alike: the medians of each and their
// difference. Arg 0 looks at the pumps, arg 1 at the car from beside its filler. With
// TRAILMOOR_GLOW_SHOT=PREFIX set, the glowing view is written to PREFIX-pumps.png / PREFIX-car.png.
void BM_StationGlowShare1280x720(benchmark::State& state) {
  StationRig rig;
  if (!rig.OpenWindow()) {
    state.SkipWithError("no window: run under Xvfb with DISPLAY set");
    return;
  }
  if (!rig.Load(state.range(0) == 1)) {
    state.SkipWithError("the gameplay scene has no pump or no player");
    return;
  }
  const auto glows = rig.engine().FindObjectsOfType<GlowingMaterial_Setting>();
  const auto setGlow = [&](bool on) {
    for (GlowingMaterial_Setting* g : glows) on ? g->Add_Glowing() : g->Remove_Glowing();
  };
  if (const char* shot = std::getenv("TRAILMOOR_GLOW_SHOT")) {
    setGlow(true);
    rig.Frame();
    rig.app()->Screenshot(std::string(shot) + (state.range(0) == 1 ? "-car.png" : "-pumps.png"));
  }
  std::vector<double> on, off;
  on.reserve(4096);
  off.reserve(4096);
  int frame = 0;
  for (auto _ : state) {
    const bool glowing = (frame++ / 10) % 2 == 1;
    if (frame % 10 == 1) setGlow(glowing);
    const auto t0 = std::chrono::steady_clock::now();
    rig.Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    (glowing ? on : off).push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  const auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double mOn = median(on), mOff = median(off);
  state.counters["glow_on_ms"] = mOn;
  state.counters["glow_off_ms"] = mOff;
  state.counters["glow_share_ms"] = mOn - mOff;
  state.counters["glowing"] = static_cast<double>(glows.size());
}
BENCHMARK(BM_StationGlowShare1280x720)->Arg(0)->Arg(1)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HoseFollowsNozzle(benchmark::State& state) {
  StationRig rig;
  GasPumpScript* pump = rig.Load();
  if (!pump || !pump->pumpHandle) {
    state.SkipWithError("the gameplay scene has no pump with a nozzle");
    return;
  }
  eng::GameObject& nozzle = *pump->pumpHandle.get();
  const glm::vec3 centre = pump->transform().position() + glm::vec3(0.f, 1.f, 1.5f);
  float angle = 0.f;
  const auto move = [&] {
    angle += 0.05f;
    nozzle.transform().SetPosition(centre + glm::vec3(std::cos(angle), 0.f, std::sin(angle)) * 1.2f);
  };
  for (int i = 0; i < 120; ++i) {
    move();
    rig.Frame();
  }
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    move();
    const std::uint64_t a = bench::HeapAllocations() + eng::PhysicsWorld::BulletAllocationCount();
    rig.Frame();
    allocs += bench::HeapAllocations() + eng::PhysicsWorld::BulletAllocationCount() - a;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_HoseFollowsNozzle)->Unit(benchmark::kMicrosecond);

}  // namespace

// What an analytics event costs the frame: the game's send through AnalyticsInitialize and the sink
// alone, with the write-behind ticking as in play (the writer thread does the disk work).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "platform/scene/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "scenes/GameScenes.h"
#include "services/AnalyticsInitialize.h"

namespace {
namespace fs = std::filesystem;

fs::path TempDir() {
  std::string t = (fs::temp_directory_path() / "trailmoor-svc-bench-XXXXXX").string();
  return ::mkdtemp(t.data()) ? fs::path(t) : fs::temp_directory_path();
}

void BM_SinkLogEvent(benchmark::State& state) {
  const fs::path dir = TempDir();
  eng::AnalyticsLog log(dir / "analytics.jsonl");
  double t = 0.0;
  for (auto _ : state) {
    log.Log("T_4_ReachedGasStation");
    t += 1e-5;
    log.Tick(t);
  }
  log.Flush();
  fs::remove_all(dir);
}
BENCHMARK(BM_SinkLogEvent);

// The game's own call on the real gameplay scene (collection switched on, the service found).
void BM_GameEvent(benchmark::State& state) {
  const fs::path dir = TempDir();
  eng::DataFolder folder(dir);
  auto store = eng::SettingsStore::InMemory();
  {
    eng::Engine engine;
    engine.SetSettings(store.get());
    engine.SetDataFolder(&folder);
    scenes::RegisterGameScenes(engine);
    engine.LoadScene(scenes::kGameplayScene);
    for (int i = 0; i < 60; ++i) engine.Tick(1.0 / 60.0);
    AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
    eng::AnalyticsService& service = eng::AnalyticsService::Of(engine);
    double t = engine.clock().unscaledTime;
    for (auto _ : state) {
      analytics->Tutorial_11_StoreOpened();
      t += 1e-5;
      service.log().Tick(t);
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_GameEvent);

}  // namespace

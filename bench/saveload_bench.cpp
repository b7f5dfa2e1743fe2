// SaveData and LoadData of the gameplay scene's catalogue and quests (target: under 1 ms each).
// Run: saveload_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// "tmpfs" keeps the data folder in memory and so measures the game's own work (JSON, AES, file
// calls); "disk" is a folder under the system temp directory, where a save also waits for fsync.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/SaveAndLoadDataManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "scenes/GameScenes.h"

namespace {

class Game {
 public:
  explicit Game(const std::filesystem::path& parent) {
    std::string templ = (parent / "trailmoor-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return;
    dir_ = templ;
    folder_ = std::make_unique<eng::DataFolder>(dir_);
    store_ = eng::SettingsStore::InMemory();
    engine_ = std::make_unique<eng::Engine>();
    engine_->SetSettings(store_.get());
    engine_->SetDataFolder(folder_.get());
    scenes::RegisterGameScenes(*engine_);
    eng::log::SetEchoToStderr(false);  // the first start logs the missing save file
    engine_->LoadScene(scenes::kGameplayScene);
    engine_->Tick(1.0 / 60.0);
    eng::log::SetEchoToStderr(true);
  }
  ~Game() {
    engine_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  SaveAndLoadDataManager* saves() { return engine_ ? SaveAndLoadDataManager::Instance() : nullptr; }
  eng::Engine* engine() { return engine_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<eng::DataFolder> folder_;
  std::unique_ptr<eng::SettingsStore> store_;
  std::unique_ptr<eng::Engine> engine_;
};

std::filesystem::path FolderFor(bool tmpfs) {
  if (tmpfs && std::filesystem::is_directory("/dev/shm")) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

void BM_SaveData(benchmark::State& state) {
  Game game(FolderFor(state.range(0) == 0));
  SaveAndLoadDataManager* saves = game.saves();
  if (!saves) {
    state.SkipWithError("no gameplay scene");
    return;
  }
  for (auto _ : state) {
    if (!saves->SaveData("Trailmoor")) {
      state.SkipWithError("SaveData failed");
      break;
    }
  }
}

void BM_LoadData(benchmark::State& state) {
  Game game(FolderFor(state.range(0) == 0));
  SaveAndLoadDataManager* saves = game.saves();
  if (!saves || !saves->SaveData("Trailmoor")) {
    state.SkipWithError("no save file");
    return;
  }
  for (auto _ : state) {
    if (!saves->LoadData("Trailmoor")) {
      state.SkipWithError("LoadData failed");
      break;
    }
  }
}

BENCHMARK(BM_SaveData)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadData)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

#pragma once
// One run of the game: the data folder, the settings store, the engine with the game's scenes and
// the random seed. The headless runner and the window both start the game through this.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"

namespace scenario {

struct HostOptions {
  // Empty: the platform's per-user folder (DataFolder::DefaultPath()).
  std::optional<std::filesystem::path> dataDir;
  std::uint64_t seed = eng::Random::kDefaultSeed;
  // Registers the scenes with the engine; empty: the game's own scenes::RegisterGameScenes.
  std::function<void(eng::Engine&)> registerScenes;
};

class GameHost {
 public:
  // Null (with the reason in the error log) when the data folder cannot be created.
  static std::unique_ptr<GameHost> Create(HostOptions options = {});
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  eng::Engine& engine() { return *engine_; }
  const eng::Engine& engine() const { return *engine_; }
  eng::SettingsStore& settings() { return *settings_; }
  const eng::SettingsStore& settings() const { return *settings_; }
  const eng::DataFolder& dataFolder() const { return dataFolder_; }
  std::uint64_t seed() const { return seed_; }

  // One frame of `realSeconds`. Does nothing once the run has ended.
  void Tick(double realSeconds);
  // Loads a scene at once (between frames). False (logged by the engine) for an unknown index.
  bool LoadScene(int index);
  // Whether the game asked to quit or Shutdown ran.
  bool ended() const;
  // Ends the run: components hear of the quit and the store is written. Safe to call again;
  // the destructor calls it too. True when the store was written.
  bool Shutdown();

 private:
  explicit GameHost(std::filesystem::path root);

  eng::DataFolder dataFolder_;
  std::unique_ptr<eng::SettingsStore> settings_;
  // Declared after the store: the engine goes first, so components may still write settings
  // while the scene is torn down.
  std::unique_ptr<eng::Engine> engine_;
  std::uint64_t seed_ = eng::Random::kDefaultSeed;
  bool shutDown_ = false;
};

}  // namespace scenario

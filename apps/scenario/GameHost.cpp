/*
 * Builds one run of the game in dependency order and takes it apart in reverse. Create wires the
 * settings store into the engine before the scenes are registered; Tick then advances frames until
 * the game quits or Shutdown runs. Destruction shuts down first, drops the engine, then flushes
 * the store once more.
 */
#include "scenario/GameHost.h"

#include "platform/log/Log.h"
#include "scenes/GameScenes.h"

namespace scenario {

GameHost::GameHost(std::filesystem::path root) : dataFolder_(std::move(root)) {}

std::unique_ptr<GameHost> GameHost::Create(HostOptions options) {
  std::filesystem::path root = options.dataDir ? *options.dataDir : eng::DataFolder::DefaultPath();
  std::unique_ptr<GameHost> host(new GameHost(std::move(root)));
  if (!host->dataFolder_.EnsureExists()) {
    eng::log::Error("game host: cannot use the data folder '" + host->dataFolder_.root().string() + "'");
    return nullptr;
  }
  host->settings_ = eng::SettingsStore::Open(host->dataFolder_.settingsPath());
  host->seed_ = options.seed;
  // Seeded before the engine exists, so draws made while scenes register already follow this seed.
  eng::Random::Seed(options.seed);
  host->engine_ = std::make_unique<eng::Engine>();
  host->engine_->SetSettings(host->settings_.get());
  host->engine_->SetDataFolder(&host->dataFolder_);
  if (options.registerScenes) {
    options.registerScenes(*host->engine_);
  } else {
    scenes::RegisterGameScenes(*host->engine_);
  }
  return host;
}

GameHost::~GameHost() {
  Shutdown();
  // Tear the scene down while the store still exists, then write what OnDestroy hooks changed.
  engine_.reset();
  if (settings_) settings_->Flush();
}

void GameHost::Tick(double realSeconds) {
  if (ended()) return;
  engine_->Tick(realSeconds);
}

bool GameHost::LoadScene(int index) { return engine_->LoadScene(index); }

bool GameHost::ended() const { return shutDown_ || engine_->quitRequested(); }

bool GameHost::Shutdown() {
  // The engine is still missing when Create gives up at the data folder and the destructor calls
  // this.
  if (!engine_) return false;
  if (!shutDown_) {
    shutDown_ = true;
    engine_->Quit();  // flushes the store too, unless the game had quit already
  }
  return settings_->Flush();
}

}  // namespace scenario

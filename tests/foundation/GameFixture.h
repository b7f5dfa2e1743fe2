/*
 * Gives a test its own engine, settings store and temporary data folder, built in SetUp and torn
 * down afterwards. The engine is handed raw pointers to the store and the folder while the fixture
 * owns both, so they have to outlive it. Scenes are registered but not loaded: a test calls
 * StartGameplay for that, and can call it again to reload the scene against the same folder. The
 * free functions read, write and list files there, so that a test can plant a file before a load
 * or inspect what a save left.
 */
#pragma once
// A headless game for foundation tests: an engine with an in-memory settings store, a fresh data
// folder under /tmp and the game's real scenes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "scenes/GameScenes.h"

namespace foundation_test {

inline std::filesystem::path MakeTempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "trailmoor-found-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of a non-const
  // string.
  const char* made = ::mkdtemp(templ.data());
  EXPECT_NE(made, nullptr) << "mkdtemp failed";
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> FilesWithPrefix(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Searching backwards from position 0 can match at the front only, which makes this a prefix
    // test.
    if (name.rfind(prefix, 0) == 0) out.push_back(name);
  }
  return out;
}

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    folder_ = std::make_unique<eng::DataFolder>(dir_);
    store_ = eng::SettingsStore::InMemory();
    engine_ = std::make_unique<eng::Engine>();
    engine_->SetSettings(store_.get());
    engine_->SetDataFolder(folder_.get());
    scenes::RegisterGameScenes(*engine_);
  }

  void TearDown() override {
    engine_.reset();  // the scene goes while the store still exists
    // With an error_code a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Loads the gameplay scene and runs the frame in which its components start.
  void StartGameplay() {
    ASSERT_TRUE(engine_->LoadScene(scenes::kGameplayScene));
    engine_->Tick(1.0 / 60.0);
  }

  eng::SettingsStore& store() { return *store_; }
  eng::Engine& engine() { return *engine_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path savePath() const { return dir_ / "Trailmoor.Tovrane"; }

  std::vector<std::string> FilesStartingWith(const std::string& prefix) const { return FilesWithPrefix(dir_, prefix); }

  std::filesystem::path dir_;
  std::unique_ptr<eng::DataFolder> folder_;
  std::unique_ptr<eng::SettingsStore> store_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace foundation_test

// Whole runs of the game over a real data folder while storage fails: the settings store through a
// fault-injecting SQLite VFS, the save file through the atomic writer's fault hook. Whatever fails,
// the player's previous store and save survive and the failure is reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "GameFixture.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenario/GameHost.h"
#include "scenes/GameScenes.h"
#include "store/FaultVfs.h"

namespace {

namespace fs = std::filesystem;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
using fault_vfs::Op;

constexpr int kCash = 1234;

// One run of the game on `dir`, as the apps start it: the store opened from the folder, the gameplay
// scene started.
class GameRun {
 public:
  explicit GameRun(const fs::path& dir) {
    scenario::HostOptions options;
    options.dataDir = dir;
    host_ = scenario::GameHost::Create(options);
    EXPECT_NE(host_, nullptr);
    if (!host_) return;
    EXPECT_TRUE(host_->LoadScene(scenes::kGameplayScene));
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host_->Tick(1.0 / 60.0);
  }
  // What playing does to storage: cash changes, a weapon is bought, the game saves.
  void PlayAndSave(int cash) {
    Frames(30);
    Prefs::Set(PrefKeys::totalCash, cash);
    ShopManager::Instance()->weaponItems[0].isBaughted = true;
    LevelManager::Instance()->saveGameInternally();
    Frames(120);  // past the store's once-a-second flush
  }
  bool End() { return host_->Shutdown(); }
  // The pop-up's okay button, as a tap would press it.
  bool PressPopUpOkay() {
    eng::GameObject* okay = UIManager::Instance()->popUpPanel->child(1)->child(1)->child(0);
    eng::Button* button = okay->activeInHierarchy() ? okay->GetComponent<eng::Button>() : nullptr;
    if (!button) return false;
    eng::Engine::DeferScope defer(host_->engine());
    return button->Click();
  }
  eng::SettingsStore& store() { return host_->settings(); }
  std::string PopUpText() {
    eng::GameObject* popUp = UIManager::Instance()->popUpPanel.get();
    if (!popUp || !popUp->activeSelf()) return "";
    return popUp->child(1)->child(0)->GetComponent<eng::Text>()->text;
  }

 private:
  std::unique_ptr<scenario::GameHost> host_;
};

// The atomic writer's seam: fail one step with one errno.
struct SaveFault {
  eng::AtomicFileStep step;
  int err;
};
SaveFault g_saveFault{};
int FailSaveStep(eng::AtomicFileStep step) { return step == g_saveFault.step ? g_saveFault.err : 0; }

class StorageFaults : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = foundation_test::MakeTempDir(); }
  void TearDown() override {
    eng::SetAtomicFileFaultForTesting(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path settingsPath() const { return dir_ / "settings.db"; }
  fs::path savePath() const { return dir_ / "Trailmoor.Tovrane"; }

  // A player with progress: one run that played and saved.
  void MakeProgress() {
    GameRun run(dir_);
    run.PlayAndSave(kCash);
    ASSERT_TRUE(run.End());
    ASSERT_TRUE(fs::exists(savePath()));
  }
  std::uint64_t StoreHash() { return eng::SettingsStore::Open(settingsPath())->ContentHash(); }

  fs::path dir_;
};

// Each fault during a whole run: start, play, save, quit.
TEST_F(StorageFaults, PreviousProgressSurvivesEveryFaultAndTheFailureIsReported) {
  enum class Expect {
    Unavailable,  // the store cannot be used at all: nothing is written, the player is told
    StoreFlushFails,  // the store opened but cannot write: the file keeps its last good state
    SaveFails,  // the save cannot be written: the previous save stays
  };
  struct Case {
    const char* name;
    std::function<void(fault_vfs::FaultVfs&)> fault;
    Expect expect;
    const char* reported;  // in the pop-up (Unavailable) or the error log
  };
  const auto saveFault = [](eng::AtomicFileStep step, int err) {
    return [step, err](fault_vfs::FaultVfs&) {
      g_saveFault = {step, err};
      eng::SetAtomicFileFaultForTesting(&FailSaveStep);
    };
  };
  const Case cases[] = {
      {"the settings file cannot be opened (EACCES)", [](auto& v) { v.Fail(Op::Open, SQLITE_CANTOPEN, "settings.db"); },
       Expect::Unavailable, "Progress cannot be saved: the data folder cannot be written"},
      {"the disk is too full for the -shm index (ENOSPC)", [](auto& v) { v.Fail(Op::ShmMap, SQLITE_FULL); },
       Expect::Unavailable, "Progress cannot be saved: "},
      {"reading the settings fails (EIO)", [](auto& v) { v.Fail(Op::Read, SQLITE_IOERR_READ, "settings.db"); },
       Expect::Unavailable, "Progress cannot be saved: the disk reported a read or write error"},
      {"the disk fills up during play (ENOSPC)", [](auto& v) { v.Fail(Op::Write, SQLITE_FULL, "-wal"); },
       Expect::StoreFlushFails, "cannot save"},
      {"syncing the settings fails (EIO)", [](auto& v) { v.Fail(Op::Sync, SQLITE_IOERR_FSYNC); },
       Expect::StoreFlushFails, "cannot save"},
      {"the settings turn read-only (EACCES)", [](auto& v) { v.Fail(Op::Write, SQLITE_READONLY); },
       Expect::StoreFlushFails, "cannot save"},
      {"the save's temporary file cannot be made (EACCES)", saveFault(eng::AtomicFileStep::Create, EACCES),
       Expect::SaveFails, "Permission denied"},
      {"writing the save fills the disk (ENOSPC)", saveFault(eng::AtomicFileStep::Write, ENOSPC), Expect::SaveFails,
       "No space left on device"},
      {"syncing the save fails (EIO)", saveFault(eng::AtomicFileStep::Sync, EIO), Expect::SaveFails,
       "Input/output error"},
      {"replacing the save is refused (EACCES)", saveFault(eng::AtomicFileStep::Rename, EACCES), Expect::SaveFails,
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakeProgress();
    const std::uint64_t storeBefore = StoreHash();
    const auto saveBefore = ReadBytes(savePath());

    eng::LogCapture logs;
    bool ended = false;
    {
      fault_vfs::FaultVfs vfs;
      c.fault(vfs);
      GameRun run(dir_);
      if (c.expect == Expect::Unavailable) {
        EXPECT_FALSE(run.store().saving());
        EXPECT_EQ(run.PopUpText().rfind(c.reported, 0), 0u) << run.PopUpText();
        EXPECT_TRUE(run.PressPopUpOkay());
        run.Frames(1);
        EXPECT_EQ(run.PopUpText(), "") << "the okay button closes the notice";
      }
      run.PlayAndSave(kCash + 1);
      ended = run.End();
      eng::SetAtomicFileFaultForTesting(nullptr);
      if (c.expect != Expect::SaveFails) EXPECT_GT(vfs.failures(), 0);
    }
    if (c.expect != Expect::Unavailable) {
      EXPECT_TRUE(logs.contains(eng::LogLevel::Error, c.reported)) << logs.joined(eng::LogLevel::Error);
    }
    // A run that could not keep the settings says so on the way out (the sim's exit code).
    EXPECT_EQ(ended, c.expect == Expect::SaveFails);

    if (c.expect == Expect::SaveFails) {
      EXPECT_EQ(ReadBytes(savePath()), saveBefore);
    } else {
      EXPECT_EQ(StoreHash(), storeBefore);
    }
    if (c.expect == Expect::Unavailable) EXPECT_EQ(ReadBytes(savePath()), saveBefore);
    EXPECT_TRUE(foundation_test::FilesWithPrefix(dir_, "Trailmoor.Tovrane.tmp-").empty());
    EXPECT_TRUE(foundation_test::FilesWithPrefix(dir_, "settings.db.damaged-").empty());

    // With the fault gone, the next run has the player's progress back.
    GameRun next(dir_);
    EXPECT_TRUE(next.store().saving());
    EXPECT_EQ(next.PopUpText(), "");
    EXPECT_GE(Prefs::Get(PrefKeys::totalCash), kCash);
    EXPECT_TRUE(ShopManager::Instance()->weaponItems[0].isBaughted);
    EXPECT_TRUE(next.End());
  }
}

// Stores that cannot be opened for reasons other than injected faults. The one-time wipe must not
// take them for a new installation and delete the intact save.
TEST_F(StorageFaults, StoreThatCannotBeOpenedNeverCostsTheSave) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    bool storeKeptAside;  // really damaged: moved aside, and a new store works at once
  };
  const Case cases[] = {
      {"a folder in its place",
       [](const fs::path& db) {
         fs::remove(db);
         fs::create_directories(db / "inside");
       },
       false},
      {"a database of other tables",
       [](const fs::path& db) {
         fs::remove(db);
         sqlite3* conn = nullptr;
         ASSERT_EQ(sqlite3_open(db.c_str(), &conn), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(conn, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(conn);
       },
       false},
      {"a 0-byte file", [](const fs::path& db) { WriteBytes(db, {}); }, true},
      {"damaged", [](const fs::path& db) { WriteBytes(db, std::vector<std::uint8_t>(8192, 0x5a)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakeProgress();
    c.spoil(settingsPath());
    const auto saveBefore = ReadBytes(savePath());

    eng::LogCapture logs;
    GameRun run(dir_);
    EXPECT_NE(logs.joined(eng::LogLevel::Error).find(settingsPath().string()), std::string::npos);
    // The shop comes back from the save either way.
    EXPECT_TRUE(ShopManager::Instance()->weaponItems[0].isBaughted);
    run.PlayAndSave(kCash + 1);
    const bool ended = run.End();
    if (c.storeKeptAside) {
      EXPECT_TRUE(ended);
      EXPECT_EQ(foundation_test::FilesWithPrefix(dir_, "settings.db.damaged-").size(), 1u);
      EXPECT_TRUE(fs::exists(savePath()));
    } else {
      EXPECT_FALSE(ended);
      EXPECT_EQ(ReadBytes(savePath()), saveBefore);
      EXPECT_TRUE(foundation_test::FilesWithPrefix(dir_, "settings.db.damaged-").empty());
      EXPECT_EQ(foundation_test::FilesWithPrefix(dir_, "settings.db").size(), 1u) << "no companion files appeared";
    }
  }
}

TEST_F(StorageFaults, SimExitsWithTwoWhenNothingCouldBeSaved) {
  fs::create_directories(settingsPath() / "inside");
  const std::string command = std::string(TRAILMOOR_SIM_PATH) + " --data-dir '" + dir_.string() +
                              "' --demo 0 >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_TRUE(foundation_test::FilesWithPrefix(dir_, "Trailmoor.Tovrane").empty()) << "no save was written";
}

}  // namespace

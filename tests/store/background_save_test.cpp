// Saves written off the frame by the shared background writer, in the real gameplay scene: what a
// later load, delete or scene change sees, and a write that fails after the purchase went on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "economy/ShopManager.h"
#include "foundation/GameFixture.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"

namespace {

using foundation_test::GameFixture;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;

// Holds the writer inside a write until a helper lets it go a little later, so a reader that does
// not wait for the writer is sure to come too early.
std::mutex g_gateMutex;
std::condition_variable g_gateCv;
bool g_gateOpen = true;
int WaitAtTheGate(eng::AtomicFileStep step) {
  if (step != eng::AtomicFileStep::Create) return 0;
  std::unique_lock<std::mutex> lock(g_gateMutex);
  g_gateCv.wait(lock, [] { return g_gateOpen; });
  return 0;
}

class BackgroundSave : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
    writer().SetBackground(true);
  }
  void TearDown() override {
    writer().FlushAll();
    writer().SetBackground(false);  // the shared writer outlives this test
    GameFixture::TearDown();
  }
  static eng::AtomicFileWriter& writer() { return eng::AtomicFileWriter::Shared(); }
  SaveAndLoadDataManager& saves() { return *SaveAndLoadDataManager::Instance(); }
  ShopManager& shop() { return *ShopManager::Instance(); }
};

TEST_F(BackgroundSave, TheNextLoadReadsTheLastSave) {
  ASSERT_FALSE(shop().weaponItems.empty());
  for (bool bought : {true, false, true}) {
    SCOPED_TRACE(bought);
    shop().weaponItems[0].isBaughted = bought;
    ASSERT_TRUE(saves().SaveDataInBackground("Trailmoor"));
    shop().weaponItems[0].isBaughted = !bought;
    ASSERT_TRUE(saves().LoadData("Trailmoor"));
    EXPECT_EQ(shop().weaponItems[0].isBaughted, bought);
  }
}

TEST_F(BackgroundSave, ADeleteIsNotUndoneByASaveStillQueued) {
  ASSERT_TRUE(saves().SaveDataInBackground("Trailmoor"));
  ASSERT_TRUE(saves().DeleteData("Trailmoor"));
  writer().FlushAll();
  EXPECT_FALSE(std::filesystem::exists(savePath()));
}

TEST_F(BackgroundSave, TheSceneGoingLeavesTheLastSaveOnDisk) {
  const std::vector<std::uint8_t> before = ReadBytes(savePath());  // the start-up save
  ASSERT_FALSE(before.empty());
  g_gateOpen = false;
  eng::SetAtomicFileFaultForTesting(&WaitAtTheGate);
  std::thread opener([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
      std::lock_guard<std::mutex> lock(g_gateMutex);
      g_gateOpen = true;
    }
    g_gateCv.notify_all();
  });
  ASSERT_TRUE(saves().SaveDataInBackground("Trailmoor"));
  engine_.reset();  // the scene is destroyed: its save manager waits for the writer
  opener.join();
  eng::SetAtomicFileFaultForTesting(nullptr);
  // Read without asking the writer: the new save (a new vector, same record) is complete.
  const std::vector<std::uint8_t> after = ReadBytes(savePath());
  EXPECT_NE(after, before);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(FilesStartingWith("Trailmoor.Tovrane.tmp-").empty());
}

TEST_F(BackgroundSave, AWriteThatFailsLaterIsLoggedAndKeepsThePreviousFile) {
  // The temporary file of an atomic write cannot be created next to a name this long.
  const std::string longName(250 - std::string(".Tovrane").size(), 'x');
  const auto path = dir() / (longName + ".Tovrane");
  const std::vector<std::uint8_t> previous{1, 2, 3};
  WriteBytes(path, previous);
  eng::LogCapture logs;
  EXPECT_TRUE(saves().SaveDataInBackground(longName)) << "the record was handed over";
  saves().FinishPendingSave(longName);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "the previous save is kept"));
  EXPECT_EQ(ReadBytes(path), previous);

  // Inline, the same failure is the call's own answer.
  writer().SetBackground(false);
  logs.clear();
  EXPECT_FALSE(saves().SaveDataInBackground(longName));
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "the previous save is kept"));
  EXPECT_EQ(ReadBytes(path), previous);
}

}  // namespace

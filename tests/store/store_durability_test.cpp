// Killing the game at a random moment must lose at most about a second of settings and never
// leave a store that fails to open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Written by the child, read by the parent once the child is dead.
struct Progress {
  std::atomic<int> state;  // 0 starting, 1 writing, 2 could not open
  std::atomic<int> lastValue;
  std::atomic<int> lastMs;
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kFillerKeys = 64;

std::string FillerKey(int i) { return "filler." + std::to_string(i); }

// The game's side: every frame writes a counter, its time and a batch of keys, then ticks.
// Runs in the forked child: no test macros, and it never returns.
[[noreturn]] void WriteUntilKilled(const fs::path& db, Progress* progress) {
  eng::log::SetEchoToStderr(false);
  auto store = eng::SettingsStore::Open(db);
  if (store->inMemory()) {
    progress->state = 2;
    ::_exit(1);
  }
  std::vector<std::string> filler;
  for (int i = 0; i < kFillerKeys; ++i) filler.push_back(FillerKey(i));
  const auto start = Clock::now();
  progress->state = 1;
  for (int n = 1;; ++n) {
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const int ms = static_cast<int>(elapsed.count() * 1000.0);
    store->SetInt("counter", n);
    store->SetInt("counter.ms", ms);
    for (const std::string& key : filler) store->SetInt(key, n);
    progress->lastMs = ms;
    progress->lastValue = n;
    store->Tick(elapsed.count());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(StoreDurabilityTest, KilledWriterLosesAtMostTheLastSecond) {
  const fs::path dir = fs::temp_directory_path() / ("trailmoor-durability-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  void* mem = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* progress = new (mem) Progress{};

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(50, 1500);

  for (int rep = 0; rep < 20; ++rep) {
    SCOPED_TRACE("rep " + std::to_string(rep));
    const fs::path db = dir / ("rep" + std::to_string(rep)) / "settings.db";
    progress->state = 0;
    progress->lastValue = 0;
    progress->lastMs = 0;

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) WriteUntilKilled(db, progress);

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (progress->state == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int state = progress->state;
    if (state == 1) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(state, 1) << "the writer could not open its store";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
    const int lastValue = progress->lastValue;
    const int lastMs = progress->lastMs;

    eng::LogCapture logs;
    auto store = eng::SettingsStore::Open(db);
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(eng::LogLevel::Error);
    for (const auto& e : fs::directory_iterator(db.parent_path())) {
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }
    if (!store->HasKey("counter")) {
      EXPECT_LT(lastMs, 1500) << "nothing was saved in " << lastMs << " ms of writing";
      continue;
    }
    const int saved = store->GetInt("counter");
    const int savedMs = store->GetInt("counter.ms");
    EXPECT_GE(saved, 1);
    EXPECT_LE(saved, lastValue);
    EXPECT_GE(savedMs, lastMs - 1500) << "saved state is " << lastMs - savedMs << " ms old";
    // One frame's writes land together or not at all.
    for (int i = 0; i < kFillerKeys; ++i) ASSERT_EQ(store->GetInt(FillerKey(i), -1), saved) << FillerKey(i);
  }
  ::munmap(mem, sizeof(Progress));
  fs::remove_all(dir);
}

}  // namespace

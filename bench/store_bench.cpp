// Settings store and save-file costs. Budgets on a dev machine: a write of an existing key well
// under 100 ns, a flush of 200 changed keys under 2 ms, opening a 1,000-key store under 5 ms.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/SettingsStore.h"

namespace {
namespace fs = std::filesystem;
using eng::SettingsStore;
using Clock = std::chrono::steady_clock;

// The process id keeps two runs at once in separate folders. Within one process the same name
// gives the same path, so leftovers are deleted before the folder is made, and a benchmark that
// the library runs again starts empty.
fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("trailmoor-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Key names shaped like the game's ("audio.music.volume", "input.bindings.jump", ...).
std::vector<std::string> MakeKeys(int n) {
  // The index picks the group and also ends the name, so keys do not repeat: 7 gives
  // "video.option7" because 7 % 6 is 1. The result depends on n alone, which lets the kill check
  // rebuild the writer's filler keys.
  static const char* const kGroups[] = {"audio", "video", "input.bindings", "gameplay", "ui.hud", "camera"};
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(std::string(kGroups[i % 6]) + ".option" + std::to_string(i));
  return keys;
}

void Quiet() { eng::log::SetEchoToStderr(false); }

void BM_SetIntExistingKey(benchmark::State& state) {
  Quiet();
  const fs::path dir = FreshDir("setint");
  auto store = SettingsStore::Open(dir / "settings.db");
  const auto keys = MakeKeys(1000);
  // Creating the keys and flushing them here keeps insertion out of the timed loop, which then
  // overwrites existing keys.
  for (const auto& k : keys) store->SetInt(k, 0);
  store->Flush();
  std::size_t i = 0;
  int v = 0;
  for (auto _ : state) {
    store->SetInt(keys[i], ++v);
    if (++i == keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(store->DirtyCount());
  // The store is closed before its folder is deleted.
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_SetIntExistingKey);

void BM_SetFloatExistingKey(benchmark::State& state) {
  auto store = SettingsStore::InMemory();
  const auto keys = MakeKeys(1000);
  for (const auto& k : keys) store->SetFloat(k, 0.f);
  store->Flush();
  std::size_t i = 0;
  float v = 0.f;
  for (auto _ : state) {
    store->SetFloat(keys[i], v += 0.25f);
    if (++i == keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(store->DirtyCount());
}
BENCHMARK(BM_SetFloatExistingKey);

void BM_GetFloat(benchmark::State& state) {
  auto store = SettingsStore::InMemory();
  const auto keys = MakeKeys(1000);
  for (const auto& k : keys) store->SetFloat(k, 1.f);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->GetFloat(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_GetFloat);

void BM_Flush200DirtyKeys(benchmark::State& state) {
  Quiet();
  const fs::path dir = FreshDir("flush");
  auto store = SettingsStore::Open(dir / "settings.db");
  const auto keys = MakeKeys(1000);
  // The index modulo 3 fixes the value type of a key. The timed rounds use the same rule, so a key
  // keeps its type from round to round.
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k % 3 == 0) store->SetInt(keys[k], 1);
    if (k % 3 == 1) store->SetFloat(keys[k], 1.f);
    if (k % 3 == 2) store->SetString(keys[k], "default value");
  }
  store->Flush();
  std::size_t start = 0;
  int round = 0;
  for (auto _ : state) {
    // The 200 writes are prepared off the clock, so the measured time is that of Flush.
    state.PauseTiming();
    ++round;
    for (std::size_t n = 0; n < 200; ++n) {
      // A window of 200 keys slides over the 1000: the first round touches 0 to 199, the fifth 800
      // to 999, and the sixth starts again at 0.
      const std::size_t k = (start + n) % keys.size();
      if (k % 3 == 0) store->SetInt(keys[k], round);
      if (k % 3 == 1) store->SetFloat(keys[k], static_cast<float>(round));
      if (k % 3 == 2) store->SetString(keys[k], "value " + std::to_string(round));
    }
    start = (start + 200) % keys.size();
    state.ResumeTiming();
    if (!store->Flush()) {
      state.SkipWithError("flush failed");
      break;
    }
  }
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_Flush200DirtyKeys)->Unit(benchmark::kMicrosecond);

void BM_Open1000Keys(benchmark::State& state) {
  Quiet();
  const fs::path dir = FreshDir("open");
  const fs::path db = dir / "settings.db";
  {
    // There is no explicit Flush, so the keys have to be in the file once the store is destroyed
    // at the end of this block. The key count in the timed loop depends on that.
    auto store = SettingsStore::Open(db);
    const auto keys = MakeKeys(1000);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (k % 3 == 0) store->SetInt(keys[k], static_cast<int>(k));
      if (k % 3 == 1) store->SetFloat(keys[k], static_cast<float>(k) * 0.5f);
      if (k % 3 == 2) store->SetString(keys[k], "value of " + keys[k]);
    }
  }
  for (auto _ : state) {
    auto store = SettingsStore::Open(db);
    // This check runs on the clock, so listing the keys is part of the reported time. Closing the
    // store below is not.
    if (store->inMemory() || store->Keys().size() != 1000) {
      state.SkipWithError("store did not open with its 1000 keys");
      break;
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_Open1000Keys)->Unit(benchmark::kMicrosecond);

void BM_AtomicWriteSmallFile(benchmark::State& state) {
  Quiet();
  const fs::path dir = FreshDir("atomic");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) {
    // Changing the first byte gives successive writes different contents; it wraps from 255 to 0.
    // The buffer must hold at least one byte.
    bytes[0]++;
    std::string error;
    if (!eng::WriteFileAtomic(dir / "slot1.sav", bytes, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  fs::remove_all(dir);
}
BENCHMARK(BM_AtomicWriteSmallFile)->Arg(4096)->Unit(benchmark::kMicrosecond);

// ---- kill durability: more rounds than the unit test, with the worst staleness reported ----

struct Progress {
  // The writer process stores these and the parent reads them after the kill, so the struct has to
  // sit in memory shared by both.
  std::atomic<int> state;  // 0 starting, 1 writing, 2 could not open
  std::atomic<int> lastValue;
  std::atomic<int> lastMs;
};

// Writer and checker both build their keys from this count, so they agree on which keys must match
// the counter.
constexpr int kFillerKeys = 64;

[[noreturn]] void WriteUntilKilled(const fs::path& db, Progress* progress) {
  eng::log::SetEchoToStderr(false);
  auto store = SettingsStore::Open(db);
  if (store->inMemory()) {
    // State 2 ends the parent's wait at once. _exit then leaves without running the exit handlers
    // inherited from the parent through fork.
    progress->state = 2;
    ::_exit(1);
  }
  const auto filler = MakeKeys(kFillerKeys);
  const auto start = Clock::now();
  progress->state = 1;
  for (int n = 1;; ++n) {
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const int ms = static_cast<int>(elapsed.count() * 1000.0);
    store->SetInt("counter", n);
    store->SetInt("counter.ms", ms);
    for (const std::string& key : filler) store->SetInt(key, n);
    // Progress is published before Tick. Were it published after, a kill between the two could
    // leave n saved while lastValue still said n - 1, and the checker would report a value newer
    // than anything written.
    progress->lastMs = ms;
    progress->lastValue = n;
    store->Tick(elapsed.count());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Empty when the reopened store is as expected; otherwise what went wrong.
std::string CheckAfterKill(const fs::path& db, int lastValue, int lastMs, int* staleMs) {
  // The capture has to exist before the store opens, so that errors logged while opening are seen.
  eng::LogCapture logs;
  auto store = SettingsStore::Open(db);
  if (store->inMemory() || !logs.errorLines().empty())
    return "store did not reopen cleanly: " + logs.joined(eng::LogLevel::Error);
  // The kill may land before the first save. That passes while the writer had run for less than
  // 1500 ms: 900 counts as 900 ms stale, 1600 is a failure.
  if (!store->HasKey("counter")) {
    *staleMs = lastMs;
    return lastMs < 1500 ? "" : "nothing saved after " + std::to_string(lastMs) + " ms";
  }
  const int saved = store->GetInt("counter");
  *staleMs = lastMs - store->GetInt("counter.ms");
  if (saved > lastValue) return "saved value is newer than anything written";
  // With lastMs at 1200 and a saved counter.ms of 700, the state is 500 ms old and passes.
  if (*staleMs > 1500) return "saved state is " + std::to_string(*staleMs) + " ms old";
  for (const auto& key : MakeKeys(kFillerKeys)) {
    // The writer gives the fillers the same number as the counter in one pass, so a different
    // value means a torn save. A missing key reads as -1, which cannot match because counting
    // starts at 1.
    if (store->GetInt(key, -1) != saved) return "a frame's writes were saved only in part";
  }
  return "";
}

void BM_KillDurability(benchmark::State& state) {
  Quiet();
  const fs::path dir = FreshDir("kill");
  // MAP_SHARED makes the child's stores visible here after fork; a private mapping would give the
  // child its own copy.
  void* mem = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    state.SkipWithError("mmap failed");
    return;
  }
  auto* progress = new (mem) Progress{};
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(50, 1500);
  int round = 0;
  int worstStaleMs = 0;
  for (auto _ : state) {
    const fs::path db = dir / ("round" + std::to_string(round++)) / "settings.db";
    // Reset before fork, or the last round's state 1 would end the wait before the new writer had
    // opened its store.
    progress->state = 0;
    progress->lastValue = 0;
    progress->lastMs = 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
      state.SkipWithError("fork failed");
      break;
    }
    // The child stays inside this call until it dies, so it does not run the benchmark loop
    // itself.
    if (pid == 0) WriteUntilKilled(db, progress);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (progress->state == 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // False after a failed open or after ten seconds without a start. The kill and waitpid below
    // still run, so no child is left behind.
    const bool started = progress->state == 1;
    if (started) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!started || !WIFSIGNALED(status)) {
      state.SkipWithError("the writer did not run until killed");
      break;
    }
    int staleMs = 0;
    // waitpid has returned, so the writer is gone: the progress values are final and it no longer
    // has the database open.
    const std::string problem = CheckAfterKill(db, progress->lastValue, progress->lastMs, &staleMs);
    if (!problem.empty()) {
      state.SkipWithError(("round " + std::to_string(round) + ": " + problem).c_str());
      break;
    }
    worstStaleMs = std::max(worstStaleMs, staleMs);
    fs::remove_all(db.parent_path());
  }
  state.counters["rounds"] = round;
  state.counters["worst_stale_ms"] = worstStaleMs;
  ::munmap(mem, sizeof(Progress));
  fs::remove_all(dir);
}
// One iteration is one kill, with a random delay averaging about 775 ms, so the count is fixed at
// 40. Real time is used because the parent spends the round mostly asleep, which CPU time would
// not show.
BENCHMARK(BM_KillDurability)->Iterations(40)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

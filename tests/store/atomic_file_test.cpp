// Atomic whole-file writes: new content all or nothing, old content safe on any failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"

namespace {
namespace fs = std::filesystem;

// The one step the injected fault fails, and the errno it fails with.
struct InjectedFault {
  eng::AtomicFileStep step;
  int err;
};
// The hook is a plain function with no state of its own, so a test leaves its choice here before
// it installs FailTheChosenStep.
InjectedFault g_injected{};
// An answer of 0 lets the step go ahead; any other value is the errno the step then fails with.
int FailTheChosenStep(eng::AtomicFileStep step) { return step == g_injected.step ? g_injected.err : 0; }

// Gives each test an empty folder of its own and removes it afterwards. The process id keeps test
// processes running side by side apart, and the counter does the same for fixtures within one
// process.
class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("trailmoor-atomic-" + std::string(info->name()) + "-" +
                                        std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would spoil the exact listings the
    // tests compare.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AtomicFileTest() override {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Lists names of files and subfolders, not their contents. Sorted, because directory_iterator
  // promises no order and the tests compare whole lists.
  std::vector<std::string> FilesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Repeatable bytes: the same size and seed give the same content, so a test can rebuild what it
  // expects instead of keeping it. The shift makes neighbouring 256-byte stretches differ, so a
  // misplaced piece shows: with seed 1, byte 0 is 1 and byte 256 is 0.
  static std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 8));
    return v;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesReplaceTheWholeFileAndLeaveNoTemporaries) {
  const fs::path target = dir_ / "slot1.sav";
  unsigned seed = 0;
  // The sizes first grow from an empty file to 3 MiB and then drop to 7 bytes, where a write that
  // left the old tail in place would be caught.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3 << 20}, std::size_t{7}}) {
    SCOPED_TRACE(size);
    const auto bytes = Pattern(size, ++seed);
    std::string error;
    ASSERT_TRUE(eng::WriteFileAtomic(target, bytes, &error)) << error;
    EXPECT_TRUE(error.empty());
    const auto back = eng::ReadFileBytes(target, &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, bytes);
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"slot1.sav"});
  }
}

TEST_F(AtomicFileTest, ReplacingKeepsTheOldFilesPermissions) {
  const fs::path target = dir_ / "private.sav";
  ASSERT_TRUE(eng::WriteFileAtomic(target, Pattern(10, 1)));
  // Mode 0600 is set by hand between the two writes, so the second one has to carry it over to the
  // new content.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(eng::WriteFileAtomic(target, Pattern(20, 2)));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileIntactAndExplainsWhy) {
  struct Case {
    const char* name;
    fs::path target;
    std::function<void()> prepare;
    std::function<void()> cleanup;
    const char* reason;  // strerror text expected in the message
    bool oldFileExists;
  };
  // Filled by the disk-full case's prepare and read by its cleanup, so both live outside the
  // lambdas, which hold them by reference.
  struct rlimit savedLimit {};
  void (*savedHandler)(int) = nullptr;
  const auto oldBytes = Pattern(1000, 9);
  const fs::path save = dir_ / "save.dat";
  const Case cases[] = {
      {"a folder in the way", dir_ / "busy",
       [&] {
         // The folder is not empty, so the check after the loop can also show that its content
         // survived the attempt.
         fs::create_directories(dir_ / "busy");
         std::ofstream(dir_ / "busy" / "keep") << "kept";
       },
       [] {}, "Is a directory", false},
      {"missing folder", dir_ / "nope" / "save.dat", [] {}, [] {}, "No such file or directory", false},
      {"disk full midway", save,
       [&] {
         // The file size limit stops the write partway through, like a full disk.
         ASSERT_TRUE(eng::WriteFileAtomic(save, oldBytes));
         // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, whose
         // text is the reason expected below.
         savedHandler = ::signal(SIGXFSZ, SIG_IGN);
         ::getrlimit(RLIMIT_FSIZE, &savedLimit);
         // Just the soft limit is lowered. The hard limit stays as it was, so cleanup may raise
         // the soft one again without privileges.
         struct rlimit tight = savedLimit;
         // The loop writes 1 MiB, so the limit of 65536 bytes is reached after a sixteenth of it.
         tight.rlim_cur = 64 * 1024;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &savedLimit);
         ::signal(SIGXFSZ, savedHandler);
       },
       "File too large", true},
  };
  // The system's answers at each step, as a full disk, a failing disk or a read-only folder give them.
  const auto inject = [&](eng::AtomicFileStep step, int err) {
    // The step and errno are copied because this lambda runs long after inject has returned; the
    // locals of the test are still alive then and can be held by reference.
    return [&, step, err] {
      // The old file is written before the hook goes in, or this write would meet the fault
      // itself.
      ASSERT_TRUE(eng::WriteFileAtomic(save, oldBytes));
      g_injected = {step, err};
      eng::SetAtomicFileFaultForTesting(&FailTheChosenStep);
    };
  };
  const auto uninject = [] { eng::SetAtomicFileFaultForTesting(nullptr); };
  const Case injected[] = {
      {"the folder is read-only", save, inject(eng::AtomicFileStep::Create, EACCES), uninject, "Permission denied", true},
      {"the disk is full", save, inject(eng::AtomicFileStep::Write, ENOSPC), uninject, "No space left on device", true},
      {"syncing fails", save, inject(eng::AtomicFileStep::Sync, EIO), uninject, "Input/output error", true},
      {"replacing is refused", save, inject(eng::AtomicFileStep::Rename, EACCES), uninject, "Permission denied", true},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(injected), std::end(injected));
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // Taken after prepare, which may add files of its own. An equal listing later means that
    // nothing was added, such as a temporary or the missing folder, and nothing was lost.
    const auto prepared = FilesIn(dir_);
    eng::LogCapture logs;
    std::string error;
    const bool ok = eng::WriteFileAtomic(c.target, Pattern(1 << 20, 3), &error);
    // Cleanup comes before the expectations so that the reads below, and the next case's prepare,
    // run without the limit or the hook.
    c.cleanup();

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.target.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(logs.contains(eng::LogLevel::Error, error));
    EXPECT_EQ(FilesIn(dir_), prepared);  // no temporary left behind
    if (c.oldFileExists) {
      EXPECT_EQ(eng::ReadFileBytes(c.target), oldBytes);
    }
  }
  std::ifstream kept(dir_ / "busy" / "keep");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST_F(AtomicFileTest, ReadFailuresExplainWhy) {
  // A FIFO would block the reader for ever and /dev/zero never ends: only regular files are read.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.sav").c_str(), 0600), 0);
  // The link itself is small and harmless to look at, so the check has to judge what it points to.
  fs::create_symlink("/dev/zero", dir_ / "zero.sav");
  std::ofstream(dir_ / "big.sav") << std::string(5000, 'x');
  using eng::ReadFailure;
  struct Case {
    fs::path path;
    std::size_t maxBytes;
    ReadFailure failure;
    const char* reason;
  };
  const Case cases[] = {
      {dir_ / "absent.sav", 1 << 20, ReadFailure::Unreadable, "No such file or directory"},
      {dir_, 1 << 20, ReadFailure::NotARegularFile, "folder"},
      {dir_ / "fifo.sav", 1 << 20, ReadFailure::NotARegularFile, "not a regular file"},
      {dir_ / "zero.sav", 1 << 20, ReadFailure::NotARegularFile, "not a regular file"},
      {dir_ / "big.sav", 4999, ReadFailure::TooLarge, "larger than the 4999 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    eng::LogCapture logs;
    std::string error;
    // No case expects None, so a call that forgot to set the kind of failure would be noticed.
    ReadFailure failure = ReadFailure::None;
    EXPECT_FALSE(eng::ReadFileBytes(c.path, &error, c.maxBytes, &failure).has_value());
    EXPECT_EQ(failure, c.failure);
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A failed read logs one line even when the caller takes the reason. The capture is new for
    // each case, so lines do not add up.
    EXPECT_EQ(logs.errorLines().size(), 1u);
  }
  // Exactly at the limit is fine.
  const auto exact = eng::ReadFileBytes(dir_ / "big.sav", nullptr, 5000);
  // The limit is inclusive: a file of 5000 bytes passes with 5000 and was refused above with 4999.
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), 5000u);
}

TEST_F(AtomicFileTest, LeftoverTemporariesOfAKilledWriteAreRemovedAndNothingElse) {
  const fs::path save = dir_ / "Game.sav";
  // A leftover is the save's full name, then ".tmp-", a number, a dash and another number, with
  // nothing after it.
  const std::vector<std::string> leftovers = {"Game.sav.tmp-123-0", "Game.sav.tmp-4567-89"};
  // Near misses, each off by one detail: one number instead of two, three numbers, a letter for a
  // number, an empty second number, another save's name, and a different suffix.
  const std::vector<std::string> others = {"Game.sav",          "Game.sav.tmp-12",      "Game.sav.tmp-1-2-3",
                                           "Game.sav.tmp-x-1",  "Game.sav.tmp-1-",      "Other.sav.tmp-1-2",
                                           "Game.sav.damaged-1"};
  for (const auto& name : leftovers) std::ofstream(dir_ / name) << "partial";
  for (const auto& name : others) std::ofstream(dir_ / name) << "keep";
  fs::create_directories(dir_ / "Game.sav.tmp-5-6");  // not a file the writer makes

  EXPECT_EQ(eng::RemoveLeftoverTempFiles(save), 2);
  std::vector<std::string> expected = others;
  expected.push_back("Game.sav.tmp-5-6");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(dir_), expected);
}

// Holds the background writer inside its first write's Create step until the test lets it go, so
// the test knows exactly which submissions arrive while the disk is busy.
struct Gate {
  // Guards both flags, which the writer's thread and the test's thread share.
  std::mutex m;
  // Serves both directions: the writer announces that it has entered, the test that the gate is
  // open. Each side waits for its own flag, so a wake-up meant for the other does no harm.
  std::condition_variable cv;
  bool entered = false;
  // Stays true once set, so the second write passes its Create step without stopping.
  bool open = false;
};
Gate* g_gate = nullptr;
int WaitAtTheGate(eng::AtomicFileStep step) {
  if (step != eng::AtomicFileStep::Create || g_gate == nullptr) return 0;
  std::unique_lock<std::mutex> lock(g_gate->m);
  g_gate->entered = true;
  g_gate->cv.notify_all();
  // Waiting releases the mutex, which the test needs in order to see entered and to set open.
  g_gate->cv.wait(lock, [] { return g_gate->open; });
  return 0;
}

TEST_F(AtomicFileTest, BackgroundWritesCoalesceToTheNewestContent) {
  const fs::path target = dir_ / "slot.sav";
  // Declared before the writer and so destroyed after it: the writer's thread cannot be left
  // waiting on a gate that is gone.
  Gate gate;
  g_gate = &gate;
  eng::SetAtomicFileFaultForTesting(&WaitAtTheGate);
  eng::AtomicFileWriter writer;
  writer.Submit(target, Pattern(100, 1));
  {
    std::unique_lock<std::mutex> lock(gate.m);
    // Without this wait the later submissions could replace the first before it was picked up, and
    // the count of writes below would vary from run to run.
    gate.cv.wait(lock, [&] { return gate.entered; });
  }
  // The first write is under way; these pile up behind it and only the last one is written.
  for (unsigned seed = 2; seed <= 5; ++seed) writer.Submit(target, Pattern(100 + seed, seed));
  {
    std::lock_guard<std::mutex> lock(gate.m);
    gate.open = true;
  }
  gate.cv.notify_all();
  EXPECT_TRUE(writer.Flush(target));
  eng::SetAtomicFileFaultForTesting(nullptr);
  g_gate = nullptr;
  // Five submissions make two writes: seed 1, already under way, and seed 5, which replaced seeds
  // 2 to 4 in the queue.
  EXPECT_EQ(writer.writesDone(), 2u);
  EXPECT_EQ(eng::ReadFileBytes(target).value(), Pattern(105, 5));
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"slot.sav"});
}

TEST_F(AtomicFileTest, BackgroundWriteFailureIsReportedOnceByFlush) {
  const fs::path target = dir_ / "slot.sav";
  const auto old = Pattern(64, 9);
  ASSERT_TRUE(eng::WriteFileAtomic(target, old));
  eng::AtomicFileWriter writer;
  g_injected = {eng::AtomicFileStep::Sync, EIO};
  eng::SetAtomicFileFaultForTesting(&FailTheChosenStep);
  eng::LogCapture logs;
  writer.Submit(target, Pattern(64, 10));
  std::string error;
  // Submit has no result to check here, so the failure of the background write comes out at the
  // Flush for the same path.
  EXPECT_FALSE(writer.Flush(target, &error));
  eng::SetAtomicFileFaultForTesting(nullptr);
  EXPECT_NE(error.find("syncing failed"), std::string::npos) << error;
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "syncing failed"));
  EXPECT_EQ(eng::ReadFileBytes(target).value(), old);
  EXPECT_TRUE(writer.Flush(target)) << "a failure is reported once";

  // One failed write does not stop the writer: with the hook gone, the same path can be saved
  // again.
  writer.Submit(target, Pattern(64, 11));
  EXPECT_TRUE(writer.Flush(target));
  EXPECT_EQ(eng::ReadFileBytes(target).value(), Pattern(64, 11));
}

TEST_F(AtomicFileTest, BackgroundWriterWritesWhatIsQueuedBeforeItStops) {
  const fs::path a = dir_ / "a.sav", b = dir_ / "b.sav";
  {
    // The inner block ends the writer's life without a Flush, so its destructor has to finish both
    // files before the reads below. Two different paths also mean that neither submission may
    // replace the other.
    eng::AtomicFileWriter writer;
    writer.Submit(a, Pattern(3000, 1));
    writer.Submit(b, Pattern(5000, 2));
  }
  EXPECT_EQ(eng::ReadFileBytes(a).value(), Pattern(3000, 1));
  EXPECT_EQ(eng::ReadFileBytes(b).value(), Pattern(5000, 2));
}

// A save of the kill test: its number and the writer's clock in front, then bytes made from them.
std::vector<std::uint8_t> Version(std::uint32_t n, std::uint32_t ms) {
  std::vector<std::uint8_t> v(48 * 1024);
  // The body depends on n alone. Since 7 is odd, two successive saves differ in each body byte, so
  // a file mixed from both cannot match either.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>((i * 31 + n * 7) ^ (i >> 9));
  for (int b = 0; b < 4; ++b) {
    // Lowest byte first: save 258 begins with 2, 1, 0, 0. The clock follows in bytes 4 to 7, and
    // both overwrite what the loop above put there.
    v[b] = static_cast<std::uint8_t>(n >> (8 * b));
    v[4 + b] = static_cast<std::uint8_t>(ms >> (8 * b));
  }
  return v;
}

// Lives in memory shared by parent and child, so what the child last stored can still be read
// after it was killed.
struct KillProgress {
  // Set once the child's writer exists, so the random delay is not used up by the start of the
  // process.
  std::atomic<int> started{0};
  std::atomic<std::uint32_t> lastMs{0};  // clock of the newest submitted save
};
// An atomic that needs a lock may keep it outside the object, in memory the two processes do not
// share.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// Runs in the forked child: saves through a background writer as fast as a busy game would.
[[noreturn]] void SubmitUntilKilled(const fs::path& target, KillProgress* progress) {
  eng::log::SetEchoToStderr(false);
  eng::AtomicFileWriter writer;
  const auto start = std::chrono::steady_clock::now();
  progress->started = 1;
  for (std::uint32_t n = 1;; ++n) {
    const auto ms = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    writer.Submit(target, Version(n, ms));
    progress->lastMs = ms;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

TEST_F(AtomicFileTest, KilledBackgroundWriterLeavesOneWholeRecentSave) {
  // A shared mapping stays common to both processes after fork; ordinary memory would become a
  // separate copy in the child.
  void* mem = ::mmap(nullptr, sizeof(KillProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* progress = new (mem) KillProgress{};
  // The seed goes into the failure message so that the same delays can be drawn again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(30, 600);
  for (int rep = 0; rep < 12; ++rep) {
    SCOPED_TRACE("rep " + std::to_string(rep));
    // A folder for each round, so a save from an earlier round cannot be taken for this one's.
    const fs::path target = dir_ / ("kill" + std::to_string(rep)) / "Game.sav";
    fs::create_directories(target.parent_path());
    // Reset before the fork, or the 1 from the previous round would end the wait below at once.
    progress->started = 0;
    progress->lastMs = 0;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child never comes back from this call, so it does not run the rest of the test a second
    // time.
    if (pid == 0) SubmitUntilKilled(target, progress);
    while (progress->started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped, neither the file nor the progress can change any more.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
    const std::uint32_t lastMs = progress->lastMs;

    const auto bytes = eng::ReadFileBytes(target);
    if (!bytes) {
      // A child killed early may not have finished its first write, so a missing file is accepted
      // during the first second of saving.
      EXPECT_LT(lastMs, 1000u) << "nothing was on disk after " << lastMs << " ms of saving";
      continue;
    }
    ASSERT_GE(bytes->size(), 8u);
    std::uint32_t n = 0, ms = 0;
    for (int b = 0; b < 4; ++b) {
      // Reads back the header that Version wrote, in the same byte order.
      n |= static_cast<std::uint32_t>((*bytes)[b]) << (8 * b);
      ms |= static_cast<std::uint32_t>((*bytes)[4 + b]) << (8 * b);
    }
    // The whole save is rebuilt from its own header, so a short file or a single foreign byte
    // shows up.
    EXPECT_EQ(*bytes, Version(n, ms)) << "save " << n << " is not whole";
    EXPECT_LE(ms, lastMs);
    // Added on the left because the values are unsigned: with lastMs at 450, subtracting 1000 from
    // it would wrap to a huge number.
    EXPECT_GE(ms + 1000u, lastMs) << "the file on disk is more than a second behind the game";
  }
  ::munmap(mem, sizeof(KillProgress));
}

}  // namespace

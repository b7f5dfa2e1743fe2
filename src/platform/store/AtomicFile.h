#pragma once
// Whole-file writes that never leave a half-written file behind: readers see either the old
// content or the new one, even if the game is killed or the disk fills up mid-write.
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

// Writes bytes to a temporary file next to `path`, syncs it, renames it over `path` and syncs the
// folder. On failure the temporary file is removed, the old file is left as it was, the reason
// (with the system's error text) goes to *error when given, and it is logged.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);

enum class ReadFailure { None, Unreadable, NotARegularFile, TooLarge };

// The whole file, or nullopt with the reason in *error (also logged) and its kind in *failure.
// Only regular files are read (a FIFO would block, a device never end), and at most maxBytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr,
                                                      std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                                      ReadFailure* failure = nullptr);

// Removes the temporary files that a write of `path` left behind when the process was killed
// ("<name>.tmp-<pid>-<n>"). Call at start, before this process writes `path`. Returns how many went.
int RemoveLeftoverTempFiles(const std::filesystem::path& path);

// Test seam: when set, WriteFileAtomic asks it before each step; a non-zero answer makes that step
// fail with the answer as errno. Unset, it costs one load per step.
enum class AtomicFileStep { Create, Write, Sync, Rename };
using AtomicFileFault = int (*)(AtomicFileStep step);
void SetAtomicFileFaultForTesting(AtomicFileFault fault);

// Atomic writes off the caller's thread. The caller hands over the bytes and goes on; a helper
// thread writes them with WriteFileAtomic (same temporary file, sync and rename, so a kill leaves
// the old file or the new one). Writes of one path that pile up while the disk is busy are
// coalesced: only the newest content is written, and never an older one after it.
//
// A writer can also work inline (Submit writes before it returns, on the caller's thread): the
// shared one starts so, which keeps headless runs and tests deterministic, and the game in its
// window switches it to the background.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(bool background = true) : background_(background) {}
  ~AtomicFileWriter();  // writes what is still queued, then stops the thread
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // The writer every part of the process shares, so two owners of one file cannot race each other.
  // It is never destroyed: what is queued and not flushed when the process exits is lost.
  static AtomicFileWriter& Shared();

  // Queues `bytes` as the next content of `path`, replacing any content queued and not yet started.
  // Inline, it writes them at once, after any write of `path` still queued or under way.
  void Submit(const std::filesystem::path& path, std::vector<std::uint8_t> bytes);
  void SetBackground(bool background);
  bool background() const;
  // Waits until nothing of `path` is queued or being written. True when its last write succeeded
  // (or it never had one); otherwise false with the reason in *error. A failure is reported once.
  bool Flush(const std::filesystem::path& path, std::string* error = nullptr);
  // Waits for every path.
  void FlushAll();
  // Without waiting: true (with the reason in *error) when the last finished write of `path` failed
  // and no Flush or TakeFailure has reported it yet; the report is taken.
  bool TakeFailure(const std::filesystem::path& path, std::string* error = nullptr);
  // Writes completed since the writer started (failed ones included); for tests and benches.
  std::uint64_t writesDone() const;

 private:
  struct Entry {
    std::vector<std::uint8_t> pending;
    bool hasPending = false;
    bool writing = false;
    bool failed = false;  // the last finished write failed and no Flush has reported it yet
    std::string error;
  };
  void Run();
  bool Busy(const std::string& key) const;
  // Records a finished write; the caller holds the lock.
  void Finished(const std::string& key, bool ok, std::string error);

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work queued, or stopping
  std::condition_variable done_;  // a write finished
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> order_;  // paths with queued content, oldest first
  std::uint64_t writes_ = 0;
  bool background_;
  bool stop_ = false;
  std::thread thread_;  // started by the first Submit
};

}  // namespace eng

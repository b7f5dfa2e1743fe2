/*
 * Replaces whole files by writing a temporary sibling, syncing it and renaming it over the target,
 * and reads files back under a size limit. AtomicFileWriter adds a queue on top: Submit keeps the
 * newest bytes of a path in entries_ and the path in order_, Run takes paths from the front and
 * writes them, and Finished records the result for Flush or TakeFailure. mutex_ guards this shared
 * state and is released during the disk work. In inline mode Submit does the write itself.
 */
#include "platform/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Always returns false, so a caller can log, fill *error and leave in one statement. The message
// is logged first because the move empties it.
bool Fail(std::string* error, std::string message) {
  log::Error(message);
  if (error != nullptr) *error = std::move(message);
  return false;
}

std::atomic<AtomicFileFault> g_fault{nullptr};

// The errno a test wants this step to fail with, or 0.
int InjectedFault(AtomicFileStep step) {
  // Loaded once, so the pointer tested for null is the one that is called.
  const AtomicFileFault fault = g_fault.load(std::memory_order_relaxed);
  return fault != nullptr ? fault(step) : 0;
}

std::string SysError(int err) { return std::strerror(err) + std::string(" (errno ") + std::to_string(err) + ")"; }

// Owns one descriptor; a negative one, from a failed open, is allowed and never closed. The
// destructor ignores the result of closing, so a writer that needs it calls close() first.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Close reports the last deferred write error on some filesystems, so it is checked.
  int close() {
    const int rc = ::close(fd_);
    // Forgotten even when closing failed: the number may already belong to another open file,
    // which a second close would hit.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
  const std::string what = "cannot write '" + path.string() + "': ";
  // A path such as "saves/" has no file name and is refused here.
  if (path.empty() || !path.has_filename()) return Fail(error, what + "not a file path");
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();

  // Same folder as the target, so the final rename stays on one filesystem and is atomic.
  static std::atomic<unsigned> counter{0};
  fs::path temp;
  int fd = -1;
  // The process id separates processes and the counter separates threads and calls, as in
  // "a.db.tmp-4242-0". A name left by an earlier process with the same id gives EEXIST, and the
  // next number is tried; any other error ends the loop.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    if (const int err = InjectedFault(AtomicFileStep::Create)) {
      errno = err;
      break;
    }
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(error, what + "cannot create a temporary file in '" + dir.string() + "': " + SysError(errno));
  Fd file(fd);
  // Keep the permissions of the file being replaced (a save kept private stays private).
  if (struct stat old{}; ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(file.get(), old.st_mode & 07777);
  }
  // Used for failures up to and including the rename, while the target still has its old content.
  // err is a copy, since closing and unlinking may change errno. The descriptor is already gone
  // when closing or renaming is what failed.
  const auto failAndClean = [&](const std::string& step, int err) {
    if (file.get() >= 0) file.close();
    ::unlink(temp.c_str());
    return Fail(error, what + step + ": " + SysError(err));
  };

  std::size_t done = 0;
  // A write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at offset
  // 4 with 6 left. Empty input skips the loop and produces an empty file.
  while (done < bytes.size()) {
    const int injected = InjectedFault(AtomicFileStep::Write);
    if (injected != 0) errno = injected;
    const ssize_t n = injected != 0 ? -1 : ::write(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failAndClean(
          "writing failed after " + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (const int err = InjectedFault(AtomicFileStep::Sync)) return failAndClean("syncing failed", err);
  // Synced before the rename; otherwise a power cut could leave the new name pointing at content
  // that never reached the disk.
  if (::fsync(file.get()) != 0) return failAndClean("syncing failed", errno);
  if (file.close() != 0) return failAndClean("closing failed", errno);
  if (const int err = InjectedFault(AtomicFileStep::Rename)) return failAndClean("replacing the file failed", err);
  if (::rename(temp.c_str(), path.c_str()) != 0) return failAndClean("replacing the file failed", errno);

  // Make the rename itself durable. Filesystems that cannot sync folders say EINVAL; nothing to do.
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new content is already in place from here on, so false means only that the rename may not
  // survive a power cut.
  if (folder.get() < 0) return Fail(error, what + "written, but cannot open its folder to sync: " + SysError(errno));
  if (::fsync(folder.get()) != 0 && errno != EINVAL) {
    return Fail(error, what + "written, but syncing its folder failed: " + SysError(errno));
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path, std::string* error, std::size_t maxBytes,
                                                      ReadFailure* failure) {
  const std::string what = "cannot read '" + path.string() + "': ";
  const auto fail = [&](ReadFailure kind, const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
    if (failure != nullptr) *failure = kind;
    Fail(error, what + why);
    return std::nullopt;
  };
  if (failure != nullptr) *failure = ReadFailure::None;
  // Non-blocking, so that opening a FIFO returns at once and the check below can refuse it.
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return fail(ReadFailure::Unreadable, SysError(errno));
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(ReadFailure::Unreadable, SysError(errno));
  if (S_ISDIR(st.st_mode)) return fail(ReadFailure::NotARegularFile, "it is a folder");
  if (!S_ISREG(st.st_mode)) return fail(ReadFailure::NotARegularFile, "it is not a regular file");
  const auto tooLarge = [&] {
    return fail(ReadFailure::TooLarge, "it is larger than the " + std::to_string(maxBytes) + " bytes allowed");
  };
  // Refuses an oversized file before any buffer is allocated for it.
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  std::vector<std::uint8_t> bytes;
  // The size is a hint only: the file may change while it is read, and some files report 0.
  // One byte over the limit is read so that a file that grew past it is caught.
  const std::size_t cap = maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
  // The spare byte lets a file of the reported size reach its end without growing the buffer: 10
  // bytes get a buffer of 11, and the second read returns 0. With maxBytes 10, a file that has
  // grown to 12 fills all 11 bytes, stops at cap and is refused below because 11 > 10.
  bytes.resize(std::min(cap, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{4096}));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() >= cap) break;
      bytes.resize(std::min(cap, bytes.size() * 2));
    }
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadFailure::Unreadable, SysError(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > maxBytes) return tooLarge();
  bytes.resize(done);
  return bytes;
}

// The process id inside a name is not compared with running processes, so a write still under way
// would lose its temporary file.
int RemoveLeftoverTempFiles(const fs::path& path) {
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string prefix = path.filename().string() + ".tmp-";
  // Exactly the names WriteFileAtomic makes: "<name>.tmp-<digits>-<digits>".
  const auto isTempName = [&prefix](const std::string& name) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    int dashes = 0;
    bool digitBefore = false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
      // Accepts one dash, and only after a digit: for "a.db", "a.db.tmp-12-3" matches, while
      // "a.db.tmp-12", "a.db.tmp--3" and "a.db.tmp-1-2-3" do not.
      if (name[i] == '-' && digitBefore && dashes == 0) {
        ++dashes;
        digitBefore = false;
      } else if (name[i] >= '0' && name[i] <= '9') {
        digitBefore = true;
      } else {
        return false;
      }
    }
    return dashes == 1 && digitBefore;
  };
  int removed = 0;
  std::error_code ec;
  // If the folder is missing or cannot be listed, ec is set, the loop does not run and the result
  // is 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isTempName(name)) continue;
    std::error_code typeEc;
    // is_regular_file follows links, so a link to a regular file has to be excluded separately.
    if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
    std::error_code removeEc;
    if (fs::remove(it->path(), removeEc)) {
      ++removed;
      log::Debug("removed '" + it->path().string() + "', left by an interrupted write");
    } else if (removeEc) {
      log::Error("cannot remove '" + it->path().string() + "', left by an interrupted write: " + removeEc.message());
    }
  }
  return removed;
}

void SetAtomicFileFaultForTesting(AtomicFileFault fault) { g_fault.store(fault, std::memory_order_relaxed); }

AtomicFileWriter& AtomicFileWriter::Shared() {
  // Never destroyed: its thread must not outlive the logging it reports through during static
  // teardown. Owners of files flush them when they go (the save manager in its OnDestroy).
  static AtomicFileWriter* writer = new AtomicFileWriter(/*background=*/false);
  return *writer;
}

AtomicFileWriter::~AtomicFileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that Run cannot test its condition, miss this change and then sleep
    // through the notification. Run returns only when order_ is empty, so the join waits for the
    // queued writes.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AtomicFileWriter::SetBackground(bool background) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Affects later Submit calls only; what is already queued is still written by the thread.
  background_ = background;
}

bool AtomicFileWriter::background() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return background_;
}

// Overwrites the previous result, so a success also drops an older failure that nobody collected.
// hasPending is left alone because newer bytes may have been queued during the write. All waiters
// are woken since they may wait for different paths.
void AtomicFileWriter::Finished(const std::string& key, bool ok, std::string error) {
  Entry& e = entries_[key];
  e.writing = false;
  e.failed = !ok;
  e.error = ok ? std::string() : std::move(error);
  ++writes_;
  done_.notify_all();
}

void AtomicFileWriter::Submit(const fs::path& path, std::vector<std::uint8_t> bytes) {
  const std::string key = path.string();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!background_) {
      done_.wait(lock, [&] { return !Busy(key); });  // an older queued write must not land after this one
      // Keeps the path busy while the lock is released, so a Flush or another inline Submit of it
      // waits for this write.
      entries_[key].writing = true;
      lock.unlock();
      std::string error;
      const bool ok = WriteFileAtomic(path, bytes, &error);  // logs its own failure
      lock.lock();
      Finished(key, ok, std::move(error));
      return;
    }
    Entry& e = entries_[key];
    // A path stands in order_ once while it has pending bytes. Submitting A, B and A again before
    // the thread gets to them leaves A, B in the queue, with A holding its second content.
    if (!e.hasPending) order_.push_back(key);
    e.pending = std::move(bytes);
    e.hasPending = true;
    // Checked under the lock, so two simultaneous first calls cannot both start a thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

// The caller must hold mutex_. Uses find, so asking about an unknown path adds no entry.
bool AtomicFileWriter::Busy(const std::string& key) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && (it->second.hasPending || it->second.writing);
}

bool AtomicFileWriter::Flush(const fs::path& path, std::string* error) {
  const std::string key = path.string();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !Busy(key); });
  const auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.failed) return true;
  it->second.failed = false;
  if (error != nullptr) *error = std::move(it->second.error);
  // A moved-from string has unspecified content, so it is cleared explicitly.
  it->second.error.clear();
  return false;
}

// The result is the opposite of Flush: true means there was a failure. It may concern an older
// write while a newer one is still queued.
bool AtomicFileWriter::TakeFailure(const fs::path& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = entries_.find(path.string());
  if (it == entries_.end() || !it->second.failed) return false;
  it->second.failed = false;
  if (error != nullptr) *error = std::move(it->second.error);
  it->second.error.clear();
  return true;
}

void AtomicFileWriter::FlushAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A path leaves order_ when its write starts, so the writing flags must be checked as well.
  // Failures stay recorded for Flush or TakeFailure.
  done_.wait(lock, [&] { return order_.empty() && std::none_of(entries_.begin(), entries_.end(), [](const auto& e) {
                                  return e.second.writing;
                                }); });
}

std::uint64_t AtomicFileWriter::writesDone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

void AtomicFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::uint8_t> bytes;
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !order_.empty(); });
    if (order_.empty()) return;  // stopping with nothing left to write
    const std::string key = order_.front();
    order_.erase(order_.begin());
    Entry& e = entries_[key];
    // Hands the buffer of the previous write back to the entry, where its capacity can be reused;
    // hasPending tells that its old bytes do not count.
    bytes.swap(e.pending);
    e.hasPending = false;
    // Set in the same locked section that removes the path from order_, so Busy never sees a gap
    // between queued and writing.
    e.writing = true;
    lock.unlock();
    std::string error;
    const bool ok = WriteFileAtomic(key, bytes, &error);  // logs its own failure
    lock.lock();
    Finished(key, ok, std::move(error));
  }
}

}  // namespace eng

#include "platform/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, std::string message) {
  log::Error(message);
  if (error != nullptr) *error = std::move(message);
  return false;
}

std::string SysError(int err) { return std::strerror(err) + std::string(" (errno ") + std::to_string(err) + ")"; }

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
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
  const std::string what = "cannot write '" + path.string() + "': ";
  if (path.empty() || !path.has_filename()) return Fail(error, what + "not a file path");
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();

  // Same folder as the target, so the final rename stays on one filesystem and is atomic.
  static std::atomic<unsigned> counter{0};
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(error, what + "cannot create a temporary file in '" + dir.string() + "': " + SysError(errno));
  Fd file(fd);
  // Keep the permissions of the file being replaced (a save kept private stays private).
  if (struct stat old{}; ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(file.get(), old.st_mode & 07777);
  }
  const auto failAndClean = [&](const std::string& step, int err) {
    if (file.get() >= 0) file.close();
    ::unlink(temp.c_str());
    return Fail(error, what + step + ": " + SysError(err));
  };

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failAndClean(
          "writing failed after " + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) return failAndClean("syncing failed", errno);
  if (file.close() != 0) return failAndClean("closing failed", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return failAndClean("replacing the file failed", errno);

  // Make the rename itself durable. Filesystems that cannot sync folders say EINVAL; nothing to do.
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return Fail(error, what + "written, but cannot open its folder to sync: " + SysError(errno));
  if (::fsync(folder.get()) != 0 && errno != EINVAL) {
    return Fail(error, what + "written, but syncing its folder failed: " + SysError(errno));
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path, std::string* error) {
  const std::string what = "cannot read '" + path.string() + "': ";
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    Fail(error, what + SysError(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    Fail(error, what + SysError(errno));
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail(error, what + "it is a folder");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  // The size is a hint only: the file may change while it is read, and some files report 0.
  bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, what + SysError(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace eng

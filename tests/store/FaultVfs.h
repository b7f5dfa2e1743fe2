#pragma once
// An SQLite VFS for tests that passes every call to the default VFS, except the calls a test asks
// to fail: "the 3rd write to a file ending in -wal answers SQLITE_FULL". While one lives it is the
// default VFS, so code that opens databases the ordinary way goes through it unchanged.
//
// The faults stand for what the system would say: ENOSPC is SQLITE_FULL, EIO SQLITE_IOERR_*,
// EACCES SQLITE_CANTOPEN on open and SQLITE_READONLY on write.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fault_vfs {

enum class Op { Open, Read, Write, Sync, ShmMap };

class FaultVfs {
 public:
  FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    EXPECT_NE(real_, nullptr);
    EXPECT_EQ(Current(), nullptr) << "one FaultVfs at a time";
    Current() = this;
    vfs_ = *real_;
    vfs_.zName = "trailmoor-fault";
    vfs_.pNext = nullptr;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &XOpen;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    Current() = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // From the (skip+1)-th matching call on, `op` on files whose name ends in `suffix` answers `code`
  // (every such call, not just one: a full disk stays full).
  void Fail(Op op, int code, std::string suffix = "", int skip = 0) { rules_.push_back({op, code, std::move(suffix), skip}); }
  void Clear() { rules_.clear(); }
  // How many calls were failed so far: a test can tell its fault was really hit.
  int failures() const { return failures_; }

 private:
  struct Rule {
    Op op;
    int code;
    std::string suffix;
    int skip;
  };
  // Our part of an open file; the default VFS's file follows it in the same allocation.
  struct File {
    sqlite3_file base;
    const char* name;  // SQLite keeps it valid until the file is closed
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static FaultVfs*& Current() {
    static FaultVfs* current = nullptr;
    return current;
  }

  // The code to answer instead of doing `op` on `name`, or SQLITE_OK.
  static int Check(Op op, const char* name) {
    FaultVfs* self = Current();
    if (self == nullptr) return SQLITE_OK;
    const std::string_view n = name != nullptr ? name : "";
    for (Rule& r : self->rules_) {
      if (r.op != op) continue;
      if (n.size() < r.suffix.size() || n.substr(n.size() - r.suffix.size()) != r.suffix) continue;
      if (r.skip > 0) {
        --r.skip;
        continue;
      }
      ++self->failures_;
      return r.code;
    }
    return SQLITE_OK;
  }

  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  static int XOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    file->base.pMethods = nullptr;
    file->name = name;
    if (const int rc = Check(Op::Open, name); rc != SQLITE_OK) return rc;
    sqlite3_vfs* real = Current()->real_;
    const int rc = real->xOpen(real, name, file->real(), flags, outFlags);
    if (file->real()->pMethods != nullptr) file->base.pMethods = &kMethods;
    return rc;
  }

  static const sqlite3_io_methods* M(sqlite3_file* f) { return Of(f)->real()->pMethods; }

  static constexpr sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return M(f)->xClose(Of(f)->real()); },
      [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        const int rc = Check(Op::Read, Of(f)->name);
        return rc != SQLITE_OK ? rc : M(f)->xRead(Of(f)->real(), buf, n, at);
      },
      [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        const int rc = Check(Op::Write, Of(f)->name);
        return rc != SQLITE_OK ? rc : M(f)->xWrite(Of(f)->real(), buf, n, at);
      },
      [](sqlite3_file* f, sqlite3_int64 size) { return M(f)->xTruncate(Of(f)->real(), size); },
      [](sqlite3_file* f, int flags) {
        const int rc = Check(Op::Sync, Of(f)->name);
        return rc != SQLITE_OK ? rc : M(f)->xSync(Of(f)->real(), flags);
      },
      [](sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Of(f)->real(), size); },
      [](sqlite3_file* f, int lock) { return M(f)->xLock(Of(f)->real(), lock); },
      [](sqlite3_file* f, int lock) { return M(f)->xUnlock(Of(f)->real(), lock); },
      [](sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Of(f)->real(), out); },
      [](sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Of(f)->real(), op, arg); },
      [](sqlite3_file* f) { return M(f)->xSectorSize(Of(f)->real()); },
      [](sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Of(f)->real()); },
      // The shared-memory index lives in "<db>-shm" next to the database.
      [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        const std::string shm = std::string(Of(f)->name != nullptr ? Of(f)->name : "") + "-shm";
        const int rc = Check(Op::ShmMap, shm.c_str());
        return rc != SQLITE_OK ? rc : M(f)->xShmMap(Of(f)->real(), page, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) { return M(f)->xShmLock(Of(f)->real(), offset, n, flags); },
      [](sqlite3_file* f) { M(f)->xShmBarrier(Of(f)->real()); },
      [](sqlite3_file* f, int deleteFlag) { return M(f)->xShmUnmap(Of(f)->real(), deleteFlag); },
      [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return M(f)->xFetch(Of(f)->real(), at, n, out); },
      [](sqlite3_file* f, sqlite3_int64 at, void* p) { return M(f)->xUnfetch(Of(f)->real(), at, p); },
  };

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::vector<Rule> rules_;
  int failures_ = 0;
};

}  // namespace fault_vfs

#pragma once
// Persistent key-value settings (ints, floats, strings) backed by SQLite.
//
// Every read and write works on an in-memory copy, so game code may touch settings every frame.
// Changes reach the disk only through Flush(): Tick() flushes about once per flushInterval(), and
// the engine flushes on pause/focus loss, scene load and at exit (the destructor flushes too).
// SQLite runs in WAL mode, so a crash loses at most the changes since the last flush and never
// leaves a broken file behind. Not thread-safe: use one store from one thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
 public:
  enum class ValueType { Int, Float, String };

  // Opens or creates the database at dbPath (parent folders are created) and loads every value.
  // A damaged file (not a database, broken pages, an empty file, our table in a layout this build
  // does not know) is moved aside as "<name>.damaged-<unixtime>" (with its -wal and -shm files) and
  // an empty store starts in its place (replacedDamaged()). A store that cannot be used without
  // being damaged (a full disk, a read-only folder, read errors, a folder in its place, another
  // program's database, another process holding it) is left exactly as it is: the result is an
  // unavailable store (saving() false) that keeps values in memory and never writes. Never null;
  // errors are logged.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dbPath);
  // A store with no file behind it (unit tests): Flush() marks changes saved and touches nothing.
  static std::unique_ptr<SettingsStore> InMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads never fail: an absent key, or a key holding another type, yields the default.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  bool HasKey(std::string_view key) const;
  std::optional<ValueType> TypeOf(std::string_view key) const;

  // Writes change memory only. A key holds one type; writing another type replaces the value.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  // Returns whether the key was present.
  bool DeleteKey(std::string_view key);
  void DeleteAll();

  // Call once per frame with real (unscaled) seconds since start. Flushes when something is dirty
  // and at least flushInterval() has passed since the last flush.
  void Tick(double realSeconds);
  // Writes every pending change in one transaction. On failure the error is logged, the changes
  // stay pending for the next attempt, and false is returned. An unavailable store returns false
  // without trying: what it holds started from nothing and would overwrite the player's file.
  bool Flush();
  // Keys whose change has not been written yet (deletions included).
  std::size_t DirtyCount() const { return dirty_.size(); }

  double flushInterval() const { return flushInterval_; }
  // Seconds between write-behind flushes; negative or non-finite values are rejected.
  void setFlushInterval(double seconds);

  // Every key, sorted.
  std::vector<std::string> Keys() const;
  // Hash of all keys, types and values in key order, stable across runs and builds
  // (floats by bit pattern). Pending changes count: it describes what the game sees.
  std::uint64_t ContentHash() const;

  // The database file (the one that could not be opened, for an unavailable store), or empty for
  // a store made by InMemory().
  const std::filesystem::path& path() const { return path_; }
  bool inMemory() const { return db_ == nullptr; }
  // False when Open() could not use its file; the file then stays untouched for this session and
  // the next Open() tries again. unavailableReason() says why in words fit for the player.
  bool saving() const { return unavailableReason_.empty(); }
  const std::string& unavailableReason() const { return unavailableReason_; }
  // True when Open() found the file damaged, kept it aside and started an empty store: the store
  // is new, but the player's other files are not those of a new installation.
  bool replacedDamaged() const { return replacedDamaged_; }
  // True the first time it is called on an unavailable store, so the player is told once per run.
  bool TakeUnavailableNotice() {
    const bool first = !saving() && !unavailableNoticeTaken_;
    unavailableNoticeTaken_ = unavailableNoticeTaken_ || first;
    return first;
  }

 private:
  // Values live in one dense array; a small open-addressing index maps keys to them. Deleted
  // keys stay as records until the deletion is flushed, so re-setting them never allocates.
  struct Record {
    std::string key;
    std::uint64_t hash = 0;
    ValueType type = ValueType::Int;
    bool live = false;   // false: deleted, waiting for the deletion to be flushed
    bool dirty = false;  // listed in dirty_
    union {
      int i;
      float f;
    } num{0};
    std::string text;
  };
  struct IndexSlot {
    std::uint32_t tag = 0;     // high half of the key's hash, to skip most key compares
    std::uint32_t record = 0;  // index into records_ plus one; 0 marks an empty slot
  };
  enum class OpenFailure { None, Damaged, Unavailable };

  SettingsStore() = default;

  static std::uint64_t HashKey(std::string_view key);
  std::uint32_t Find(std::string_view key) const;  // record index plus one, 0 if absent
  const Record* FindLive(std::string_view key) const;
  std::uint32_t RecordFor(std::string_view key);  // existing (live or deleted) or new record index
  void AddToIndex(std::uint32_t recordIndex);
  std::size_t SlotOf(std::uint32_t recordIndex) const;
  void RemoveRecord(std::uint32_t recordIndex);
  void Reindex(std::size_t slotCount);
  void MarkDirty(std::uint32_t recordIndex);
  bool WriteDirty(std::string* error);
  void ForgetFlushed();

  static std::unique_ptr<SettingsStore> Unavailable(const std::filesystem::path& dbPath, std::string playerReason);
  OpenFailure OpenDb(const std::filesystem::path& dbPath, std::string* reason, std::string* playerReason);
  void CloseDb();

  std::vector<Record> records_;
  std::vector<IndexSlot> index_;      // power-of-two size, at most half full
  std::vector<std::uint32_t> dirty_;  // keeps its capacity, so steady-state writes never allocate
  bool wipePending_ = false;          // DeleteAll() since the last flush: clear the table first

  double flushInterval_ = 1.0;
  double lastFlushAt_ = 0.0;
  bool tickBaseKnown_ = false;  // the next Tick() sets lastFlushAt_ (first tick, manual Flush)

  std::filesystem::path path_;
  std::string unavailableReason_;
  bool replacedDamaged_ = false;
  bool unavailableNoticeTaken_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng

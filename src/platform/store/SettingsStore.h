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
  // A damaged or unreadable file is moved aside as "<name>.damaged-<unixtime>" (with its -wal and
  // -shm files) and an empty store starts in its place. Returns an in-memory store, never null,
  // when no database can be created at all. Errors are logged.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dbPath);
  // A store with no file behind it (unit tests, fallback): Flush() marks changes saved and
  // touches nothing.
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
  // stay pending for the next attempt, and false is returned.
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

  // The database file, or empty for an in-memory store.
  const std::filesystem::path& path() const { return path_; }
  bool inMemory() const { return db_ == nullptr; }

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
  enum class OpenFailure { None, Damaged, Busy };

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

  OpenFailure OpenDb(const std::filesystem::path& dbPath, std::string* reason);
  void CloseDb();

  std::vector<Record> records_;
  std::vector<IndexSlot> index_;      // power-of-two size, at most half full
  std::vector<std::uint32_t> dirty_;  // keeps its capacity, so steady-state writes never allocate
  bool wipePending_ = false;          // DeleteAll() since the last flush: clear the table first

  double flushInterval_ = 1.0;
  double lastFlushAt_ = 0.0;
  bool tickBaseKnown_ = false;  // the next Tick() sets lastFlushAt_ (first tick, manual Flush)

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng

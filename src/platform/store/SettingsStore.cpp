#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <system_error>

#include "platform/log/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Type codes as stored in the table. Never renumber: old files must keep loading.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// Only this process writes the file; a short wait covers a backup tool reading it.
constexpr int kBusyTimeoutMs = 50;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The connection's message is more precise (names the column, the table) when it is about rc.
std::string SqliteReason(sqlite3* db, int rc) {
  const bool fromDb = db != nullptr && sqlite3_extended_errcode(db) == rc;
  return std::string(fromDb ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (sqlite code " + std::to_string(rc) + ")";
}

void SetCloseKeepsFiles(sqlite3* db, bool keep) {
  int flag = keep ? 1 : 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

constexpr const char* kBusyReason = "another program is using the settings file";

// A full disk, a folder that cannot be written or a read error says nothing about the file's
// content: moving a sound store aside for it would lose the player's progress. Such answers get a
// reason for the player; every other answer means the content itself is bad (empty result).
std::string UnavailableReason(int rc) {
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return "the data folder cannot be written";
    case SQLITE_IOERR:
      return "the disk reported a read or write error";
    case SQLITE_NOMEM:
      return "the device is out of memory";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kBusyReason;
    default:
      return {};
  }
}

const char* StorageName(int columnType) {
  switch (columnType) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "blob";
    default:
      return "null";
  }
}

// SQLite turns NaN into NULL, so NaN floats are kept as their 4 raw bytes instead.
void PackFloatBits(float f, std::uint8_t out[4]) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float UnpackFloatBits(const std::uint8_t in[4]) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t{in[i]} << (8 * i);
  return std::bit_cast<float>(bits);
}

fs::path WithSuffix(fs::path p, const char* suffix) {
  p += suffix;
  return p;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames a damaged database and its WAL/SHM companions to "<name>.damaged-<unixtime>[-N]"
// so nothing is lost and a fresh file can take its place.
bool MoveAside(const fs::path& dbPath, fs::path* aside, std::string* error) {
  const std::string base = dbPath.filename().string() + ".damaged-" + std::to_string(std::time(nullptr));
  for (int n = 0; n < 1000; ++n) {
    const fs::path candidate = dbPath.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
    if (Exists(candidate) || Exists(WithSuffix(candidate, "-wal")) || Exists(WithSuffix(candidate, "-shm"))) {
      continue;
    }
    std::error_code ec;
    fs::rename(dbPath, candidate, ec);
    if (ec) {
      *error = "cannot rename it: " + ec.message();
      return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
      const fs::path from = WithSuffix(dbPath, suffix);
      if (!Exists(from)) continue;
      fs::rename(from, WithSuffix(candidate, suffix), ec);
      if (ec) {
        // A stale WAL next to a fresh database would be replayed into it, so undo the move.
        *error = std::string("cannot rename its ") + suffix + " file: " + ec.message();
        std::error_code ignored;
        fs::rename(candidate, dbPath, ignored);
        return false;
      }
    }
    *aside = candidate;
    return true;
  }
  *error = "no free name to move it to";
  return false;
}

int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (firstValue != nullptr && firstValue->empty()) {
      const auto* text = sqlite3_column_text(stmt, 0);
      if (text != nullptr) *firstValue = reinterpret_cast<const char*>(text);
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::InMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }

std::unique_ptr<SettingsStore> SettingsStore::Unavailable(const fs::path& dbPath, std::string playerReason) {
  std::unique_ptr<SettingsStore> store(new SettingsStore());
  store->path_ = dbPath;
  store->unavailableReason_ = std::move(playerReason);
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dbPath) {
  constexpr const char* kNotSaved = "; nothing will be saved this session and the file is left as it is";
  if (dbPath.empty()) {
    log::Error(std::string("settings: no database path given") + kNotSaved);
    return Unavailable(dbPath, "no place to keep the settings was given");
  }
  std::error_code ec;
  const fs::path parent = dbPath.parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      log::Error("settings: cannot create folder " + Quoted(parent) + " for " + Quoted(dbPath) + ": " + ec.message() +
                 kNotSaved);
      return Unavailable(dbPath, "the data folder cannot be created");
    }
  }
  const fs::file_status st = fs::status(dbPath, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    log::Error("settings: " + Quoted(dbPath) + " is not a regular file" + kNotSaved);
    return Unavailable(dbPath, "something other than a file is in the place of the settings file");
  }
  const bool existed = Exists(dbPath);
  const fs::path wal = WithSuffix(dbPath, "-wal");
  const fs::path shm = WithSuffix(dbPath, "-shm");
  const bool walExisted = Exists(wal);
  const bool shmExisted = Exists(shm);
  // SQLite takes an empty file for a new database; with nothing in a WAL either, it held no store
  // that can be read, and the player's save must not be wiped as if this were a new installation.
  const bool emptyFile = existed && fs::file_size(dbPath, ec) == 0 && !ec && (!Exists(wal) || fs::file_size(wal, ec) == 0);

  std::unique_ptr<SettingsStore> store(new SettingsStore());
  std::string reason;
  std::string playerReason;
  OpenFailure failure = OpenFailure::Damaged;
  if (emptyFile) {
    reason = "the file is empty";
  } else {
    failure = store->OpenDb(dbPath, &reason, &playerReason);
  }
  if (failure == OpenFailure::None) {
    log::Debug("settings: opened " + Quoted(dbPath) + " with " + std::to_string(store->records_.size()) + " keys");
    return store;
  }
  if (failure == OpenFailure::Unavailable) {
    log::Error("settings: cannot use " + Quoted(dbPath) + " (" + reason + ")" + kNotSaved);
    // Empty files this attempt created hold nothing; left behind, an empty database would look like
    // damage next time. Another process's companions are its own, so a busy store keeps them.
    if (playerReason != kBusyReason) {
      const std::pair<const fs::path*, bool> made[] = {{&dbPath, !existed}, {&wal, !walExisted}, {&shm, !shmExisted}};
      for (const auto& [p, createdNow] : made) {
        if (createdNow && Exists(*p) && fs::file_size(*p, ec) == 0 && !ec) fs::remove(*p, ec);
      }
    }
    return Unavailable(dbPath, playerReason);
  }
  if (!Exists(dbPath)) {
    log::Error("settings: cannot create " + Quoted(dbPath) + " (" + reason + ")" + kNotSaved);
    return Unavailable(dbPath, "the settings file cannot be created");
  }

  const std::string damaged = "settings: " + Quoted(dbPath) + " is damaged or unreadable (" + reason + ")";
  fs::path aside;
  std::string moveError;
  if (!MoveAside(dbPath, &aside, &moveError)) {
    log::Error(damaged + " and could not be moved aside (" + moveError + ")" + kNotSaved);
    return Unavailable(dbPath, "the settings file is damaged and cannot be moved aside");
  }
  std::string freshReason;
  std::string freshPlayerReason;
  if (store->OpenDb(dbPath, &freshReason, &freshPlayerReason) != OpenFailure::None) {
    log::Error(damaged + "; moved it aside to " + Quoted(aside) + " but cannot create a new one (" + freshReason + ")" +
               kNotSaved);
    return Unavailable(dbPath, freshPlayerReason.empty() ? "a new settings file cannot be made" : freshPlayerReason);
  }
  log::Error(damaged + "; moved it aside to " + Quoted(aside) + " and started with empty settings");
  store->replacedDamaged_ = true;
  return store;
}

SettingsStore::OpenFailure SettingsStore::OpenDb(const fs::path& dbPath, std::string* reason,
                                                 std::string* playerReason) {
  const auto failWith = [&](std::string why, std::string forPlayer) {
    *reason = std::move(why);
    *playerReason = std::move(forPlayer);
    CloseDb();
    records_.clear();
    index_.clear();
    return playerReason->empty() ? OpenFailure::Damaged : OpenFailure::Unavailable;
  };
  const auto fail = [&](int rc, const char* what) {
    return failWith(std::string(what) + ": " + SqliteReason(db_, rc), UnavailableReason(rc));
  };

  int rc =
      sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "cannot open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file is known to be sound and ours, closing must not checkpoint or delete its WAL:
  // a damaged set of files is moved aside exactly as it was found.
  SetCloseKeepsFiles(db_, true);

  std::string check;
  if ((rc = Exec(db_, "PRAGMA quick_check(1)", &check)) != SQLITE_OK) return fail(rc, "cannot read");
  if (check != "ok") {
    CloseDb();
    std::replace(check.begin(), check.end(), '\n', ' ');
    *reason = "integrity check failed: " + check;
    return OpenFailure::Damaged;
  }

  const auto prepareStatements = [this] {
    const struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_,
         "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&delete_, "DELETE FROM settings WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM settings"},
    };
    for (const auto& s : statements) {
      const int prc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
      if (prc != SQLITE_OK) return prc;
    }
    return SQLITE_OK;
  };
  // An existing table is checked before anything is written, so a foreign file stays untouched.
  std::string tables;
  rc = Exec(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'", &tables);
  if (rc != SQLITE_OK) return fail(rc, "cannot read");
  const bool haveTable = tables != "0";
  if (haveTable && (rc = prepareStatements()) != SQLITE_OK) return fail(rc, "unexpected settings table layout");
  if (!haveTable) {
    std::string otherTables;
    if ((rc = Exec(db_, "SELECT count(*) FROM sqlite_master", &otherTables)) != SQLITE_OK) return fail(rc, "cannot read");
    if (otherTables != "0") {
      return failWith("it is a database of other tables, with no settings table",
                      "the settings file belongs to another program");
    }
  }
  // A read-only file opens without complaint and would fail every flush; say so now instead.
  if (sqlite3_db_readonly(db_, "main") == 1) return failWith("the file is read-only", "the settings file is read-only");

  // WAL + NORMAL: a commit is a plain append with no fsync, and a killed process can never
  // leave a half-written database; only a power cut can drop the last commits.
  std::string mode;
  if ((rc = Exec(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, "cannot configure");
  if (mode != "wal") log::Debug("settings: " + Quoted(dbPath) + " could not use WAL, journal mode is " + mode);
  if ((rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "cannot configure");

  if (!haveTable) {
    rc = Exec(db_,
              "CREATE TABLE settings("
              "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc, "cannot create the settings table");
    if ((rc = prepareStatements()) != SQLITE_OK) return fail(rc, "cannot prepare statements");
  }

  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &select, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "unexpected settings table layout");
  // Rows this build cannot read are reported only once the file is known to be sound; they stay
  // in the file untouched unless the key is written again.
  std::vector<std::string> skipped;
  Record r;
  r.live = true;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (keyText == nullptr) continue;
    const std::string_view key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    const int type = sqlite3_column_int(select, 1);
    const int storage = sqlite3_column_type(select, 2);
    bool ok = false;
    r.text.clear();
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(select, 2);
      ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
      r.type = ValueType::Int;
      r.num.i = static_cast<int>(v);
    } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      ok = true;
      r.type = ValueType::Float;
      r.num.f = static_cast<float>(sqlite3_column_double(select, 2));
    } else if (type == kTypeFloat && storage == SQLITE_BLOB && sqlite3_column_bytes(select, 2) == 4) {
      ok = true;
      r.type = ValueType::Float;
      r.num.f = UnpackFloatBits(static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 2)));
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
      ok = true;
      r.type = ValueType::String;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      r.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
    }
    if (!ok) {
      skipped.push_back("settings: ignoring key '" + std::string(key) + "' in " + Quoted(dbPath) + ": type code " +
                        std::to_string(type) + " with a " + StorageName(storage) + " value is not understood");
      continue;
    }
    r.key.assign(key);
    r.hash = HashKey(key);
    records_.push_back(r);
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return fail(rc, "cannot read settings");

  SetCloseKeepsFiles(db_, false);
  Reindex(records_.size());
  for (const std::string& line : skipped) log::Error(line);
  path_ = dbPath;
  return OpenFailure::None;
}

void SettingsStore::CloseDb() {
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_ != nullptr) {
    // The last connection to close checkpoints the WAL back into the main file.
    if (sqlite3_close(db_) != SQLITE_OK) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

SettingsStore::~SettingsStore() {
  if (db_ != nullptr) Flush();
  CloseDb();
}

// ---- index ----

// Game code picks its own keys, so a fast mix is enough; this value never leaves the process.
// Whole-word loads only: assembling a word byte by byte stalls on store forwarding.
std::uint64_t SettingsStore::HashKey(std::string_view key) {
  constexpr std::uint64_t kMul = 0x9ddfea08eb382d69ull;
  const auto load64 = [](const char* q) {
    std::uint64_t w;
    std::memcpy(&w, q, 8);
    return w;
  };
  const auto load32 = [](const char* q) {
    std::uint32_t w;
    std::memcpy(&w, q, 4);
    return std::uint64_t{w};
  };
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (key.size() * kMul);
  const auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 47;
  };
  const char* p = key.data();
  const std::size_t n = key.size();
  if (n > 8) {
    const char* end = p + n;
    for (; p + 8 < end; p += 8) mix(load64(p));
    mix(load64(end - 8));  // overlaps the previous word; the length is already mixed in
  } else if (n >= 4) {
    mix(load32(p) | load32(p + n - 4) << 32);
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    mix(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

std::uint32_t SettingsStore::Find(std::string_view key) const {
  if (index_.empty()) return 0;
  const std::uint64_t hash = HashKey(key);
  const std::size_t mask = index_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const IndexSlot& slot = index_[i];
    if (slot.record == 0) return 0;
    if (slot.tag == tag && records_[slot.record - 1].key == key) return slot.record;
  }
}

void SettingsStore::AddToIndex(std::uint32_t recordIndex) {
  const std::uint64_t hash = records_[recordIndex].hash;
  const std::size_t mask = index_.size() - 1;
  std::size_t i = hash & mask;
  while (index_[i].record != 0) i = (i + 1) & mask;
  index_[i] = {static_cast<std::uint32_t>(hash >> 32), recordIndex + 1};
}

void SettingsStore::Reindex(std::size_t records) {
  std::size_t slots = 16;
  while (slots < records * 2) slots *= 2;
  index_.assign(slots, IndexSlot{});
  for (std::uint32_t r = 0; r < records_.size(); ++r) AddToIndex(r);
}

std::size_t SettingsStore::SlotOf(std::uint32_t recordIndex) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = records_[recordIndex].hash & mask;
  while (index_[i].record != recordIndex + 1) i = (i + 1) & mask;
  return i;
}

void SettingsStore::RemoveRecord(std::uint32_t recordIndex) {
  // Backward-shift deletion keeps every probe chain unbroken without tombstones in the index.
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = SlotOf(recordIndex);
  for (std::size_t j = (hole + 1) & mask; index_[j].record != 0; j = (j + 1) & mask) {
    const std::size_t home = records_[index_[j].record - 1].hash & mask;
    // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
    const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeBetween) {
      index_[hole] = index_[j];
      hole = j;
    }
  }
  index_[hole] = IndexSlot{};

  const auto last = static_cast<std::uint32_t>(records_.size() - 1);
  if (recordIndex != last) {
    index_[SlotOf(last)].record = recordIndex + 1;
    records_[recordIndex] = std::move(records_[last]);
  }
  records_.pop_back();
}

std::uint32_t SettingsStore::RecordFor(std::string_view key) {
  if (const std::uint32_t found = Find(key)) return found - 1;
  if ((records_.size() + 1) * 2 > index_.size()) Reindex(records_.size() + 1);
  Record& r = records_.emplace_back();
  r.key.assign(key);
  r.hash = HashKey(key);
  const auto index = static_cast<std::uint32_t>(records_.size() - 1);
  AddToIndex(index);
  return index;
}

// ---- reads ----

const SettingsStore::Record* SettingsStore::FindLive(std::string_view key) const {
  const std::uint32_t found = Find(key);
  return found != 0 && records_[found - 1].live ? &records_[found - 1] : nullptr;
}

int SettingsStore::GetInt(std::string_view key, int def) const {
  const Record* r = FindLive(key);
  return r != nullptr && r->type == ValueType::Int ? r->num.i : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  const Record* r = FindLive(key);
  return r != nullptr && r->type == ValueType::Float ? r->num.f : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  const Record* r = FindLive(key);
  return r != nullptr && r->type == ValueType::String ? r->text : std::string(def);
}

bool SettingsStore::HasKey(std::string_view key) const { return FindLive(key) != nullptr; }

std::optional<SettingsStore::ValueType> SettingsStore::TypeOf(std::string_view key) const {
  const Record* r = FindLive(key);
  if (r == nullptr) return std::nullopt;
  return r->type;
}

std::vector<std::string> SettingsStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(records_.size());
  for (const Record& r : records_) {
    if (r.live) keys.push_back(r.key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::uint64_t SettingsStore::ContentHash() const {
  std::vector<const Record*> sorted;
  sorted.reserve(records_.size());
  for (const Record& r : records_) {
    if (r.live) sorted.push_back(&r);
  }
  std::sort(sorted.begin(), sorted.end(), [](const Record* a, const Record* b) { return a->key < b->key; });

  // FNV-1a over length-prefixed little-endian fields: independent of the standard library.
  std::uint64_t h = 14695981039346656037ull;
  const auto bytes = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  const auto u64 = [&bytes](std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
  };
  for (const Record* r : sorted) {
    u64(r->key.size());
    bytes(r->key.data(), r->key.size());
    switch (r->type) {
      case ValueType::Int:
        u64(kTypeInt);
        u64(static_cast<std::uint32_t>(r->num.i));
        break;
      case ValueType::Float:
        u64(kTypeFloat);
        u64(std::bit_cast<std::uint32_t>(r->num.f));
        break;
      case ValueType::String:
        u64(kTypeString);
        u64(r->text.size());
        bytes(r->text.data(), r->text.size());
        break;
    }
  }
  return h;
}

// ---- writes ----

void SettingsStore::MarkDirty(std::uint32_t recordIndex) {
  Record& r = records_[recordIndex];
  if (r.dirty) return;
  r.dirty = true;
  dirty_.push_back(recordIndex);
}

void SettingsStore::SetInt(std::string_view key, int value) {
  const std::uint32_t index = RecordFor(key);
  Record& r = records_[index];
  if (r.type == ValueType::String) r.text.clear();
  r.type = ValueType::Int;
  r.num.i = value;
  r.live = true;
  MarkDirty(index);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  const std::uint32_t index = RecordFor(key);
  Record& r = records_[index];
  if (r.type == ValueType::String) r.text.clear();
  r.type = ValueType::Float;
  r.num.f = value;
  r.live = true;
  MarkDirty(index);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  const std::uint32_t index = RecordFor(key);
  Record& r = records_[index];
  r.type = ValueType::String;
  r.text.assign(value);
  r.live = true;
  MarkDirty(index);
}

bool SettingsStore::DeleteKey(std::string_view key) {
  const std::uint32_t found = Find(key);
  if (found == 0 || !records_[found - 1].live) return false;
  Record& r = records_[found - 1];
  r.live = false;
  r.text.clear();
  MarkDirty(found - 1);
  return true;
}

void SettingsStore::DeleteAll() {
  for (std::uint32_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (!r.live) continue;
    r.live = false;
    r.text.clear();
    MarkDirty(i);
  }
  wipePending_ = true;
}

// ---- write-behind ----

void SettingsStore::setFlushInterval(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) {
    log::Error("settings: ignoring flush interval " + std::to_string(seconds) +
               " s, it must be a finite number of seconds >= 0");
    return;
  }
  flushInterval_ = seconds;
}

void SettingsStore::Tick(double realSeconds) {
  if (!saving()) return;  // reported once at open; retrying could only overwrite the player's file
  if (!std::isfinite(realSeconds)) return;  // a broken clock must not turn into a flush per frame
  if (!tickBaseKnown_ || realSeconds < lastFlushAt_) {
    lastFlushAt_ = realSeconds;
    tickBaseKnown_ = true;
  }
  if (dirty_.empty() && !wipePending_) return;
  if (realSeconds - lastFlushAt_ < flushInterval_) return;
  // A failed flush also waits a full interval, so a full disk is retried once a second, not per frame.
  Flush();
  lastFlushAt_ = realSeconds;
  tickBaseKnown_ = true;
}

bool SettingsStore::Flush() {
  tickBaseKnown_ = false;  // the next Tick starts a new interval
  if (!saving()) return false;
  if (dirty_.empty() && !wipePending_) return true;
  if (db_ == nullptr) {
    ForgetFlushed();
    return true;
  }
  std::string error;
  if (!WriteDirty(&error)) {
    log::Error("settings: cannot save " + std::to_string(dirty_.size()) + " change(s) to " + Quoted(path_) + ": " +
               error + "; keeping them to retry");
    return false;
  }
  ForgetFlushed();
  return true;
}

bool SettingsStore::WriteDirty(std::string* error) {
  const auto step = [this, error](sqlite3_stmt* stmt, const char* what) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) *error = std::string(what) + ": " + SqliteReason(db_, rc);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  };

  if (!step(begin_, "cannot start a transaction")) return false;
  bool ok = !wipePending_ || step(deleteAll_, "cannot clear settings");
  for (const std::uint32_t index : dirty_) {
    if (!ok) break;
    const Record& r = records_[index];
    if (!r.live) {
      if (wipePending_) continue;  // already gone with the whole table
      sqlite3_bind_text(delete_, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
      ok = step(delete_, "cannot delete a key");
      continue;
    }
    sqlite3_bind_text(upsert_, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
    switch (r.type) {
      case ValueType::Int:
        sqlite3_bind_int(upsert_, 2, kTypeInt);
        sqlite3_bind_int(upsert_, 3, r.num.i);
        break;
      case ValueType::Float:
        sqlite3_bind_int(upsert_, 2, kTypeFloat);
        if (std::isnan(r.num.f)) {
          std::uint8_t bits[4];
          PackFloatBits(r.num.f, bits);
          sqlite3_bind_blob(upsert_, 3, bits, 4, SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_double(upsert_, 3, r.num.f);
        }
        break;
      case ValueType::String:
        sqlite3_bind_int(upsert_, 2, kTypeString);
        sqlite3_bind_text(upsert_, 3, r.text.data(), static_cast<int>(r.text.size()), SQLITE_STATIC);
        break;
    }
    ok = step(upsert_, "cannot write a key");
  }
  if (ok) ok = step(commit_, "cannot commit");
  if (!ok && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  return ok;
}

void SettingsStore::ForgetFlushed() {
  for (const std::uint32_t index : dirty_) records_[index].dirty = false;
  // Drop flushed deletions, highest index first: removal moves the last record into the gap,
  // and every record still to be removed sits below the current one.
  dirty_.erase(std::remove_if(dirty_.begin(), dirty_.end(), [this](std::uint32_t i) { return records_[i].live; }),
               dirty_.end());
  std::sort(dirty_.begin(), dirty_.end(), std::greater<>());
  for (const std::uint32_t index : dirty_) RemoveRecord(index);
  dirty_.clear();
  wipePending_ = false;
}

}  // namespace eng

// Settings store semantics, persistence, failure handling, and the data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "store/FaultVfs.h"

namespace {
namespace fs = std::filesystem;
using eng::LogLevel;
using eng::SettingsStore;
using ValueType = SettingsStore::ValueType;

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  // The folder name joins the suite and test name, the process id and a static counter, so two
  // TempDir objects in one test, or two test processes running side by side, get different
  // folders. It must be built while a test is running, because current_test_info() is null
  // otherwise.
  TempDir() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised gtest names contain slashes, which would turn one folder name into nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = fs::temp_directory_path() /
            ("trailmoor-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A run that was killed skips its destructor, and process ids are reused, so a leftover folder
    // of the same name has to go before the test starts.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the whole test process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Gives nullopt for a file that cannot be opened and an empty string for an empty file. The before
// and after comparisons below need that difference to notice a file that appeared or vanished.
std::optional<std::string> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a separate raw connection, as another tool or an older build would.
void RawExec(const fs::path& db, const std::string& sql) {
  sqlite3* conn = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &conn), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err);
  // The message is copied and the connection closed before the check, because a failing ASSERT
  // returns at once and would skip both. That return only leaves this helper, and the calling test
  // goes on.
  const std::string message = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close(conn);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Finds the databases that Open moved aside. Their -wal and -shm companions are filtered out, so
// one damaged store counts as one entry however many side files moved with it.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      out.push_back(e.path());
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// In-memory semantics

TEST(SettingsStoreTest, ReadsOfAbsentOrOtherTypedKeysReturnTheDefault) {
  auto s = SettingsStore::InMemory();
  s->SetInt("i", 7);
  s->SetFloat("f", 2.5f);
  s->SetString("s", "text");

  // The last three fields are what the getters must return when called with the defaults -1, -1.f
  // and "def". Key "f" holds 2.5, yet its asInt is -1 and not 2: a read of another type gives the
  // default and does not convert.
  struct Case {
    const char* key;
    std::optional<ValueType> type;
    int asInt;
    float asFloat;
    std::string asString;
  };
  const Case cases[] = {
      {"i", ValueType::Int, 7, -1.f, "def"},      {"f", ValueType::Float, -1, 2.5f, "def"},
      {"s", ValueType::String, -1, -1.f, "text"}, {"absent", std::nullopt, -1, -1.f, "def"},
      {"", std::nullopt, -1, -1.f, "def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s->HasKey(c.key), c.type.has_value());
    EXPECT_EQ(s->TypeOf(c.key), c.type);
    EXPECT_EQ(s->GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(s->GetFloat(c.key, -1.f), c.asFloat);
    EXPECT_EQ(s->GetString(c.key, "def"), c.asString);
  }
  EXPECT_EQ(s->GetInt("absent"), 0);
  EXPECT_EQ(s->GetFloat("absent"), 0.f);
  EXPECT_EQ(s->GetString("absent"), "");
}

TEST(SettingsStoreTest, WritingAnotherTypeReplacesTheValue) {
  auto s = SettingsStore::InMemory();
  s->SetString("k", "a long string that does not fit any small buffer");
  s->SetInt("k", 5);
  EXPECT_EQ(s->TypeOf("k"), ValueType::Int);
  EXPECT_EQ(s->GetInt("k"), 5);
  EXPECT_EQ(s->GetString("k", "def"), "def");

  s->SetFloat("k", 0.5f);
  EXPECT_EQ(s->TypeOf("k"), ValueType::Float);
  // The default of -1 matters here. With the usual default of 0, a wrong conversion of 0.5 to an
  // int would look the same as a correct type mismatch.
  EXPECT_EQ(s->GetInt("k", -1), -1);
  EXPECT_EQ(s->GetFloat("k"), 0.5f);

  s->SetString("k", "back");
  EXPECT_EQ(s->GetString("k"), "back");
  EXPECT_EQ(s->GetFloat("k", -1.f), -1.f);
  EXPECT_EQ(s->Keys(), std::vector<std::string>{"k"});
  // Four writes went to this key, but the count is 1: it counts changed keys, not writes.
  EXPECT_EQ(s->DirtyCount(), 1u);
}

TEST(SettingsStoreTest, DeletesRemoveKeysAndCountAsChanges) {
  auto s = SettingsStore::InMemory();
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  s->SetString("c", "3");
  // A store from InMemory() reports a successful flush and clears its changes. The fallback store
  // that Open returns when no file can be made behaves differently: its Flush returns false.
  ASSERT_TRUE(s->Flush());
  ASSERT_EQ(s->DirtyCount(), 0u);

  EXPECT_TRUE(s->DeleteKey("b"));
  // Deleting a key that is absent, whether already deleted or never written, returns false and
  // adds no change, so the count below stays at 1.
  EXPECT_FALSE(s->DeleteKey("b"));
  EXPECT_FALSE(s->DeleteKey("never"));
  EXPECT_FALSE(s->HasKey("b"));
  EXPECT_EQ(s->GetInt("b", -1), -1);
  EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(s->DirtyCount(), 1u);

  // A deleted key comes back as a fresh value of any type.
  s->SetString("b", "again");
  EXPECT_EQ(s->GetString("b"), "again");
  // The key was already counted for its deletion, so writing it again before a flush leaves one
  // changed key.
  EXPECT_EQ(s->DirtyCount(), 1u);

  s->DeleteAll();
  EXPECT_TRUE(s->Keys().empty());
  EXPECT_FALSE(s->HasKey("a"));
  // The wipe adds a and c to b, which was already changed, giving 3. Keys() is empty at the same
  // moment, so deletions still waiting for a flush are counted but hidden from readers.
  EXPECT_EQ(s->DirtyCount(), 3u);
  ASSERT_TRUE(s->Flush());
  EXPECT_EQ(s->DirtyCount(), 0u);
  EXPECT_TRUE(s->Keys().empty());
}

TEST(SettingsStoreTest, ContentHashCoversKeysTypesAndValuesButNotInsertionOrder) {
  // Writes the same four values forwards or backwards, so two filled stores differ only in the
  // order of insertion.
  const auto fill = [](SettingsStore& s, bool reversed) {
    const std::function<void()> writes[] = {
        [&] { s.SetInt("gfx.width", 1920); },
        [&] { s.SetFloat("audio.volume", 0.75f); },
        [&] { s.SetString("player.name", "Ada"); },
        [&] { s.SetInt("gfx.vsync", 1); },
    };
    if (reversed) {
      for (auto it = std::rbegin(writes); it != std::rend(writes); ++it) (*it)();
    } else {
      for (const auto& w : writes) w();
    }
  };
  auto base = SettingsStore::InMemory();
  fill(*base, false);
  auto reordered = SettingsStore::InMemory();
  fill(*reordered, true);
  // Adding and deleting a key leaves a deletion waiting for a flush. The hash must skip it, or two
  // stores with equal visible contents would hash differently.
  reordered->SetInt("temp", 1);
  reordered->DeleteKey("temp");
  EXPECT_EQ(base->ContentHash(), reordered->ContentHash());
  // Pinned: runs and builds compare this number, so the hash must never silently change.
  EXPECT_EQ(base->ContentHash(), 0x8b5e6d6c9e289c22ull);

  // Each row alters one aspect of the filled store and must change the hash. The float row moves
  // to the very next float, the type row keeps the number 1, and the growing string only gains a
  // nul byte, which a hash that stopped at the first nul would miss.
  const std::pair<const char*, std::function<void(SettingsStore&)>> changes[] = {
      {"int value", [](SettingsStore& s) { s.SetInt("gfx.width", 1921); }},
      {"same number, other type", [](SettingsStore& s) { s.SetFloat("gfx.vsync", 1.f); }},
      {"float bits", [](SettingsStore& s) { s.SetFloat("audio.volume", std::nextafter(0.75f, 1.f)); }},
      {"string value", [](SettingsStore& s) { s.SetString("player.name", "Adb"); }},
      {"string grows", [](SettingsStore& s) { s.SetString("player.name", std::string("Ada\0", 4)); }},
      {"key renamed",
       [](SettingsStore& s) {
         s.DeleteKey("gfx.vsync");
         s.SetInt("gfx.vsynd", 1);
       }},
      {"key added", [](SettingsStore& s) { s.SetString("extra", ""); }},
      {"key deleted", [](SettingsStore& s) { s.DeleteKey("gfx.width"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    auto s = SettingsStore::InMemory();
    fill(*s, false);
    change(*s);
    EXPECT_NE(s->ContentHash(), base->ContentHash());
  }
  auto zero = SettingsStore::InMemory();
  zero->SetFloat("z", 0.f);
  auto negZero = SettingsStore::InMemory();
  negZero->SetFloat("z", -0.f);
  // 0.f and -0.f compare equal, so the hash has to work on the bits of a float and not on its
  // numeric value.
  EXPECT_NE(zero->ContentHash(), negZero->ContentHash());
}

TEST(SettingsStoreTest, TickFlushesOnceTheIntervalHasPassedSinceTheLastFlush) {
  auto s = SettingsStore::InMemory();
  // The time field is unused for writes and flushes. Writes all go to the one key "k", so
  // dirtyAfter is 1 while a change waits and 0 once it is flushed.
  enum Action { kTick, kWrite, kFlush };
  struct Step {
    Action action;
    double time;
    std::size_t dirtyAfter;
  };
  // The first tick only sets the reference time, so the write waits through 0.999 and goes out at
  // 1.0. After the explicit flush the next tick, at 9.7, starts a new interval: 10.5 is 0.8 later
  // and keeps the change, 10.7 is 1.0 later and saves it. Jumping back to 3.0 restarts the
  // interval there, which makes 4.0 the next flush. NaN and infinity leave the reference at 4.0,
  // so 5.0 flushes.
  const Step steps[] = {
      {kTick, 0.0, 0},
      {kWrite, 0, 1},
      {kTick, 0.5, 1},
      {kTick, 0.999, 1},
      {kTick, 1.0, 0},
      // The interval counts from the last flush, not from the write.
      {kWrite, 0, 1},
      {kTick, 1.9, 1},
      {kTick, 2.0, 0},
      // After a quiet spell the first write is saved on the next tick.
      {kTick, 5.0, 0},
      {kWrite, 0, 1},
      {kTick, 9.0, 0},
      // A flush from the engine (pause, scene load) restarts the interval at the next tick.
      {kWrite, 0, 1},
      {kTick, 9.5, 1},
      {kFlush, 0, 0},
      {kWrite, 0, 1},
      {kTick, 9.7, 1},
      {kTick, 10.5, 1},
      {kTick, 10.7, 0},
      // A clock that jumps back does not cause a flush storm or a stall.
      {kWrite, 0, 1},
      {kTick, 3.0, 1},
      {kTick, 3.5, 1},
      {kTick, 4.0, 0},
      // Bad times are ignored.
      {kWrite, 0, 1},
      {kTick, NAN, 1},
      {kTick, INFINITY, 1},
      {kTick, 5.0, 0},
  };
  int value = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& st = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " at t=" + std::to_string(st.time));
    switch (st.action) {
      case kTick:
        s->Tick(st.time);
        break;
      case kWrite:
        // The value grows each time, so a write here is a real change even for a store that would
        // skip writing an equal value.
        s->SetInt("k", ++value);
        break;
      case kFlush:
        ASSERT_TRUE(s->Flush());
        break;
    }
    // Later steps build on the state left by earlier ones, so the table stops at the first
    // mismatch instead of reporting a chain of follow-up failures.
    ASSERT_EQ(s->DirtyCount(), st.dirtyAfter);
  }
}

TEST(SettingsStoreTest, FlushIntervalIsSettableAndRejectsNonsense) {
  auto s = SettingsStore::InMemory();
  EXPECT_EQ(s->flushInterval(), 1.0);
  s->setFlushInterval(0.25);
  EXPECT_EQ(s->flushInterval(), 0.25);
  // Sets the reference time. With an interval of 0.25 the tick at 0.2 is too early and the tick at
  // exactly 0.25 flushes, so reaching the interval is enough.
  s->Tick(0.0);
  s->SetInt("k", 1);
  s->Tick(0.2);
  EXPECT_EQ(s->DirtyCount(), 1u);
  s->Tick(0.25);
  EXPECT_EQ(s->DirtyCount(), 0u);

  for (const double bad : {-1.0, double(NAN), double(INFINITY)}) {
    // A new capture for each bad value makes the count of one error apply to that value alone. The
    // interval keeps its last good setting, 0.25.
    eng::LogCapture logs;
    s->setFlushInterval(bad);
    EXPECT_EQ(s->flushInterval(), 0.25);
    EXPECT_EQ(logs.errorLines().size(), 1u) << bad;
  }
}

// ---------------------------------------------------------------------------------------------
// On disk

class SettingsStoreFileTest : public ::testing::Test {
 protected:
  // Must stay declared before db_, whose initialiser uses it. Stores held by a test body are
  // destroyed before the fixture, so they are closed when the folder is removed.
  TempDir dir_;
  fs::path db_ = dir_ / "settings.db";
};

// Long random mixes of writes, deletes, wipes, flushes and reopens against a plain map. Deletions
// are dropped from memory once flushed, which reshuffles the store's index; this is where a slip
// in that bookkeeping would lose or resurrect a key.
TEST_F(SettingsStoreFileTest, MatchesASimpleModelUnderRandomUse) {
  // A fixed seed repeats the same sequence on each run with the same standard library, so the op
  // number in a failure message can be replayed.
  std::mt19937 rng(20240611);
  const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::map<std::string, int> model;
  // Keys touched since the last flush or reopen, mirroring what DirtyCount must report. A key
  // written and then deleted stays in the set, even if it never reached the disk.
  std::set<std::string> changed;
  auto s = SettingsStore::Open(db_);
  const auto check = [&](const SettingsStore& store) {
    // Equal sizes plus a matching value for each model key rule out both lost and resurrected
    // keys. No model value is negative, so the default -1 marks a missing key.
    ASSERT_EQ(store.Keys().size(), model.size());
    for (const auto& [key, value] : model) ASSERT_EQ(store.GetInt(key, -1), value) << key;
  };
  for (int op = 0; op < 20000; ++op) {
    const std::string key = "k" + std::to_string(pick(300));
    // Out of 1000 rolls, 600 write, 370 delete, 2 wipe, 23 flush and 5 reopen. With only 300 keys
    // over 20000 operations, keys are deleted and created again many times between flushes.
    const int roll = pick(1000);
    if (roll < 600) {
      s->SetInt(key, op);
      model[key] = op;
      changed.insert(key);
    } else if (roll < 970) {
      const bool present = model.erase(key) > 0;
      ASSERT_EQ(s->DeleteKey(key), present) << key;
      if (present) changed.insert(key);
    } else if (roll < 972) {
      s->DeleteAll();
      // The keys must be collected before the model is cleared. Keys deleted earlier are already
      // in the set, and a duplicate insert changes nothing.
      for (const auto& kv : model) changed.insert(kv.first);
      model.clear();
    } else if (roll < 995) {
      ASSERT_TRUE(s->Flush());
      changed.clear();
    } else {
      // The old store has to be destroyed first, because its destructor saves the waiting changes.
      // Assigning the result of Open directly would load the file before that save and lose them.
      s.reset();
      changed.clear();
      s = SettingsStore::Open(db_);
    }
    ASSERT_EQ(s->DirtyCount(), changed.size()) << "op " << op;
    if (op % 500 == 0) check(*s);
  }
  check(*s);
  const std::uint64_t hash = s->ContentHash();
  s.reset();
  auto reopened = SettingsStore::Open(db_);
  check(*reopened);
  EXPECT_EQ(reopened->ContentHash(), hash);
}

TEST_F(SettingsStoreFileTest, ValuesReachTheDiskOnlyThroughFlushOrTheDestructor) {
  auto writer = SettingsStore::Open(db_);
  ASSERT_FALSE(writer->inMemory());
  writer->SetInt("gfx.width", 2560);
  writer->SetFloat("audio.volume", 0.3f);
  writer->SetString("player.name", "Kit");
  // A second store on the same file sees no keys while the writer's values are still only in
  // memory.
  EXPECT_TRUE(SettingsStore::Open(db_)->Keys().empty());

  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(writer->DirtyCount(), 0u);
  {
    auto reader = SettingsStore::Open(db_);
    EXPECT_EQ(reader->GetInt("gfx.width"), 2560);
    EXPECT_EQ(reader->GetFloat("audio.volume"), 0.3f);
    EXPECT_EQ(reader->GetString("player.name"), "Kit");
    EXPECT_EQ(reader->ContentHash(), writer->ContentHash());
  }

  writer->SetInt("gfx.width", 1280);
  writer->DeleteKey("player.name");
  // Taken before the store is destroyed, so it describes what the destructor has to save: one
  // overwrite and one deletion without an explicit Flush.
  const std::uint64_t finalHash = writer->ContentHash();
  writer.reset();
  auto reopened = SettingsStore::Open(db_);
  EXPECT_EQ(reopened->GetInt("gfx.width"), 1280);
  EXPECT_FALSE(reopened->HasKey("player.name"));
  EXPECT_EQ(reopened->ContentHash(), finalHash);
}

TEST_F(SettingsStoreFileTest, ValuesRoundTripBitForBit) {
  // The floats are given and compared as bit patterns because NaN never equals itself and -0
  // equals +0, so comparing values would be wrong for both. SQLite turns a NaN bound as a REAL
  // into NULL, so the NaN rows would also expose storage as plain REAL.
  const std::uint32_t floatBits[] = {
      0x00000000u,  // +0
      0x80000000u,  // -0
      0x00000001u,  // smallest denormal
      0x7f7fffffu,  // largest finite
      0xff800000u,  // -inf
      0x7fc12345u,  // quiet NaN with payload
      0xffa00001u,  // signalling NaN, negative
      0x3f9e0652u,  // 1.2345678
  };
  const int ints[] = {0, -1, INT_MIN, INT_MAX};
  // The explicit length 10 covers "nul", the nul byte and "inside". Without it the constructor
  // would stop at the nul and the case would test nothing special.
  const std::string strings[] = {"", std::string("nul\0inside", 10), "ünïcödé ✓", std::string(100000, 'x')};
  {
    auto s = SettingsStore::Open(db_);
    for (std::size_t i = 0; i < std::size(floatBits); ++i)
      s->SetFloat("f" + std::to_string(i), std::bit_cast<float>(floatBits[i]));
    for (std::size_t i = 0; i < std::size(ints); ++i) s->SetInt("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i) s->SetString("s" + std::to_string(i), strings[i]);
  }
  eng::LogCapture logs;
  auto s = SettingsStore::Open(db_);
  EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(LogLevel::Error);
  for (std::size_t i = 0; i < std::size(floatBits); ++i) {
    // The default 9.f has the bits 0x41100000, which match no entry in the table, so a missing key
    // cannot pass for a stored value.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s->GetFloat("f" + std::to_string(i), 9.f)), floatBits[i]) << i;
  }
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s->GetInt("i" + std::to_string(i), 9), ints[i]);
  for (std::size_t i = 0; i < std::size(strings); ++i) EXPECT_EQ(s->GetString("s" + std::to_string(i)), strings[i]);
}

TEST_F(SettingsStoreFileTest, DeletionsAndDeleteAllPersist) {
  {
    auto s = SettingsStore::Open(db_);
    for (const char* k : {"a", "b", "c"}) s->SetInt(k, 1);
    ASSERT_TRUE(s->Flush());
    s->DeleteKey("b");
  }
  EXPECT_EQ(SettingsStore::Open(db_)->Keys(), (std::vector<std::string>{"a", "c"}));
  {
    auto s = SettingsStore::Open(db_);
    // The wipe and the later writes are saved together when the store closes. Key a must come back
    // as a string although the disk holds it as an int, c must go, and the wipe must not take a or
    // d with it.
    s->DeleteAll();
    s->SetString("a", "kept after the wipe");
    s->SetInt("d", 4);
  }
  auto s = SettingsStore::Open(db_);
  EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(s->GetString("a"), "kept after the wipe");
  s->DeleteAll();
  s.reset();
  EXPECT_TRUE(SettingsStore::Open(db_)->Keys().empty());
}

TEST_F(SettingsStoreFileTest, FrameWritesDoNotTouchTheDisk) {
  auto s = SettingsStore::Open(db_);
  for (int i = 0; i < 50; ++i) s->SetInt("k" + std::to_string(i), i);
  s->Tick(0.0);
  ASSERT_TRUE(s->Flush());
  // A flush restarts the interval at the next tick, so this one pins the start to 0.0. The last
  // frame is at 59/60, about 0.983, and the extra tick is at 0.99, so both stay under the 1.0
  // interval.
  s->Tick(0.0);
  const auto snapshot = [&] {
    // Both files are compared because in WAL mode a commit is written to the -wal file first, and
    // the main file may stay unchanged until a checkpoint.
    return std::map<std::string, std::optional<std::string>>{{"db", ReadAll(db_)},
                                                             {"wal", ReadAll(dir_ / "settings.db-wal")}};
  };
  const auto before = snapshot();

  for (int frame = 1; frame < 60; ++frame) {
    for (int i = 0; i < 50; ++i) s->SetInt("k" + std::to_string(i), frame * 100 + i);
    s->SetFloat("f", static_cast<float>(frame));
    s->SetString("s", std::to_string(frame));
    s->DeleteKey("k7");
    s->Tick(frame / 60.0);
  }
  s->DeleteAll();
  s->Tick(0.99);
  EXPECT_EQ(snapshot(), before);

  // The same check sees a flush, so it would have seen any write above.
  s->Tick(1.0);
  EXPECT_EQ(s->DirtyCount(), 0u);
  EXPECT_NE(snapshot(), before);
}

TEST_F(SettingsStoreFileTest, FailedFlushKeepsChangesForTheNextAttempt) {
  sqlite3* other = nullptr;
  struct Fault {
    const char* name;
    std::function<void()> inject;
    std::function<void()> release;
  };
  // The size limit and the signal handler belong to the whole process, so the old ones are kept
  // for release. SIGXFSZ must be ignored while the limit is tight: its default action kills the
  // process, whereas an ignored signal lets the write fail with an error.
  struct rlimit savedLimit {};
  void (*savedHandler)(int) = nullptr;
  const Fault faults[] = {
      {"another process holds the write lock",
       [&] {
         ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       [&] {
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(other);
       }},
      {"disk full",
       [&] {
         // The file size limit makes the WAL unable to grow, like a full disk would.
         savedHandler = ::signal(SIGXFSZ, SIG_IGN);
         ::getrlimit(RLIMIT_FSIZE, &savedLimit);
         std::error_code ec;
         const auto walSize = fs::file_size(dir_ / "settings.db-wal", ec);
         struct rlimit tight = savedLimit;
         // Leaves room for 4096 bytes beyond the present WAL, or beyond zero if there is none. The
         // 256 KiB string written in each round cannot fit in that.
         tight.rlim_cur = (ec ? 0 : walSize) + 4096;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &savedLimit);
         ::signal(SIGXFSZ, savedHandler);
       }},
  };
  // These faults are armed only after the store is open, so they hit the flush and not Open.
  fault_vfs::FaultVfs vfs;
  const Fault vfsFaults[] = {
      {"the disk fills up while the WAL grows", [&] { vfs.Fail(fault_vfs::Op::Write, SQLITE_FULL, "-wal"); },
       [&] { vfs.Clear(); }},
      {"syncing reports an I/O error", [&] { vfs.Fail(fault_vfs::Op::Sync, SQLITE_IOERR_FSYNC); }, [&] { vfs.Clear(); }},
      {"the folder turns read-only", [&] { vfs.Fail(fault_vfs::Op::Write, SQLITE_READONLY); }, [&] { vfs.Clear(); }},
  };
  std::vector<const Fault*> all;
  for (const Fault& f : faults) all.push_back(&f);
  for (const Fault& f : vfsFaults) all.push_back(&f);
  int round = 0;
  for (const Fault* faultPtr : all) {
    const Fault& fault = *faultPtr;
    SCOPED_TRACE(fault.name);
    ++round;
    auto s = SettingsStore::Open(db_);
    s->SetInt("round", round);
    s->SetString("big", std::string(256 * 1024, static_cast<char>('a' + round)));
    // Absent in the first round. Later rounds delete the value that the end of the previous round
    // put there, so a failed flush must keep a deletion waiting as well as the two writes: 2
    // changes in round 1, 3 after that.
    s->DeleteKey("old");
    const std::uint64_t wanted = s->ContentHash();
    const std::size_t pending = s->DirtyCount();
    {
      eng::LogCapture logs;
      fault.inject();
      const bool flushed = s->Flush();
      // Released before any check, so that a failing ASSERT cannot leave the lock, the size limit
      // or an armed fault behind.
      fault.release();
      EXPECT_FALSE(flushed);
      EXPECT_EQ(s->DirtyCount(), pending);
      ASSERT_EQ(logs.errorLines().size(), 1u);
      EXPECT_TRUE(logs.contains(LogLevel::Error, db_.string())) << logs.joined(LogLevel::Error);
    }
    // Nothing of the failed attempt is visible, and the next tick retries it.
    EXPECT_EQ(SettingsStore::Open(db_)->GetInt("round"), round - 1);
    // This store has had no tick yet, so 100.0 gives it a first time and 101.0 is a full interval
    // later.
    s->Tick(100.0);
    s->Tick(101.0);
    EXPECT_EQ(s->DirtyCount(), 0u);
    s.reset();
    auto reopened = SettingsStore::Open(db_);
    EXPECT_EQ(reopened->ContentHash(), wanted);
    reopened->SetInt("old", 1);
  }
}

TEST_F(SettingsStoreFileTest, DamagedDatabaseIsKeptAsideAndReplacedByAnEmptyOne) {
  const auto validStoreWithManyKeys = [this] {
    auto s = SettingsStore::Open(db_);
    for (int i = 0; i < 400; ++i) s->SetString("key" + std::to_string(i), std::string(40, 'v'));
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* reason;
  };
  // A table named settings with other columns counts as damage and is moved aside. A database that
  // has only other tables is treated as another program's and left in place, as a later test
  // checks.
  const Case cases[] = {
      {"empty file", [&] { WriteAll(db_, ""); }, "the file is empty"},
      {"not a database", [&] { WriteAll(db_, std::string(3000, '#') + "not sqlite"); }, "not a database"},
      {"not a database, with a wal",
       [&] {
         WriteAll(db_, std::string(5000, '\x01'));
         WriteAll(dir_ / "settings.db-wal", "stale wal");
       },
       "not a database"},
      {"foreign table layout",
       [&] { RawExec(db_, "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', x'00');"); },
       "settings table layout"},
      {"damaged pages",
       [&] {
         validStoreWithManyKeys();
         std::string bytes = *ReadAll(db_);
         // The 400 values of 40 characters, with their keys, need more than four pages of 4096
         // bytes. Overwriting bytes 8192 to 12287 then leaves the header at the start of the file
         // intact, so it still looks like a database and only the integrity check can find the
         // harm.
         ASSERT_GT(bytes.size(), 4 * 4096u);
         for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
         WriteAll(db_, bytes);
       },
       "integrity check failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the folder removes the copy set aside by the previous case, so exactly one is
    // expected each time.
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    c.damage();
    // Both files are read before Open, which moves them. A case without a -wal file gives nullopt,
    // and the check of its copy is skipped.
    const auto original = ReadAll(db_);
    const auto originalWal = ReadAll(dir_ / "settings.db-wal");

    eng::LogCapture logs;
    auto s = SettingsStore::Open(db_);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(s->saving());
    EXPECT_TRUE(s->replacedDamaged());
    EXPECT_TRUE(s->Keys().empty());
    // With exactly one error line, the checks that follow prove that this single line names the
    // database, the reason and the place of the copy.
    ASSERT_EQ(logs.errorLines().size(), 1u) << logs.joined(LogLevel::Error);
    EXPECT_TRUE(logs.contains(LogLevel::Error, db_.string()));
    EXPECT_TRUE(logs.contains(LogLevel::Error, c.reason)) << logs.joined(LogLevel::Error);

    const auto aside = DamagedFiles(dir_.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(logs.contains(LogLevel::Error, aside[0].string()));
    EXPECT_TRUE(ReadAll(aside[0]) == original) << "the copy kept aside differs from the damaged file";
    if (originalWal) {
      EXPECT_TRUE(ReadAll(fs::path(aside[0].string() + "-wal")) == originalWal);
    }

    // The fresh store at the original path works like any other.
    s->SetInt("after", 1);
    s.reset();
    logs.clear();
    EXPECT_EQ(SettingsStore::Open(db_)->GetInt("after"), 1);
    EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(LogLevel::Error);
  }
}

TEST_F(SettingsStoreFileTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  const std::string first(2048, 'A');
  const std::string second(2048, 'B');
  WriteAll(db_, first);
  SettingsStore::Open(db_).reset();
  // Open has already put a fresh database here. It is removed so that the second damaged file
  // takes its place, and the two copies are made so close together that a name built from whole
  // seconds alone could clash.
  fs::remove(db_);
  WriteAll(db_, second);
  SettingsStore::Open(db_).reset();

  std::vector<std::optional<std::string>> contents;
  for (const auto& p : DamagedFiles(dir_.path())) contents.push_back(ReadAll(p));
  ASSERT_EQ(contents.size(), 2u);
  // A directory listing has no fixed order, so each content is searched for rather than expected
  // at an index.
  EXPECT_NE(std::find(contents.begin(), contents.end(), first), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), second), contents.end());
}

TEST_F(SettingsStoreFileTest, UnreadableRowsAreReportedAndLeftInTheFile) {
  {
    auto s = SettingsStore::Open(db_);
    s->SetInt("good", 3);
  }
  // Three rows that SQLite accepts but the store cannot load: type 9 is unknown to it, one int row
  // holds text, and 5000000000 is above the int maximum of 2147483647.
  RawExec(db_,
          "INSERT INTO settings VALUES('from.newer.build', 9, 'x');"
          "INSERT INTO settings VALUES('int.as.text', 1, 'seven');"
          "INSERT INTO settings VALUES('int.too.big', 1, 5000000000);");
  {
    eng::LogCapture logs;
    auto s = SettingsStore::Open(db_);
    EXPECT_EQ(s->Keys(), std::vector<std::string>{"good"});
    EXPECT_EQ(logs.errorLines().size(), 3u) << logs.joined(LogLevel::Error);
    for (const char* key : {"from.newer.build", "int.as.text", "int.too.big"}) {
      EXPECT_TRUE(logs.contains(LogLevel::Error, key)) << key;
    }
    // Odd rows are not damage to the file, so the database stays in place and the good key loads.
    EXPECT_TRUE(DamagedFiles(dir_.path()).empty());
    s->SetInt("good", 4);
    s->SetInt("int.as.text", 7);  // writing the key replaces the odd row
  }
  sqlite3* conn = nullptr;
  // A raw connection is needed because Keys() leaves out the rows the store could not load.
  ASSERT_EQ(sqlite3_open(db_.c_str(), &conn), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT key FROM settings ORDER BY key", -1, &stmt, nullptr), SQLITE_OK);
  std::vector<std::string> keys;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
  // The two untouched odd rows are still there after a save, so a flush must write only changed
  // keys. Rewriting the table from memory would erase them.
  EXPECT_EQ(keys, (std::vector<std::string>{"from.newer.build", "good", "int.as.text", "int.too.big"}));
  EXPECT_EQ(SettingsStore::Open(db_)->GetInt("int.as.text"), 7);
}

TEST_F(SettingsStoreFileTest, FallsBackToMemoryWhenNoDatabaseCanBeMade) {
  WriteAll(dir_ / "plainfile", "x");
  fs::create_directories(dir_ / "folder.db" / "inside");
  const std::pair<const char*, fs::path> cases[] = {
      {"parent is a file", dir_ / "plainfile" / "settings.db"},
      {"a folder in the way", dir_ / "folder.db"},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    eng::LogCapture logs;
    auto s = SettingsStore::Open(path);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->inMemory());
    EXPECT_FALSE(s->saving());
    EXPECT_FALSE(s->unavailableReason().empty());
    EXPECT_EQ(logs.errorLines().size(), 1u);
    EXPECT_TRUE(logs.contains(LogLevel::Error, path.string())) << logs.joined(LogLevel::Error);
    s->SetInt("still.usable", 1);
    EXPECT_EQ(s->GetInt("still.usable"), 1);
    // Nothing reached a disk, and the caller hears so instead of a success.
    EXPECT_FALSE(s->Flush());
  }
  // Neither obstacle may be removed or changed to make room for a database.
  EXPECT_TRUE(fs::exists(dir_ / "folder.db" / "inside"));
  EXPECT_EQ(ReadAll(dir_ / "plainfile"), "x");
}

// A store that cannot be used for a reason outside the file (a full disk, a folder that cannot be
// written, read errors, another program's database) is neither moved aside nor written: the file is
// the player's progress and will open again once the reason is gone.
TEST_F(SettingsStoreFileTest, StoreThatCannotBeUsedIsLeftExactlyAsItWas) {
  using fault_vfs::Op;
  struct Case {
    const char* name;
    bool ours;  // the file holds this game's settings (not another program's database)
    std::function<void(fault_vfs::FaultVfs&)> fault;
    const char* playerReason;
  };
  const Case cases[] = {
      {"the file cannot be opened", true, [](auto& v) { v.Fail(Op::Open, SQLITE_CANTOPEN, "settings.db"); },
       "cannot be written"},
      {"the folder is read-only, so no WAL can be made", true, [](auto& v) { v.Fail(Op::Open, SQLITE_CANTOPEN, "-wal"); },
       "cannot be written"},
      {"the disk is too full for the -shm index", true, [](auto& v) { v.Fail(Op::ShmMap, SQLITE_FULL, "-shm"); },
       "disk is full"},
      {"reading fails", true, [](auto& v) { v.Fail(Op::Read, SQLITE_IOERR_READ, "settings.db"); },
       "read or write error"},
      {"a database of other tables", false, [](auto&) {}, "belongs to another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    if (c.ours) {
      auto s = SettingsStore::Open(db_);
      s->SetInt("cash", 1234);
    } else {
      RawExec(db_, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me');");
    }
    // Records name and bytes of each file in the folder, after the setup has closed its store or
    // connection. The same map taken afterwards also reveals a new -wal, -shm or set-aside file.
    std::map<std::string, std::optional<std::string>> before;
    for (const auto& e : fs::directory_iterator(dir_.path())) before[e.path().filename()] = ReadAll(e.path());

    {
      // Declared before the store, so it is destroyed after the store has closed.
      fault_vfs::FaultVfs vfs;
      c.fault(vfs);
      eng::LogCapture logs;
      auto s = SettingsStore::Open(db_);
      ASSERT_NE(s, nullptr);
      EXPECT_FALSE(s->saving());
      EXPECT_FALSE(s->replacedDamaged());
      EXPECT_NE(s->unavailableReason().find(c.playerReason), std::string::npos) << s->unavailableReason();
      ASSERT_EQ(logs.errorLines().size(), 1u) << logs.joined(LogLevel::Error);
      EXPECT_TRUE(logs.contains(LogLevel::Error, db_.string()));
      // Proves that the fault really struck. Without this, a filter that matched no file would go
      // unnoticed as the cause of a surprising result.
      if (c.ours) EXPECT_GT(vfs.failures(), 0);
      // The write, two ticks more than an interval apart and an explicit Flush are the ways a save
      // could start. None of them may reach the file, which must still hold 1234.
      s->SetInt("cash", 1);
      s->Tick(0.0);
      s->Tick(100.0);
      EXPECT_FALSE(s->Flush());
      EXPECT_TRUE(s->TakeUnavailableNotice());
      EXPECT_FALSE(s->TakeUnavailableNotice()) << "the player is told once";
    }
    std::map<std::string, std::optional<std::string>> after;
    for (const auto& e : fs::directory_iterator(dir_.path())) after[e.path().filename()] = ReadAll(e.path());
    EXPECT_TRUE(after == before) << "files were added, removed or changed";

    // Once the fault is gone the same file opens with the player's values.
    if (c.ours) {
      auto s = SettingsStore::Open(db_);
      EXPECT_TRUE(s->saving());
      EXPECT_EQ(s->GetInt("cash"), 1234);
    }
  }
}

// On a first start that cannot make its file, nothing is left behind that would look like damage.
TEST_F(SettingsStoreFileTest, FailedFirstOpenLeavesNoFileBehind) {
  using fault_vfs::Op;
  // In the second case the file can be created and only the writing fails. An empty file left
  // behind would be taken for damage at the next start, so Open has to remove what it made.
  const std::pair<const char*, std::function<void(fault_vfs::FaultVfs&)>> cases[] = {
      {"the folder cannot be written", [](auto& v) { v.Fail(Op::Open, SQLITE_CANTOPEN); }},
      {"the disk is full", [](auto& v) { v.Fail(Op::Write, SQLITE_FULL); }},
  };
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    {
      fault_vfs::FaultVfs vfs;
      fault(vfs);
      eng::LogCapture logs;
      auto s = SettingsStore::Open(db_);
      EXPECT_FALSE(s->saving());
      EXPECT_GT(vfs.failures(), 0);
    }
    // The streamed message is evaluated only when the check fails. The folder then has at least
    // one entry, so reading the first one is valid.
    EXPECT_TRUE(fs::is_empty(dir_.path())) << fs::directory_iterator(dir_.path())->path();
    EXPECT_TRUE(SettingsStore::Open(db_)->saving());
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
  }
}

// ---------------------------------------------------------------------------------------------
// Data folder

TEST(DataFolderTest, RejectsNamesThatCouldLeaveTheFolder) {
  TempDir dir;
  // The root is one level below the temporary folder, so "../outside.txt" points at a real file
  // that a missing check would reach.
  const fs::path root = dir / "data";
  eng::DataFolder folder(root);
  ASSERT_TRUE(folder.EnsureExists());
  WriteAll(dir / "outside.txt", "keep me");
  WriteAll(root / "inside.txt", "inside");

  // Two dots in a row are refused anywhere in a name, as in "x..", and backslashes are refused
  // although Linux allows them in file names. The length 15 keeps the nul byte and ".png", which a
  // C call would cut off to leave "inside.txt".
  const std::string rejected[] = {
      "",
      ".",
      "..",
      "../outside.txt",
      "a/b",
      "/etc/passwd",
      "..\\outside.txt",
      "sub\\file",
      std::string("inside.txt\0.png", 15),
      "x..",
      "..hidden",
  };
  for (const std::string& name : rejected) {
    SCOPED_TRACE(name);
    eng::LogCapture logs;
    EXPECT_FALSE(folder.path(name).has_value());
    EXPECT_FALSE(folder.Exists(name));
    EXPECT_FALSE(folder.Remove(name));
    EXPECT_FALSE(folder.Rename("inside.txt", name));
    EXPECT_FALSE(folder.Rename(name, "moved.txt"));
    // Five calls were made with the bad name, and each logs one error, also when the name is only
    // the source or only the target of a rename.
    EXPECT_EQ(logs.errorLines().size(), 5u);
  }
  EXPECT_EQ(ReadAll(dir / "outside.txt"), "keep me");
  EXPECT_EQ(ReadAll(root / "inside.txt"), "inside");
  EXPECT_FALSE(fs::exists(root / "moved.txt"));

  // Spaces, a leading dot, single dots and non-ASCII letters remain valid, so the check does not
  // refuse ordinary save names.
  for (const char* name : {"settings.db", "slot 1.sav", ".hidden", "a.b.c", "ümlaut"}) {
    EXPECT_EQ(folder.path(name), root / name) << name;
  }
  EXPECT_EQ(folder.path(eng::DataFolder::kSettingsFileName), folder.settingsPath());
}

TEST(DataFolderTest, FileOperationsStayInsideTheFolder) {
  TempDir dir;
  eng::DataFolder folder(dir / "deep");
  eng::DataFolder nested(folder.root() / "er" / "still");
  // None of the three levels exists yet, so one call has to create the whole chain. Calling it
  // again on an existing folder also succeeds.
  ASSERT_TRUE(nested.EnsureExists());
  EXPECT_TRUE(fs::is_directory(nested.root()));
  EXPECT_TRUE(nested.EnsureExists());

  WriteAll(*nested.path("a.sav"), "A");
  EXPECT_TRUE(nested.Exists("a.sav"));
  EXPECT_TRUE(nested.Rename("a.sav", "b.sav"));
  EXPECT_FALSE(nested.Exists("a.sav"));
  EXPECT_EQ(ReadAll(nested.root() / "b.sav"), "A");
  EXPECT_FALSE(nested.Rename("a.sav", "c.sav"));
  EXPECT_TRUE(nested.Remove("b.sav"));
  EXPECT_FALSE(nested.Remove("b.sav"));

  WriteAll(dir / "file", "x");
  // Started only here, so the count of 2 covers just these two attempts: a file where the folder
  // should be, and a file as its parent.
  eng::LogCapture logs;
  EXPECT_FALSE(eng::DataFolder(dir / "file").EnsureExists());
  EXPECT_FALSE(eng::DataFolder(dir / "file" / "sub").EnsureExists());
  EXPECT_EQ(logs.errorLines().size(), 2u);
}

TEST(DataFolderTest, DefaultPathFollowsXdgThenHome) {
  // Restores both variables when the test ends, also after an early return, since the environment
  // is shared by the whole process. A variable that was unset is unset again and not set to an
  // empty string.
  struct SavedEnv {
    std::optional<std::string> xdg, home;
    static std::optional<std::string> Get(const char* n) {
      const char* v = std::getenv(n);
      return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void Put(const char* n, const std::optional<std::string>& v) {
      v ? ::setenv(n, v->c_str(), 1) : ::unsetenv(n);
    }
    SavedEnv() : xdg(Get("XDG_DATA_HOME")), home(Get("HOME")) {}
    ~SavedEnv() {
      Put("XDG_DATA_HOME", xdg);
      Put("HOME", home);
    }
  } saved;

  struct Case {
    std::optional<std::string> xdg, home;
    fs::path expected;
  };
  // An absolute XDG path wins. A relative or empty one counts as unset, and HOME with .local/share
  // is used instead. When HOME is unset or empty too, the result is the bare name, relative to the
  // working directory.
  const Case cases[] = {
      {"/xdg/data", "/home/kit", "/xdg/data/Game"},
      {"relative/ignored", "/home/kit", "/home/kit/.local/share/Game"},
      {"", "/home/kit", "/home/kit/.local/share/Game"},
      {std::nullopt, "/home/kit", "/home/kit/.local/share/Game"},
      {std::nullopt, std::nullopt, "Game"},
      {std::nullopt, "", "Game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string());
    SavedEnv::Put("XDG_DATA_HOME", c.xdg);
    SavedEnv::Put("HOME", c.home);
    EXPECT_EQ(eng::DataFolder::DefaultPath("Game"), c.expected);
  }
  SavedEnv::Put("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(eng::DataFolder::DefaultPath(), fs::path("/xdg/Trailmoor"));
  eng::LogCapture logs;
  // A name that could leave the data folder is refused with one error, and the default name is
  // used in its place.
  EXPECT_EQ(eng::DataFolder::DefaultPath("../../etc"), fs::path("/xdg/Trailmoor"));
  EXPECT_EQ(logs.errorLines().size(), 1u);
}

}  // namespace

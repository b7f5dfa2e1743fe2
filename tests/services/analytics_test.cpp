// The local analytics sink: one JSON line per event whatever the name holds, written behind the
// frame, at pause, and within about a second when the game is killed; the game's senders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "services/AnalyticsEventManager.h"
#include "services/AnalyticsInitialize.h"

namespace {
namespace fs = std::filesystem;

// Splits at newlines only and keeps a last line that has no newline, which is how a line cut short
// by a kill is seen. A file that cannot be opened gives an empty list, so it can be called before
// anything was written.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(AnalyticsLog, EveryNameBecomesOneParsableLineWithThatName) {
  const fs::path dir = foundation_test::MakeTempDir();
  const fs::path file = dir / "analytics.jsonl";
  struct Case {
    std::string name, logged;
  };
  // The name with a zero byte needs its explicit length of 8 (3 + 1 + 4), since a plain literal
  // would end at the zero. Bytes that are not valid UTF-8 become the replacement character EF BF
  // BD, one for each bad byte: the two bytes left of a cut three-byte character give two of them.
  const std::vector<Case> cases = {
      {"T_1_Started", "T_1_Started"},
      {"say \"hi\"", "say \"hi\""},
      {"back\\slash", "back\\slash"},
      {"new\nline\ttab", "new\nline\ttab"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  {
    // The inner scope destroys the log before the file is read back.
    eng::AnalyticsLog log(file);
    for (const Case& c : cases) log.Log(c.name);
    ASSERT_TRUE(log.Flush());
  }
  const std::vector<std::string> lines = Lines(file);
  // As Lines() splits at newlines, equal counts prove that the newline inside a name was escaped
  // and not written raw.
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // With exceptions switched off, broken text yields a discarded value that is not an object, so
    // a bad line fails the next assertion instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.at("event").get<std::string>(), cases[i].logged);
    EXPECT_GT(j.at("time").get<double>(), 1.6e9) << "seconds since 1970";
  }
  fs::remove_all(dir);
}

TEST(AnalyticsLog, WritesBehindTheFrameAboutOnceASecondAndAtFlush) {
  const fs::path dir = foundation_test::MakeTempDir();
  const fs::path file = dir / "analytics.jsonl";
  eng::AnalyticsLog log(file);
  log.Log("a");
  log.Tick(0.5);
  // Nothing was handed to the writer yet; wait a while to be sure no write is under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(Lines(file).empty());
  // Passing the one-second mark hands over what was logged so far, which is only "a". The next
  // event comes after that and has to wait for the flush.
  log.Tick(1.2);
  log.Log("b");
  // The write happens in the background, so the file is polled for up to 500 times 2 ms, about a
  // second, and the loop stops as soon as a line appears.
  for (int i = 0; i < 500 && Lines(file).size() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(Lines(file).size(), 1u) << "the second's batch, without the event logged after it";
  ASSERT_TRUE(log.Flush());
  EXPECT_EQ(Lines(file).size(), 2u);
  fs::remove_all(dir);
}

TEST(AnalyticsLog, AFolderThatCannotTakeTheFileIsReportedAndTheGameGoesOn) {
  const fs::path dir = foundation_test::MakeTempDir();
  fs::create_directory(dir / "analytics.jsonl");  // a folder where the file should be
  eng::LogCapture logs;
  {
    eng::AnalyticsLog log(dir / "analytics.jsonl");
    log.Log("x");
    EXPECT_FALSE(log.Flush());
    // Logging after the failed flush must do no harm, and the log is then destroyed with this
    // event still unwritten.
    log.Log("y");
  }
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "analytics: cannot open"));
  fs::remove_all(dir);
}

// ---- killed mid-game

struct Progress {
  // The child writes both fields through memory it shares with the test process, so the values
  // last stored can still be read after the kill. The test resets them before each fork.
  std::atomic<int> state;  // 0 starting, 1 logging
  std::atomic<int> lastMs;
};

// Runs as the forked child and never returns, so the child cannot go on into the rest of the test.
// Each event is named after its millisecond, for example "e1234", which lets the parent compare
// the last saved line with lastMs.
[[noreturn]] void LogUntilKilled(const fs::path& file, Progress* progress) {
  eng::log::SetEchoToStderr(false);
  eng::AnalyticsLog log(file);
  const auto start = std::chrono::steady_clock::now();
  progress->state = 1;
  for (;;) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const int ms = static_cast<int>(elapsed.count() * 1000.0);
    log.Log("e" + std::to_string(ms));
    // Stored only after the event was logged, so lastMs never names an event that the log has not
    // received.
    progress->lastMs = ms;
    log.Tick(elapsed.count());
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

TEST(AnalyticsLog, AKilledGameLosesAtMostAboutTheLastSecond) {
  const fs::path dir = foundation_test::MakeTempDir();
  // The mapping must be shared: a private one would give the child its own copy, and the parent
  // would wait for state forever.
  void* mem = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* progress = new (mem) Progress{};
  // A fresh seed varies the moments of the kills from run to run; the trace prints it so that a
  // failing sequence of delays can be repeated.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(200, 2500);
  for (int rep = 0; rep < 8; ++rep) {
    SCOPED_TRACE("rep " + std::to_string(rep));
    const fs::path file = dir / ("run" + std::to_string(rep) + ".jsonl");
    progress->state = 0;
    progress->lastMs = 0;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) LogUntilKilled(file, progress);
    while (progress->state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Confirms that the child ended by a signal and did not exit on its own.
    ASSERT_TRUE(WIFSIGNALED(status));
    const int lastMs = progress->lastMs;

    const std::vector<std::string> lines = Lines(file);
    int lastSaved = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const nlohmann::json j = nlohmann::json::parse(lines[i], nullptr, false);
      if (!j.is_object()) {
        EXPECT_EQ(i + 1, lines.size()) << "only a line cut by the kill may be broken";
        continue;
      }
      // Drops the leading "e", so "e1234" becomes 1234. Several events can fall in the same
      // millisecond, which is why equal neighbours count as in order.
      const int ms = std::stoi(j.at("event").get<std::string>().substr(1));
      EXPECT_GE(ms, lastSaved) << "in order";
      lastSaved = ms;
    }
    if (lastMs < 1100) continue;  // killed before the first second's batch was due
    // The margin is the second between batches plus half a second for the writer. A child killed
    // at 2300 ms must have saved events up to at least 800 ms.
    EXPECT_GE(lastSaved, lastMs - 1500) << "the file is " << lastMs - lastSaved << " ms behind";
  }
  ::munmap(mem, sizeof(Progress));
  fs::remove_all(dir);
}

// ---- the game's senders

class AnalyticsSenders : public foundation_test::GameFixture {
 protected:
  std::size_t Count(std::string_view name) { return eng::AnalyticsService::Of(engine()).CountLogged(name); }
};

TEST_F(AnalyticsSenders, StoreAndQuestEventsAreLoggedOnceEachTrimmedAndByIndex) {
  StartGameplay();
  AnalyticsEventManager& events = *AnalyticsEventManager::Instance();
  // Listed in the order of the event numbers 1 to 9, so each number sent below must produce
  // exactly one of these names.
  const char* store[] = {"Store_Coolant_bought",         "Store_EngineOil_bought",        "Store_Gasoline_bought",
                         "Store_Weapons_Knife_bought",   "Store_Weapons_Blowgun_bought",  "Store_Weapons_CrossBow_bought",
                         "Store_Weapons_Shotgun_bought", "Store_Weapons_Rifle_bought",    "Store_Camp_bought"};
  for (int i = 1; i <= 9; ++i) events.SendEvent(i);
  // For 10 and 11 the second argument is the quest number that goes into the name: 10 with 1 gives
  // "Quest1_started", 11 with 6 gives "Quest6_completed".
  events.SendEvent(10, 1);
  events.SendEvent(11, 6);
  events.LogEvent("  SF_Trip_CarStarted ");
  for (const char* name : store) EXPECT_EQ(Count(name), 1u) << name;
  EXPECT_EQ(Count("Quest1_started"), 1u);
  EXPECT_EQ(Count("Quest6_completed"), 1u);
  EXPECT_EQ(Count("SF_Trip_CarStarted"), 1u);
  // A number without an event gives an empty name.
  EXPECT_EQ(AnalyticsEventManager::EventName(12, 0), "");
}

TEST_F(AnalyticsSenders, NumberedTripEventsAndTheDependencyCheck) {
  StartGameplay();
  AnalyticsInitialize& a = *AnalyticsInitialize::Instance();
  EXPECT_EQ(a.dependencyStatus, "unavailable") << "the check answers after half a second and a bit";
  // Sixty ticks of a sixtieth make one second, well past the delay of the check.
  for (int i = 0; i < 60; ++i) engine().Tick(1.0 / 60.0);
  EXPECT_EQ(a.dependencyStatus, "Available");
  EXPECT_TRUE(a.Analytics_ReadyTo_Use);
  a.SF_Trip_Patch_no_Entred(7);
  a.SF_Trip_Night_no_Entred(2);
  EXPECT_EQ(Count("SF_Trip_Patch_7_Entred"), 1u);
  EXPECT_EQ(Count("SF_Trip_Night_2_Entred"), 1u);
}

TEST_F(AnalyticsSenders, TheQuestListPressCountsOnlyBetweenTheThirdAndTheLastLesson) {
  StartGameplay();
  struct Case {
    int lesson3, lesson4;
    std::size_t sent;
  };
  // The sink keeps its counts across the cases, so the expected value is a running total: 0, then
  // 1, then still 1 once the last lesson is done.
  std::size_t total = 0;
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{1, 1, 0}}) {
    SCOPED_TRACE("Quest_Tutorial3 " + std::to_string(c.lesson3) + ", Quest_Tutorial4 " + std::to_string(c.lesson4));
    Prefs::Set(PrefKeys::Quest_Tutorial3, c.lesson3);
    Prefs::Set(PrefKeys::Quest_Tutorial4, c.lesson4);
    LevelManager::Instance()->OnQuestBtnClick();
    total += c.sent;
    EXPECT_EQ(Count("T_9_TaskListClicked"), total);
  }
}

TEST_F(AnalyticsSenders, PausingTheGameWritesWhatItLogged) {
  StartGameplay();
  AnalyticsInitialize::Instance()->Tutorial_11_StoreOpened();
  // There is no Flush() here. The pause has to bring about the write, and the file is read after a
  // single tick, so the line must be in it by then.
  engine().SetApplicationPaused(true);
  engine().Tick(1.0 / 60.0);
  std::size_t n = 0;
  for (const std::string& l : Lines(dir() / "analytics.jsonl")) n += l.find("T_11_StoreOpened") != std::string::npos;
  EXPECT_EQ(n, 1u);
}

}  // namespace

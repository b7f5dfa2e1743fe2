// trailmoor-sim end to end: exit codes, output, persistence between runs, every scenario file,
// determinism, and the demo trip.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/TempDir.h"
#include "platform/store/SettingsStore.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Each test gets its own folder, named after it.
class TempDir : public testutil::TempDir {
 public:
  TempDir() : testutil::TempDir("trailmoor-sim") {}
};

struct SimRun {
  int exitCode = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs the real binary to its end, with stdout and stderr in files of `scratch`.
SimRun RunSim(std::vector<std::string> args, const TempDir& scratch) {
  args.insert(args.begin(), TRAILMOOR_SIM_PATH);
  const fs::path outPath = scratch.path() / "stdout.txt";
  const fs::path errPath = scratch.path() / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  auto argv = Argv(args);
  SimRun run;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  return run;
}

std::string Show(const SimRun& r) { return "exit " + std::to_string(r.exitCode) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err; }

TEST(Sim, ExitCodesAndReports) {
  const struct {
    const char* script;
    int exitCode;
    const char* out;  // the whole stdout
    const char* err;  // a part of stderr; %s stands for the scenario's path
  } cases[] = {
      {"set a int 3\nexpect pref.a == 3\n", 0, "ok 2: expect pref.a == 3\n1 passed, 0 failed\n", ""},
      {"expect pref.a == 3\nexpect pref.a == absent\n", 1,
       "FAIL 1: expect pref.a == 3 (got absent)\nok 2: expect pref.a == absent\n1 passed, 1 failed\n", ""},
      // the whole file is checked first: nothing runs before the bad line is reported
      {"expect pref.a == absent\n\njump 3\n", 2, "", "%s:3: unknown command 'jump'\n"},
      {"expect pref.a == absent\nexpect Nope.x == 1\nexpect pref.a == absent\n", 2,
       "ok 1: expect pref.a == absent\n1 passed, 0 failed\n", "%s:2: unknown type 'Nope' in 'Nope.x'\n"},
      // an operation that reports failure is a failed step, and the run goes on
      {"start\ncall SaveAndLoadDataManager.SaveData \"no/such\"\nexpect file.Trailmoor.Tovrane == exists\n", 1,
       "FAIL 2: call SaveAndLoadDataManager.SaveData \"no/such\" (returned false)\n"
       "ok 3: expect file.Trailmoor.Tovrane == exists\n1 passed, 1 failed\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    const fs::path scn = dir.Write("case.scn", c.script);
    const SimRun r = RunSim({"--data-dir", (dir.path() / "data").string(), scn.string()}, dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << Show(r);
    EXPECT_EQ(r.out, c.out) << Show(r);
    std::string err = c.err;
    if (const auto at = err.find("%s"); at != std::string::npos) err.replace(at, 2, scn.string());
    EXPECT_NE(r.err.find(err), std::string::npos) << Show(r);
    if (c.exitCode == 2 && std::string(c.out).empty()) {
      EXPECT_FALSE(fs::exists(dir.path() / "data")) << "a scenario that does not parse touches nothing";
    }
  }
}

TEST(Sim, BadInvocationsExitWithTwo) {
  TempDir dir;
  const fs::path ok = dir.Write("ok.scn", "expect pref.a == absent\n");
  const std::string data = (dir.path() / "data").string();
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "no scenario given"},
      {{"--data-dir", data, (dir.path() / "missing.scn").string()}, "cannot read scenario"},
      {{"--data-dir", data, "--fps", "2", ok.string()}, "--fps needs a whole number of at least 3"},
      {{"--data-dir", data, "--fps", "sixty", ok.string()}, "--fps needs a whole number"},
      {{"--data-dir", data, "--seed", "-1", ok.string()}, "--seed needs a whole number"},
      {{"--data-dir", data, "--bogus", ok.string()}, "unknown option '--bogus'"},
      {{"--data-dir", data, ok.string(), ok.string()}, "only one scenario"},
      {{"--data-dir", data, "--demo", "1", ok.string()}, "--demo runs no scenario file"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--data-dir", data, "--stats", "60", ok.string()}, "--stats and --refill go with --demo"},
      {{"--data-dir", data, "--demo", "5", "--stats", "0"}, "--stats needs a number"},
      {{"--data-dir", data, "--check-save", ok.string()}, "--check-save runs nothing else"},
      // a folder reads as an empty text: it must not pass as a scenario of no lines
      {{"--data-dir", data, dir.path().string()}, "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const SimRun r = RunSim(c.args, dir);
    EXPECT_EQ(r.exitCode, 2) << Show(r);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << Show(r);
    EXPECT_EQ(r.out, "") << Show(r);
  }
}

// A binary file or a runaway line given as a scenario: the error names the line, quotes a short,
// printable part of it and nothing else reaches the terminal.
TEST(Sim, ABadLineIsQuotedShortAndPrintable) {
  TempDir dir;
  std::string junk = "jump";
  for (int i = 0; i < 5000; ++i) junk += std::string("\x1b[2J\0\x07", 6);
  const fs::path scn = dir.Write("junk.scn", "expect pref.a == absent\n" + junk + "\nwait 1\n");
  const SimRun r = RunSim({"--data-dir", (dir.path() / "data").string(), scn.string()}, dir);
  EXPECT_EQ(r.exitCode, 2) << Show(r);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.err.rfind(scn.string() + ":2: unknown command 'jump\\x1b[2J\\x00\\x07\\x1b", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("... (" + std::to_string(junk.size()) + " bytes)'"), std::string::npos) << r.err;
  EXPECT_LT(r.err.size(), scn.string().size() + 400) << r.err;
  EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char c) { return c >= 0 && c < 0x20; }), 1)
      << "one line, no control bytes: " << r.err;
}

TEST(Sim, SettingsSurviveTheRunAndQuitEndsIt) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  const fs::path first = dir.Write("first.scn", "set kept int 1\nset f float 2.5\nquit\nset never int 2\n");
  SimRun r = RunSim({"--data-dir", data, first.string()}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  EXPECT_EQ(r.out, "0 passed, 0 failed\n");
  const fs::path noQuit = dir.Write("second.scn", "set late string \"x y\"\n");
  r = RunSim({"--data-dir", data, noQuit.string()}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  const fs::path check = dir.Write(
      "check.scn", "expect pref.kept == 1\nexpect pref.f == 2.5\nexpect pref.never == absent\nexpect pref.late == \"x y\"\n");
  r = RunSim({"--data-dir", data, check.string()}, dir);
  EXPECT_EQ(r.exitCode, 0) << Show(r);
  EXPECT_EQ(r.out.substr(r.out.size() - 19), "4 passed, 0 failed\n") << Show(r);
}

// The trips of scenarios/ and the ones the window benchmarks time (bench/scenarios/): a benchmark
// whose trip stopped doing what it says would time something else, or nothing.
TEST(Sim, EveryScenarioFilePasses) {
  std::vector<fs::path> files;
  for (const char* name : {"scenarios", "bench/scenarios"}) {
    const fs::path folder = fs::path(TRAILMOOR_SOURCE_DIR) / name;
    std::size_t found = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().extension() == ".scn") files.push_back(e.path()), ++found;
    }
    ASSERT_GT(found, 0u) << "no scenario files in " << folder;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    TempDir dir;
    const SimRun r = RunSim({"--data-dir", (dir.path() / "data").string(), f.string()}, dir);
    EXPECT_EQ(r.exitCode, 0) << Show(r);
    EXPECT_NE(r.out.find(" passed, 0 failed\n"), std::string::npos) << Show(r);
  }
}

std::string StateHashOf(const SimRun& r) {
  static const std::regex line("(^|\n)state-hash: ([0-9a-f]{16})\n$");
  std::smatch m;
  if (!std::regex_search(r.out, m, line)) {
    ADD_FAILURE() << "no state-hash line at the end\n" << Show(r);
    return "";
  }
  return m[2];
}

TEST(Sim, TheSameScenarioAndSeedEndInTheSameState) {
  TempDir dir;
  const std::string trip =
      "start\n"
      "wait 3\n"
      "set marker int 1\n"
      "restart\n"
      "wait 2.5\n";
  const fs::path scn = dir.Write("trip.scn", trip);
  const fs::path changed = dir.Write("changed.scn", trip + "set marker int 2\n");
  const auto run = [&](const fs::path& script, const char* data) {
    return RunSim({"--seed", "1234", "--print-state-hash", "--data-dir", (dir.path() / data).string(), script.string()},
                  dir);
  };
  const SimRun a = run(scn, "a");
  const SimRun b = run(scn, "b");
  const SimRun c = run(changed, "c");
  ASSERT_EQ(a.exitCode, 0) << Show(a);
  ASSERT_EQ(b.exitCode, 0) << Show(b);
  ASSERT_EQ(c.exitCode, 0) << Show(c);
  EXPECT_EQ(StateHashOf(a), StateHashOf(b));
  EXPECT_NE(StateHashOf(a), StateHashOf(c)) << "the hash follows the settings";
}

TEST(Sim, DemoPrintsOneStatusLinePerSimulatedSecond) {
  TempDir dir;
  const SimRun r = RunSim({"--data-dir", (dir.path() / "data").string(), "--fps", "30", "--demo", "3"}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  static const std::regex status(
      "t=[1-3] time=[0-9]+\\.[0-9]{2} speed=\\S+ fuel=\\S+ oil=\\S+ coolant=\\S+ miles=\\S+ chunk=\\S+ patch=\\S+");
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("# ", 0) != 0) lines.push_back(l);  // the header says what the trip does
  }
  ASSERT_EQ(lines.size(), 3u) << Show(r);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], status)) << lines[i];
    EXPECT_EQ(lines[i].rfind("t=" + std::to_string(i + 1) + " ", 0), 0u) << lines[i];
  }
}

// The value of `label=` in a status line, or -1 when it is missing or '-'.
double StatusValue(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(" " + label + "=");
  if (at == std::string::npos) return -1.0;
  const std::string rest = line.substr(at + label.size() + 2);
  if (rest.empty() || rest[0] == '-') return -1.0;
  return std::stod(rest);
}

// The last line of `text`, which ends with a newline.
std::string LastLine(const std::string& text) { return text.substr(text.rfind('\n', text.size() - 2) + 1); }

TEST(Sim, DemoGetsInAndDrivesBurningTheToppedUpFuel) {
  TempDir dir;
  const SimRun r = RunSim({"--data-dir", (dir.path() / "data").string(), "--fps", "30", "--demo", "15"}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  std::istringstream in(r.out);
  std::string header;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("# ", 0) == 0) {
      header += l;
    } else {
      lines.push_back(l);
    }
  }
  ASSERT_EQ(lines.size(), 15u) << Show(r);
  // A fresh installation has 4 litres: the trip says it topped the tank up.
  EXPECT_NE(header.find("fuel topped up from 4.0 to 40 litres"), std::string::npos) << header;
  EXPECT_EQ(r.err.find("demo:"), std::string::npos) << "getting in and driving raised no complaint: " << r.err;
  const std::string& first = lines.front();
  const std::string& last = lines.back();
  EXPECT_NEAR(StatusValue(first, "fuel"), 40.0, 0.05) << first;
  EXPECT_LT(StatusValue(last, "fuel"), StatusValue(first, "fuel") - 0.05) << last;
  EXPECT_GT(StatusValue(last, "speed"), 40.0) << last;
  EXPECT_GT(StatusValue(last, "miles"), 0.2) << "the odometer counts the trip: " << last;
}

// Earlier trips on the same save may have used up the coolant, which stops the car for good: the demo
// tops it up as it does the fuel, and drives.
TEST(Sim, DemoOnASaveWithNoCoolantLeftStillDrives) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  const fs::path drained = dir.path() / "drained.scn";
  std::ofstream(drained) << "start\nset carCoolent float 0\nset carFuel float 30\n";
  ASSERT_EQ(RunSim({"--data-dir", data, drained.string()}, dir).exitCode, 0);
  const SimRun r = RunSim({"--data-dir", data, "--fps", "30", "--demo", "15"}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  const std::string header = r.out.substr(0, r.out.find('\n'));
  EXPECT_NE(header.find("coolant topped up from 0.0 to 40"), std::string::npos) << header;
  EXPECT_EQ(header.find("fuel topped up"), std::string::npos) << "30 litres need no top-up: " << header;
  const std::string last = LastLine(r.out);
  EXPECT_GT(StatusValue(last, "speed"), 40.0) << last;
  EXPECT_GT(StatusValue(last, "coolant"), 30.0) << last;
}

// The demo road has no hurdles: the automatic mode holds its lane and cannot steer round one. A second
// trip on the same save starts where the first ended, by a hurdle in the car's lane, and without this
// it was put back before that hurdle again and again.
TEST(Sim, ASecondDemoTripOnTheSameSaveDrivesOn) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  ASSERT_EQ(RunSim({"--data-dir", data, "--fps", "30", "--demo", "150"}, dir).exitCode, 0);
  const SimRun r = RunSim({"--data-dir", data, "--fps", "30", "--demo", "150"}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  int stuck = 0;
  for (std::size_t at = r.err.find("car stuck"); at != std::string::npos; at = r.err.find("car stuck", at + 1)) ++stuck;
  EXPECT_LT(stuck, 3) << r.err;
  const std::string last = LastLine(r.out);
  EXPECT_GT(StatusValue(last, "speed"), 40.0) << last;
}

// A shorter soak than bench/soak.py: twenty simulated minutes of driving (fluids topped up on the
// road) leave the scene's object count and the error log where they were at the first sample.
TEST(Sim, ALongDemoTripKeepsObjectsAndTheErrorLogFlat) {
  TempDir dir;
  const SimRun r = RunSim(
      {"--data-dir", (dir.path() / "data").string(), "--fps", "30", "--demo", "1200", "--stats", "120", "--refill"}, dir);
  ASSERT_EQ(r.exitCode, 0) << Show(r);
  static const std::regex stats(
      "stats t=([0-9]+) rss_kb=[0-9]+ objects=([0-9]+) routines=([0-9]+) bodies=[0-9]+ colliders=[0-9]+ "
      "errors=([0-9]+) refills=([0-9]+)");
  struct Sample {
    long t, objects, routines, errors, refills;
  };
  std::vector<Sample> samples;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, stats)) {
      samples.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5])});
    }
  }
  ASSERT_EQ(samples.size(), 10u) << Show(r);
  for (const Sample& s : samples) {
    SCOPED_TRACE("t=" + std::to_string(s.t));
    EXPECT_EQ(s.objects, samples.front().objects);
    EXPECT_EQ(s.errors, samples.front().errors);
    EXPECT_LE(s.routines, samples.front().routines + 4);
  }
  EXPECT_GT(samples.back().refills, 0) << "the trip ran long enough to need fluids";
  // Still driving at the end: the soak measured a moving car, not one standing by the road.
  EXPECT_GT(StatusValue(LastLine(r.out.substr(0, r.out.rfind("stats t="))), "speed"), 40.0) << Show(r);
}

TEST(Sim, CheckSaveReadsTheSaveWithoutChangingIt) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  SimRun r = RunSim({"--data-dir", data.string(), "--check-save"}, dir);
  EXPECT_EQ(r.exitCode, 1) << Show(r);
  EXPECT_EQ(r.out.rfind("save: missing ", 0), 0u) << Show(r);

  const fs::path start = dir.Write("start.scn", "start\n");
  ASSERT_EQ(RunSim({"--data-dir", data.string(), start.string()}, dir).exitCode, 0);
  r = RunSim({"--data-dir", data.string(), "--check-save"}, dir);
  EXPECT_EQ(r.exitCode, 0) << Show(r);
  EXPECT_EQ(r.out, "save: ok weapons=5 camps=1 quests=6\n") << Show(r);

  const fs::path save = data / "Trailmoor.Tovrane";
  const std::string whole = ReadAll(save);
  const struct {
    std::string bytes, reason;
  } damaged[] = {
      {whole.substr(0, whole.size() - 5), "not a whole number of blocks"},
      {whole.substr(0, 16), "only 16 bytes"},
      {whole.substr(0, 16) + std::string(whole.size() - 16, 'x'), "save: damaged: "},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.reason);
    std::ofstream(save, std::ios::binary | std::ios::trunc) << d.bytes;
    r = RunSim({"--data-dir", data.string(), "--check-save"}, dir);
    EXPECT_EQ(r.exitCode, 1) << Show(r);
    EXPECT_EQ(r.out.rfind("save: damaged: ", 0), 0u) << Show(r);
    EXPECT_NE(r.out.find(d.reason), std::string::npos) << Show(r);
    EXPECT_EQ(ReadAll(save), d.bytes) << "the checker changes nothing";
  }
}

TEST(Sim, RealTimeDemoStopsOnInterruptAndKeepsItsSettings) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  std::vector<std::string> args = {TRAILMOOR_SIM_PATH, "--data-dir", data.string(), "--demo"};
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, (dir.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  auto argv = Argv(args);
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);

  // Wait for the first status line: by then the scene has started and written its first settings.
  std::string out;
  char c = 0;
  while (out.find("\nt=1 ") == std::string::npos && read(pipeFds[0], &c, 1) == 1) out += c;
  ASSERT_EQ(kill(pid, SIGINT), 0);
  while (read(pipeFds[0], &c, 1) == 1) out += c;
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir.path() / "stderr.txt");
  EXPECT_EQ(out.rfind("# ", 0), 0u) << out;
  EXPECT_NE(out.find("\nt=1 "), std::string::npos) << "the header, then the status lines: " << out;

  auto store = eng::SettingsStore::Open(data / "settings.db");
  EXPECT_EQ(store->GetInt("OnlyOneTime"), 1) << "the game's start-up settings reached the disk";
}

}  // namespace

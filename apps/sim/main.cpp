// trailmoor-sim: plays scripted trips headless.
//
//   trailmoor-sim [--data-dir DIR] [--fps N] [--seed N] [--print-state-hash] SCENARIO
//   trailmoor-sim [--data-dir DIR] [--fps N] [--seed N] [--print-state-hash] --demo [SECONDS] [--stats SECONDS] [--refill]
//   trailmoor-sim [--data-dir DIR] --check-save
//
// Exit codes: 0 every expectation held, 1 one failed, 2 the scenario or the options cannot run.
// --check-save reads the save file as the game would, changing nothing: 0 when it opens, 1 when it
// is missing or damaged.
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/services/Notifications.h"
#include "platform/log/Log.h"
#include "scenario/Demo.h"
#include "scenario/CommandLine.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/SaveCheck.h"
#include "scenario/Script.h"
#include "scenario/StateHash.h"
#include "platform/store/AtomicFile.h"

namespace {

constexpr const char* kUsage =
    "usage: trailmoor-sim [--data-dir DIR] [--fps N] [--seed N] [--from-notification DATA] [--print-state-hash] SCENARIO\n"
    "       trailmoor-sim [--data-dir DIR] [--fps N] [--seed N] [--print-state-hash] --demo [SECONDS] [--stats SECONDS] [--refill]\n"
    "       trailmoor-sim [--data-dir DIR] --check-save\n";

// The engine lets one frame advance game time by a third of a second at most.
constexpr int kMinFps = 3;

volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

struct Options {
  scenario::HostOptions host;
  int fps = 60;
  bool printStateHash = false;
  bool demo = false;
  std::optional<double> demoSeconds;
  std::optional<double> statsEvery;
  bool refill = false;
  bool checkSave = false;
  std::optional<std::string> scenarioPath;
};

using scenario::ParseNumber;

int UsageError(const std::string& message) {
  std::cerr << "trailmoor-sim: " << message << "\n" << kUsage;
  return 2;
}

// Returns an exit code when the options are unusable.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    std::string hostError;
    if (scenario::ParseHostOption(arg, value, o.host, hostError)) {
      if (!hostError.empty()) return UsageError(hostError);
    } else if (arg == "--fps") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v) : std::nullopt;
      if (!n || *n < kMinFps) return UsageError("--fps needs a whole number of at least " + std::to_string(kMinFps));
      o.fps = *n;
    } else if (arg == "--from-notification") {
      auto v = value();
      if (!v) return UsageError("--from-notification needs the notification's data");
      eng::NotificationService::SetLaunchData(std::string(*v));
    } else if (arg == "--print-state-hash") {
      o.printStateHash = true;
    } else if (arg == "--demo") {
      o.demo = true;
      if (i + 1 < argc) {
        if (auto s = ParseNumber<double>(argv[i + 1])) {
          if (!(*s >= 0.0 && *s <= 1e7)) return UsageError("--demo SECONDS must be from 0 to 1e7");
          o.demoSeconds = *s;
          ++i;
        }
      }
    } else if (arg == "--stats") {
      auto v = value();
      auto n = v ? ParseNumber<double>(*v) : std::nullopt;
      if (!n || !(*n >= 1.0 && *n <= 1e7)) return UsageError("--stats needs a number of simulated seconds from 1 to 1e7");
      o.statsEvery = *n;
    } else if (arg == "--refill") {
      o.refill = true;
    } else if (arg == "--check-save") {
      o.checkSave = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else if (o.scenarioPath) {
      return UsageError("only one scenario can run at a time");
    } else {
      o.scenarioPath = std::string(arg);
    }
  }
  if (o.checkSave && (o.demo || o.scenarioPath)) return UsageError("--check-save runs nothing else");
  if (o.checkSave) return std::nullopt;
  if (o.demo && o.scenarioPath) return UsageError("--demo runs no scenario file");
  if ((o.statsEvery || o.refill) && !o.demo) return UsageError("--stats and --refill go with --demo");
  if (!o.demo && !o.scenarioPath) return UsageError("no scenario given");
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Ends the run: the store is written, then the fingerprint is printed when asked for.
int Finish(scenario::GameHost& host, const Options& o, int code) {
  if (!host.Shutdown()) {
    std::cerr << "trailmoor-sim: the settings could not be written to " << host.dataFolder().settingsPath() << "\n";
    code = 2;
  }
  if (o.printStateHash) {
    std::cout << "state-hash: " << scenario::HashText(scenario::StateHash(host.engine(), host.settings()))
              << std::endl;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (auto code = ParseOptions(argc, argv, o)) return *code;
  if (o.checkSave) {
    const scenario::SaveCheck check =
        scenario::CheckGameSave(o.host.dataDir.value_or(eng::DataFolder::DefaultPath()));
    std::cout << check.ToString() << std::endl;
    return check.state == scenario::SaveCheck::State::Ok ? 0 : 1;
  }

  scenario::Script script;
  if (o.scenarioPath) {
    // A folder opens and reads as an empty text, which would run as a scenario of no lines and pass.
    std::error_code ec;
    if (std::filesystem::is_directory(*o.scenarioPath, ec)) {
      std::cerr << "trailmoor-sim: cannot read scenario " << scenario::Quoted(*o.scenarioPath)
                << ": it is a folder; give a scenario file (FILE.scn)\n";
      return 2;
    }
    const auto text = ReadFile(*o.scenarioPath);
    if (!text) {
      std::cerr << "trailmoor-sim: cannot read scenario " << scenario::Quoted(*o.scenarioPath) << ": "
                << std::strerror(errno) << "\n";
      return 2;
    }
    // The whole file is checked before anything runs, so a typo far down fails at once.
    scenario::ParseResult parsed = scenario::ParseScript(*text, *o.scenarioPath);
    if (parsed.error) {
      std::cerr << parsed.error->ToString() << "\n";
      return 2;
    }
    script = std::move(parsed.script);
  }

  eng::LogCapture logs;  // before the host, so start-up lines are seen by log.* expectations
  auto host = scenario::GameHost::Create(o.host);
  if (!host) {
    std::cerr << "trailmoor-sim: cannot start the game (see the error above)\n";
    return 2;
  }

  if (o.demo) {
    // The demo trip saves as the game in its window does: off the frame (the crash-loop bench kills it).
    eng::AtomicFileWriter::Shared().SetBackground(true);
    std::signal(SIGINT, OnInterrupt);
    scenario::DemoOptions demo;
    demo.fps = o.fps;
    demo.seconds = o.demoSeconds;
    demo.interrupted = &g_interrupted;
    demo.statsEvery = o.statsEvery;
    demo.refill = o.refill;
    return Finish(*host, o, scenario::RunDemo(*host, logs, demo));
  }

  scenario::Runner runner(*host, logs, scenario::RunOptions{o.fps});
  const scenario::RunResult result = runner.Run(script);
  return Finish(*host, o, result.exitCode());
}

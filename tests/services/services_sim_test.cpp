// The services across runs of trailmoor-sim: once-only events stay once after a restart of the
// game, and a game opened from a notification records it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "scenario/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Exit code of the sim on `scenario` with `options`; its output goes to `log`.
int Sim(const std::string& options, const fs::path& scenario, const fs::path& log) {
  const std::string cmd = std::string(TRAILMOOR_SIM_PATH) + " " + options + " '" + scenario.string() + "' >'" +
                          log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Events(const fs::path& data, const std::string& name) {
  std::ifstream in(data / "analytics.jsonl");
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    n += j.is_object() && j.value("event", "") == name;
  }
  return n;
}

TEST(ServicesAcrossRuns, OnceOnlyEventsAreSentOncePerInstallation) {
  testutil::TempDir dir("trailmoor-svc");
  const fs::path data = dir.path() / "data";
  const fs::path scn = fs::path(TRAILMOOR_SOURCE_DIR) / "scenarios" / "once_only_events.scn";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(Sim("--data-dir '" + data.string() + "'", scn, dir.path() / "out.txt"), 0);
    EXPECT_EQ(Events(data, "T_2_CarEntred"), 1);
    EXPECT_EQ(Events(data, "SF_Trip_CarStarted"), run) << "once per run of the scene with a trip";
  }
}

TEST(ServicesAcrossRuns, AGameOpenedFromANotificationRecordsItsData) {
  testutil::TempDir dir("trailmoor-svc");
  const fs::path scn = dir.path() / "opened.scn";
  std::ofstream(scn) << "start\n"
                        "expect pref.OpenedGameThroughNotification == 1\n"
                        "expect pref.rewardednotification == 1\n"
                        "expect notification.count == 6\n";
  const fs::path data = dir.path() / "data";
  // A reminder only reaches a game that ran before: the first run's one-time wipe is behind it.
  const fs::path first = dir.path() / "first.scn";
  std::ofstream(first) << "start\n";
  ASSERT_EQ(Sim("--data-dir '" + data.string() + "'", first, dir.path() / "out.txt"), 0);
  EXPECT_EQ(Sim("--data-dir '" + data.string() + "' --from-notification rewarded", scn, dir.path() / "out.txt"), 0);
  EXPECT_EQ(Sim("--data-dir '" + data.string() + "' --from-notification", scn, dir.path() / "out.txt"), 2)
      << "the flag needs the notification's data";
}

}  // namespace

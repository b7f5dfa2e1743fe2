// The player car in the real gameplay scene, driven as a player drives it: walk to the door, get in,
// hold the gas and nothing else. Restored wherever the player left the road, the car must face down
// the road and hold its lane for kilometres; a heading a fraction of a degree off walks it onto the
// shoulder and into the guard rail within a few hundred metres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <glm/glm.hpp>

#include "platform/log/Log.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/Script.h"
#include "scenario/TempDir.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

constexpr float kLaneCentre = -1.75f;  // the right-hand lane, metres from the centre line

struct Drive {
  glm::vec3 restoredForward{0.f};
  float startX = 0.f;
  float endX = 0.f;
  float worstOffset = 0.f;  // from the lane's centre, over the whole drive
  int resets = 0;           // times the car was put back at its respawn point
  std::string output;
};

Drive DriveOnGasAlone(int chunkId, int patchId, double seconds) {
  testutil::TempDir dir("trailmoor-lane");
  eng::LogCapture logs;
  scenario::HostOptions options;
  options.dataDir = dir.path();
  auto host = scenario::GameHost::Create(options);
  Drive d;
  if (!host) return d;
  std::ostringstream out;
  scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &out});
  auto car = [&]() -> CarController* {
    CarManager* m = CarManager::Instance();
    return m ? m->playerCar.get() : nullptr;
  };
  bool watching = false;
  runner.afterFrame = [&] {
    CarController* c = car();
    if (!watching || !c) return;
    const glm::vec3 p = c->transform().position();
    d.worstOffset = std::max(d.worstOffset, std::fabs(p.z - kLaneCentre));
    d.endX = p.x;
  };
  auto run = [&](const std::string& text) {
    auto parsed = scenario::ParseScript(text, "lane.scn");
    if (parsed.error) {
      ADD_FAILURE() << parsed.error->ToString();
      return;
    }
    const scenario::RunResult r = runner.Run(parsed.script);
    EXPECT_EQ(r.exitCode(), 0) << out.str();
  };
  run("start\nset Car_Tutorials int 1\nset Gas_StationTutorial int 1\nset Quest_Tutorial int 1\nset Hunt_Tutorial int 1\nset HunTutorialPart int 1\nset Quest_Tutorial2 int 1\nset Quest_Tutorial3 int 1\nset Quest_Tutorial4 int 1\nset carFuel float 60\nset ChunkId int " + std::to_string(chunkId) +
      "\nset PatchId int " + std::to_string(patchId) + "\nrestart\n");
  if (CarController* c = car()) d.restoredForward = c->transform().forward();
  // No hurdles: nothing to steer round.
  run("set-field RoadGenerator.checkMiles 0\ncall RoadGenerator.DeleteObstacles\n"
      "walk-to name:DriverDoor\nuse name:DriverDoor\nwait 3\nexpect LevelManager.isPlayerInCar == true\n");
  if (CarController* c = car()) d.startX = c->transform().position().x;
  const std::size_t before = logs.debugLines().size();
  watching = true;
  run("press gas\nwait " + std::to_string(seconds) + "\nrelease gas\n");
  watching = false;
  const auto& lines = logs.debugLines();
  d.resets = static_cast<int>(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                            [](const std::string& l) { return l.rfind("reset:", 0) == 0; }));
  d.output = out.str();
  return d;
}

TEST(LaneKeepingTest, RestoredAnywhereTheCarFacesDownTheRoadAndHoldsItsLaneOnTheGasAlone) {
  struct Case {
    int chunkId, patchId;
  };
  // The first start, a patch further on, and the saved chunks that make the restore recycle once
  // and twice.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("saved chunk " + std::to_string(c.chunkId) + ", patch " + std::to_string(c.patchId));
    const Drive d = DriveOnGasAlone(c.chunkId, c.patchId, 130.0);
    EXPECT_GT(d.restoredForward.x, std::cos(glm::radians(0.05f))) << "restored heading off the road";
    EXPECT_NEAR(d.restoredForward.y, 0.f, 1e-3f);
    EXPECT_GT(d.endX - d.startX, 3000.f) << d.output;
    EXPECT_LT(d.worstOffset, 0.25f) << "wandered out of its lane";
    EXPECT_EQ(d.resets, 0) << "put back at the respawn point";
  }
}

}  // namespace

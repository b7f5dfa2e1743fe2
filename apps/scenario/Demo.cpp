#include "scenario/Demo.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenario/GameHost.h"
#include "scenario/Input.h"
#include "scenario/Resolve.h"
#include "scenario/Runner.h"

namespace scenario {
namespace {

struct StatusField {
  const char* label;
  const char* name;
};

constexpr StatusField kStatus[] = {
    {"speed", "CarController.speed"},
    {"fuel", "CarController.fuelTank"},
    {"oil", "CarController._currentEngineOil"},
    {"coolant", "CarController._currentWaterCoolent"},
    {"miles", "CarController._TotalMiles"},
    {"chunk", "RoadGenerator.chunkId"},
    {"patch", "RoadGenerator._PatchObject:currentPatchIndex"},
};

}  // namespace

std::string DemoStatusLine(const Resolver& resolver, long simulatedSeconds, double gameTime) {
  char head[64];
  std::snprintf(head, sizeof head, "t=%ld time=%.2f", simulatedSeconds, gameTime);
  std::string line = head;
  for (const StatusField& f : kStatus) {
    std::string text = "-";
    if (auto name = ParseName(f.name, nullptr)) {
      try {
        const eng::Value v = resolver.Read(*name);
        if (eng::KindOf(v) != eng::ValueKind::None) text = eng::ToText(v);
      } catch (const RunError&) {
        // Not in this scene (yet): shown as '-'.
      }
    }
    line += std::string(" ") + f.label + "=" + text;
  }
  return line;
}

std::string DemoStatsLine(GameHost& host, const eng::LogCapture& logs, long simulatedSeconds) {
  long residentKb = -1;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    long size = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &size, &resident) == 2) residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    std::fclose(f);
  }
  eng::Engine& engine = host.engine();
  const eng::PhysicsWorld* physics = engine.findSystem<eng::PhysicsWorld>();
  char line[256];
  std::snprintf(line, sizeof line, "stats t=%ld rss_kb=%ld objects=%zu routines=%zu bodies=%zu colliders=%zu errors=%zu",
                simulatedSeconds, residentKb, engine.objectCount(), engine.routines().count(),
                physics ? physics->bodyCount() : 0, physics ? physics->colliderCount() : 0, logs.errorLines().size());
  return line;
}

namespace {

// A fresh installation starts with a few litres of fuel, which would end the trip within seconds, and
// earlier trips on the same save may have used up the oil or the coolant, which stops the car: what is
// low is topped up, the fluids to the amounts a new car has (fuel to 40 litres).
struct TopUp {
  const char* key;
  const char* what;
  const char* unit;
  float low, to;
};
constexpr TopUp kTopUps[] = {{"carFuel", "fuel", " litres", 10.f, 40.f},
                             {"carEngineOil", "engine oil", "", 10.f, 50.f},
                             {"carCoolent", "coolant", "", 10.f, 40.f}};
// The same fluids on the running car, for --refill.
constexpr const char* kCarFluids[] = {"CarController.fuelTank", "CarController._currentEngineOil",
                                      "CarController._currentWaterCoolent"};

// Tops up what is low on the car; the count of top-ups so far goes into `refills`.
void RefillOnTheRoad(const Resolver& resolver, long& refills) {
  for (std::size_t i = 0; i < std::size(kCarFluids); ++i) {
    const auto name = ParseName(kCarFluids[i], nullptr);
    if (!name) continue;
    try {
      const auto amount = eng::AsFloat(resolver.Read(*name));
      if (!amount || *amount >= kTopUps[i].low) continue;
      resolver.Write(*name, eng::Value(kTopUps[i].to));
      ++refills;
    } catch (const RunError&) {
      // No car in the scene (yet).
    }
  }
}
// How long the driver's door may take to open and seat the player.
constexpr double kGetInSeconds = 5.0;

// The driver's door: the active door whose opening seats the player.
eng::GameObject* FindDriverDoor(const eng::Engine& engine) {
  const eng::TypeInfo* type = eng::TypeInfo::Find("DoorOpen");
  const eng::FieldInfo* entersCar = type ? type->field("isEnterinCar") : nullptr;
  if (!entersCar) return nullptr;
  for (eng::Component* door : engine.FindComponents(*type)) {
    if (eng::AsBool(entersCar->get(door)).value_or(false)) return &door->gameObject();
  }
  return nullptr;
}

bool ReadsTrue(const Resolver& resolver, const char* name) {
  const auto n = ParseName(name, nullptr);
  if (!n) return false;
  try {
    return eng::AsBool(resolver.Read(*n)).value_or(false);
  } catch (const RunError&) {
    return false;
  }
}

bool HasOperation(const char* typeName, const char* op) {
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  return type && type->op(op);
}

}  // namespace

int RunDemo(GameHost& host, const eng::LogCapture& logs, const DemoOptions& options) {
  std::ostream& out = *options.out;
  std::ostream& err = *options.err;
  Runner runner(host, logs, RunOptions{options.fps, options.out, options.err});
  const auto interrupted = [&] { return options.interrupted && *options.interrupted != 0; };
  const std::int64_t totalFrames =
      options.seconds ? std::llround(*options.seconds * options.fps) : std::numeric_limits<std::int64_t>::max();
  const auto dt = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(runner.frameSeconds()));
  auto next = std::chrono::steady_clock::now();
  std::int64_t frame = 0;
  // Every frame of the trip, whichever step runs it, passes here: the status line of each whole
  // simulated second, the end of the trip, and real-time pacing.
  long refills = 0;
  const std::int64_t statsFrames =
      options.statsEvery ? std::max<std::int64_t>(1, std::llround(*options.statsEvery * options.fps)) : 0;
  runner.afterFrame = [&] {
    ++frame;
    if (frame % options.fps == 0) {
      out << DemoStatusLine(runner.resolver(), static_cast<long>(frame / options.fps), host.engine().clock().time)
          << std::endl;
    }
    if (options.refill && frame % options.fps == 0) RefillOnTheRoad(runner.resolver(), refills);
    if (statsFrames > 0 && frame % statsFrames == 0) {
      out << DemoStatsLine(host, logs, static_cast<long>(frame / options.fps)) << " refills=" << refills << std::endl;
    }
    if (frame >= totalFrames || interrupted()) {
      runner.Stop();
      return;
    }
    if (!options.seconds) {
      next += dt;
      std::this_thread::sleep_until(next);
    }
  };
  // The trip is driven by the scenario commands themselves, one line at a time.
  const auto step = [&](const std::string& line) {
    if (runner.stopped() || host.ended()) return false;
    const LineResult parsed = ParseLine(line, 0);
    std::string error = parsed.error.value_or("");
    if (parsed.command && runner.Execute(*parsed.command, &error)) return true;
    err << "demo: " << line << ": " << error << std::endl;
    return false;
  };

  try {
    runner.EnterScene(Runner::kGameplayScene);
  } catch (const RunError& e) {
    err << "demo: " << e.what() << std::endl;
    return 2;
  }
  if (runner.stopped()) return 0;

  // A road without hurdles: the automatic mode holds its lane and cannot steer round one, so the car
  // would be put back before the first in its lane again and again.
  std::string header = "# demo trip: walk to the driver's door, get in, drive in automatic mode on a road without hurdles";
  std::vector<std::string> sets;
  for (const TopUp& t : kTopUps) {
    const float amount = host.settings().GetFloat(t.key, t.to);
    if (amount >= t.low) continue;
    char note[128];
    // Rounded down, so an amount just under the threshold does not read as the threshold itself.
    std::snprintf(note, sizeof note, "; %s topped up from %.1f to %.0f%s in the settings store", t.what,
                  std::floor(amount * 10.f) / 10.f, t.to, t.unit);
    header += note;
    sets.push_back(std::string("set ") + t.key + " float " + std::to_string(t.to));
  }
  out << header << std::endl;
  if (!sets.empty()) {
    for (const std::string& set : sets) step(set);
    step("restart");
  }
  step("set-field RoadGenerator.checkMiles 0") && step("call RoadGenerator.DeleteObstacles");
  // A steady trip: the first sit's interstitial would stop the game for a moment and lift the pedals.
  step("set FirstTimeAdShow int 1");

  // Getting in, as a player would: walk up to the driver's door and use it.
  if (eng::GameObject* door = FindDriverDoor(host.engine())) {
    const eng::Ref<eng::GameObject> doorRef(*door);
    std::string why = WalkTo(runner, *door, "the driver's door");
    if (why.empty() && !runner.stopped() && doorRef) why = UseObject(runner, *doorRef, "the driver's door");
    if (!why.empty()) err << "demo: cannot get in: " << why << std::endl;
    for (std::int64_t f = 0; why.empty() && f < std::llround(kGetInSeconds * options.fps) && !runner.stopped() &&
                             !ReadsTrue(runner.resolver(), "LevelManager.isPlayerInCar");
         ++f) {
      runner.RunFrames(1);
    }
  } else {
    err << "demo: the scene has no driver's door; the car is driven without getting in" << std::endl;
  }
  if (!runner.stopped() && !ReadsTrue(runner.resolver(), "LevelManager.isPlayerInCar")) {
    err << "demo: the player is not in the car" << std::endl;
  }

  // The first sit may bring up an interstitial; the game lets go of the pedals when it closes, so
  // the demo presses them after that, as a player would.
  for (std::int64_t f = 0; f < 5 * options.fps && !runner.stopped() &&
                           (ReadsTrue(runner.resolver(), "AdManager.adOpen") ||
                            ReadsTrue(runner.resolver(), "AdManager.AdClosed"));
       ++f) {
    runner.RunFrames(1);
  }

  // Driving: the automatic mode drives the car itself; without it the gas is held.
  if (HasOperation("CarManager", "AutoDriving") && HasOperation("CarManager", "AutoDriveCar")) {
    step("call CarManager.AutoDriving") && step("call CarManager.AutoDriveCar");
  } else {
    step("press gas");
  }
  while (!runner.stopped() && !host.ended()) runner.RunFrames(options.fps);
  return 0;
}

}  // namespace scenario

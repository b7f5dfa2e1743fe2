#include "scenario/Demo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

#include "scenario/GameHost.h"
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
    {"miles", "CarController._currentMiles"},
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

int RunDemo(GameHost& host, const eng::LogCapture& logs, const DemoOptions& options) {
  std::ostream& out = *options.out;
  Runner runner(host, logs, RunOptions{options.fps, options.out, options.err});
  try {
    runner.EnterScene(Runner::kGameplayScene);
  } catch (const RunError& e) {
    *options.err << "demo: " << e.what() << std::endl;
    return 2;
  }
  const auto interrupted = [&] { return options.interrupted && *options.interrupted != 0; };
  const std::int64_t totalFrames =
      options.seconds ? std::llround(*options.seconds * options.fps) : std::numeric_limits<std::int64_t>::max();
  const auto dt = std::chrono::duration<double>(runner.frameSeconds());
  auto next = std::chrono::steady_clock::now();
  // The start-up frame counts as the first frame of the trip.
  for (std::int64_t frame = 1; frame < totalFrames && !host.ended() && !interrupted();) {
    if (!options.seconds) {
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(dt);
      std::this_thread::sleep_until(next);
    }
    runner.RunFrames(1);
    ++frame;
    if (frame % options.fps == 0) {
      out << DemoStatusLine(runner.resolver(), static_cast<long>(frame / options.fps), host.engine().clock().time)
          << std::endl;
    }
  }
  return 0;
}

}  // namespace scenario

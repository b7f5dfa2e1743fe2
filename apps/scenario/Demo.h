#pragma once
// A demo trip: the player walks to the driver's door, gets in and the car drives itself down the
// road (or, without the automatic mode, with the gas held), through the same steps the scenario
// commands run. A header line starting "# " says what the trip does (and whether the tank was
// topped up first); then one status line per simulated second. Trouble on the way (no door, could
// not get in) goes to `err`; the trip goes on.
#include <csignal>
#include <iostream>
#include <optional>
#include <string>

namespace eng {
class LogCapture;
}

namespace scenario {

class GameHost;
class Resolver;

struct DemoOptions {
  int fps = 60;
  // Simulated seconds to run as fast as possible; empty: run at real time until interrupted.
  std::optional<double> seconds;
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
  // Set (by a signal handler) to end a real-time run.
  const volatile std::sig_atomic_t* interrupted = nullptr;
  // Every this many simulated seconds, a line of what a long run must keep flat (DemoStatsLine).
  std::optional<double> statsEvery;
  // Fluids running low on the road are topped up (once a simulated second), so a long run keeps
  // driving instead of standing with an empty tank for hours.
  bool refill = false;
};

// "stats t=600 rss_kb=... objects=... routines=... bodies=... colliders=... errors=...": resident
// memory, live scene objects, running routines, physics bodies and colliders, and error-log lines
// so far.
std::string DemoStatsLine(GameHost& host, const eng::LogCapture& logs, long simulatedSeconds);

// Exit code: 0 when the trip ran (or was interrupted), 2 when there is no gameplay scene.
// `host` must be fresh: the demo loads the gameplay scene itself.
int RunDemo(GameHost& host, const eng::LogCapture& logs, const DemoOptions& options);

// "t=3 time=3.00 speed=... fuel=... oil=... coolant=... miles=... chunk=... patch=..."; '-' for
// whatever the scene does not have.
std::string DemoStatusLine(const Resolver& resolver, long simulatedSeconds, double gameTime);

}  // namespace scenario

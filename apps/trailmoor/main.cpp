// trailmoor: the game in a window.
//
//   trailmoor [--data-dir DIR] [--fullscreen] [--offline] [--scenario FILE] [--frames N]
//             [--screenshot PATH] [--seed N] [--from-notification DATA]
//   debug and measuring: [--smoke] [--smoke-night] [--smoke-at Z] [--size WxH] [--fps N] [--no-vsync] [--no-audio] [--msaa N] [--no-ui-cache] [--no-gl-thread] [--fixed-step] [--stats]
//          [--quality low|medium|high] [--resolution-scale 0.5|0.75|1]
//
// --scenario runs a scenario file (the language of trailmoor-sim) in the window, with one more
// command, `screenshot PATH`, which writes what the window shows at that point.
// The backquote key opens the developer console: scenario lines against the running game.
// Exit codes: 0 fine (every expectation held), 1 an expectation failed, 2 the game could not run.
#include <SDL.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <thread>

#include "platform/services/AdService.h"
#include "platform/services/Notifications.h"
#include "platform/services/Review.h"
#include "platform/core/Device.h"
#include "platform/desktop/ConsoleOverlay.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/SmokeScene.h"
#include "platform/log/Log.h"
#include "scenario/CommandLine.h"
#include "scenario/Console.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/Script.h"
#include "scenes/GameScenes.h"
#include "platform/store/AtomicFile.h"

namespace {

constexpr const char* kUsage =
    "usage: trailmoor [--data-dir DIR] [--fullscreen] [--offline] [--scenario FILE] [--frames N]\n"
    "                 [--screenshot PATH] [--seed N] [--from-notification DATA]\n"
    "       debug: [--smoke] [--smoke-night] [--smoke-at Z] [--size WxH] [--fps N] [--no-vsync] [--no-audio] [--msaa N] [--no-ui-cache] [--no-gl-thread] [--fixed-step] [--stats]\n"
    "              [--quality low|medium|high] [--resolution-scale 0.5|0.75|1]\n";

// Filled by ParseOptions, then split up: `host` goes to GameHost::Create, `desktop` to
// DesktopApp::Create, and the rest steers main itself.
struct Options {
  scenario::HostOptions host;
  eng::DesktopOptions desktop;
  // When set, the run is scripted: main then loads no scene of its own, adds no console and leaves
  // the advert behaviour alone.
  std::optional<std::string> scenarioPath;
  std::optional<std::string> screenshotPath;
  bool smoke = false;
  eng::SmokeOptions smokeOptions;
  bool stats = false;
};

using scenario::ParseNumber;

// The result is the exit code, so a branch can report and leave in one return statement.
int UsageError(const std::string& message) {
  std::cerr << "trailmoor: " << message << "\n" << kUsage;
  return 2;
}

// An empty result means the run goes on; otherwise it is the exit code, 2 for a bad option and 0
// after --help. Arguments are handled from left to right, so --help ends the parsing before later
// ones are looked at.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Advances the loop's own index, so a branch calls it once per value it needs. The next
    // argument is taken whatever it looks like: `--scenario --stats` names a file called
    // `--stats`.
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    std::string hostError;
    // The options shared with the host come first. A true result with a text in hostError means
    // that the option was recognised but cannot be used; false passes the argument on to the
    // window's own options below.
    if (scenario::ParseHostOption(arg, value, o.host, hostError)) {
      if (!hostError.empty()) return UsageError(hostError);
    } else if (arg == "--fullscreen") {
      o.desktop.window.fullscreen = true;
    } else if (arg == "--from-notification") {
      auto v = value();
      if (!v) return UsageError("--from-notification needs the notification's data");
      // Goes straight to the service instead of into Options, so it is in place before main
      // creates the host.
      eng::NotificationService::SetLaunchData(std::string(*v));
    } else if (arg == "--offline") {
      o.desktop.offline = true;
    } else if (arg == "--scenario") {
      auto v = value();
      if (!v || v->empty()) return UsageError("--scenario needs a file");
      o.scenarioPath = std::string(*v);
    } else if (arg == "--frames") {
      auto v = value();
      auto n = v ? ParseNumber<std::int64_t>(*v) : std::nullopt;
      if (!n || *n < 1) return UsageError("--frames needs a whole number of at least 1");
      o.desktop.maxFrames = *n;
    } else if (arg == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) return UsageError("--screenshot needs a file name");
      o.screenshotPath = std::string(*v);
    } else if (arg == "--smoke") {
      o.smoke = true;
    } else if (arg == "--smoke-night") {
      // The night and position variants switch the smoke scene on themselves, so --smoke need not
      // be given as well.
      o.smoke = true;
      o.smokeOptions.night = true;
    } else if (arg == "--smoke-at") {
      auto v = value();
      auto z = v ? ParseNumber<float>(*v) : std::nullopt;
      if (!z) return UsageError("--smoke-at needs metres down the road");
      o.smoke = true;
      o.smokeOptions.startZ = *z;
    } else if (arg == "--size") {
      auto v = value();
      // `1280x720` splits at index 4 into 1280 and 720. A missing value and a missing 'x' both
      // leave npos, so neither number is parsed and the usage error follows; `v` is not
      // dereferenced when empty.
      const auto x = v ? v->find('x') : std::string_view::npos;
      auto w = x != std::string_view::npos ? ParseNumber<int>(v->substr(0, x)) : std::nullopt;
      auto h = x != std::string_view::npos ? ParseNumber<int>(v->substr(x + 1)) : std::nullopt;
      if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) return UsageError("--size needs WxH, e.g. 1280x720");
      o.desktop.window.width = *w;
      o.desktop.window.height = *h;
    } else if (arg == "--fps") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v) : std::nullopt;
      if (!n || *n < 0 || *n > 1000) return UsageError("--fps needs a whole number from 0 (no limit) to 1000");
      o.desktop.fpsLimit = *n;
    } else if (arg == "--no-vsync") {
      o.desktop.window.vsync = false;
    } else if (arg == "--no-audio") {
      o.desktop.audio = false;
    } else if (arg == "--no-ui-cache") {
      o.desktop.uiLayerCache = false;
    } else if (arg == "--no-gl-thread") {
      o.desktop.glThread = false;
    } else if (arg == "--fixed-step") {
      // A separate setting from --fps, which only fills fpsLimit.
      o.desktop.fixedFrameSeconds = 1.0 / 60.0;
    } else if (arg == "--msaa") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v) : std::nullopt;
      if (!n || *n < 0 || *n > 16) return UsageError("--msaa needs 0 to 16 samples");
      o.desktop.window.msaaSamples = *n;
    } else if (arg == "--quality") {
      auto v = value();
      // An empty optional equals none of the three names, so a missing value reaches the error
      // branch as well.
      if (v == "low") {
        o.desktop.quality = eng::GraphicsQuality::Low;
      } else if (v == "medium") {
        o.desktop.quality = eng::GraphicsQuality::Medium;
      } else if (v == "high") {
        o.desktop.quality = eng::GraphicsQuality::High;
      } else {
        return UsageError("--quality needs low, medium or high");
      }
    } else if (arg == "--resolution-scale") {
      auto v = value();
      auto k = v ? ParseNumber<float>(*v) : std::nullopt;
      // A value is taken only if NearestScale hands it back unchanged. The exact comparison works
      // because 0.5, 0.75 and 1 have exact float representations.
      if (!k || eng::RenderQuality::NearestScale(*k) != *k) return UsageError("--resolution-scale needs 0.5, 0.75 or 1");
      o.desktop.resolutionScale = *k;
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      // A bare file name ends here too, since scenarios are given only through --scenario.
      return UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  return std::nullopt;
}

// Binary mode leaves line ends as they are on disk, which is why ExtractScreenshots also trims
// '\r' from a path.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Only a real read error counts. An empty file sets the fail bit on `text`, not the bad bit on
  // `in`, and comes back as an empty string.
  if (in.bad()) return std::nullopt;
  return text.str();
}

// A player sits at the window: adverts count down for real and wait for their close button (a
// scenario run keeps the headless adverts that close themselves), and the review opens the store
// page in the system's browser.
void UseWindowServices(scenario::GameHost& host, bool player) {
  if (player) {
    eng::AdService& ads = eng::AdService::Of(host.engine());
    for (eng::AdKind kind : {eng::AdKind::Interstitial, eng::AdKind::Rewarded}) {
      // Read, change, write back: the load and earn settings of each kind keep their values.
      eng::AdBehaviour b = ads.behaviour(kind);
      b.showSeconds = 5.0;
      // The same value that `close=tap` sets in the scenario language.
      b.closeAfter = -1.0;
      ads.SetBehaviour(kind, b);
    }
  }
  // Installed for scenario runs as well as for a player.
  eng::ReviewService::SetUrlOpener([](std::string_view url) {
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string link(url);
    if (SDL_OpenURL(link.c_str()) != 0) {
      eng::log::Error(std::string("trailmoor: cannot open ") + link + ": " + SDL_GetError());
      return false;
    }
    return true;
  });
}

// The game's options that the window only passes on: --offline makes the reachability query answer
// "no connection", so the no-internet panel and the services behave as on a phone without network.
void ApplyGameOptions(scenario::GameHost& host, const eng::DesktopOptions& o) {
  eng::Device::SetInternetReachable(!o.offline);
  if (o.offline) eng::log::Debug("trailmoor: --offline: the game runs as without an internet connection");
}

// One extracted line, with its number counted from 1 as in the scenario file.
struct ScreenshotLine {
  int line = 0;
  std::string path;
};

// Takes the window-only `screenshot PATH` lines out of a scenario (keeping line numbers), so the rest
// parses as the headless runner's language.
std::string ExtractScreenshots(const std::string& text, std::vector<ScreenshotLine>& shots, std::string* error) {
  std::istringstream in(text);
  std::string out, line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    // The word must end there or be followed by a blank, so `screenshots x` stays in the script.
    // The length test comes first to keep l[10] in range.
    if (l.substr(0, 10) == "screenshot" && (l.size() == 10 || l[10] == ' ' || l[10] == '\t')) {
      std::string_view p = l.substr(10);
      // '#' starts a comment only when no quote is present: `screenshot a.png # dusk` gives a.png,
      // while `screenshot "a#1.png"` keeps its '#'.
      if (const auto hash = p.find('#'); hash != std::string_view::npos && p.find('"') == std::string_view::npos) {
        p = p.substr(0, hash);
      }
      while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
      while (!p.empty() && (p.back() == ' ' || p.back() == '\t' || p.back() == '\r')) p.remove_suffix(1);
      // Quotes come off after the trimming, so blanks inside them survive. The length test keeps a
      // single quote mark from counting as a pair.
      if (p.size() >= 2 && p.front() == '"' && p.back() == '"') p = p.substr(1, p.size() - 2);
      // `error` is written only here, so callers pass in an empty string and test it afterwards.
      // On failure the text is empty and `shots` may still hold earlier lines, so neither is to be
      // used.
      if (p.empty()) {
        *error = "line " + std::to_string(n) + ": usage: screenshot PATH";
        return {};
      }
      shots.push_back({n, std::string(p)});
      out += "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

int RunScenario(scenario::GameHost& host, eng::DesktopApp& app, const eng::LogCapture& logs,
                const scenario::Script& script, const std::vector<ScreenshotLine>& shots) {
  scenario::Runner runner(host, logs, scenario::RunOptions{});
  std::size_t nextShot = 0;
  auto shootUpTo = [&](int line) {
    // nextShot only moves forward, so no picture is tried twice, even when writing it failed.
    for (; nextShot < shots.size() && shots[nextShot].line < line; ++nextShot) {
      if (!app.Screenshot(shots[nextShot].path)) {
        std::cerr << script.fileName << ":" << shots[nextShot].line << ": screenshot could not be written\n";
      }
    }
  };
  bool error = false;
  for (const scenario::Command& cmd : script.commands) {
    // The game ending or the window closing stops the script without counting as an error; the
    // result covers what ran until then.
    if (host.ended() || app.closeRequested()) break;
    shootUpTo(cmd.line);
    std::string message;
    if (!runner.Execute(cmd, &message)) {
      // Flushes standard output first, so the diagnostic follows the lines printed before it when
      // both streams go to one place.
      std::cout.flush();
      std::cerr << scenario::Diagnostic{script.fileName, cmd.line, message}.ToString() << std::endl;
      error = true;
      break;
    }
  }
  // Pictures after the last command have no later command to trigger them; 1 << 30 stands above
  // any real line number. After an error or the game's end they are not taken.
  if (!error && !host.ended()) shootUpTo(1 << 30);
  const scenario::RunResult& r = runner.result();
  std::cout << r.passed << " passed, " << r.failed << " failed" << std::endl;
  // A command that could not run outranks failed expectations: two failures followed by such a
  // command give 2, not 1.
  return error ? 2 : (r.failed > 0 ? 1 : 0);
}

// The developer console: scenario lines run between the window's frames. Lines that run frames
// (`wait 3`) run them here at the window's pace, each drawn, and stop when the window closes.
void AddConsole(scenario::GameHost& host, eng::DesktopApp& app, const eng::LogCapture& logs) {
  // The callback handed to the overlay holds this pointer, which keeps the console, and the runner
  // that afterFrame refers to, alive after this function returns. `host` and `app` are held by
  // reference and must outlive the callbacks.
  auto console = std::make_shared<scenario::Console>(host, logs);
  scenario::Runner& runner = console->runner();
  // The time at which the next frame may start, shared by the pacing after each frame and the
  // callback that runs a line.
  auto next = std::make_shared<std::chrono::steady_clock::time_point>();
  runner.afterFrame = [&app, &runner, next, frame = std::chrono::duration<double>(runner.frameSeconds())] {
    if (app.closeRequested()) runner.Stop();
    // The deadline moves on by one frame but never lies in the past. With 16.7 ms frames, a frame
    // done after 10 ms sleeps 6.7 ms; one done after 30 ms does not sleep, and the schedule
    // restarts from there, so lost time is not made up by a rush of short frames.
    const auto now = std::chrono::steady_clock::now();
    *next = std::max(*next + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame), now);
    if (*next > now) std::this_thread::sleep_until(*next);
  };
  app.SetConsole(std::make_unique<eng::ConsoleOverlay>([console, next, &app](const std::string& line) {
    // The window's own `screenshot PATH`, as in a scenario file run here.
    std::vector<ScreenshotLine> shots;
    std::string error;
    // Only `shots` and `error` matter here; the remaining text is dropped because the console gets
    // the line as typed.
    ExtractScreenshots(line, shots, &error);
    if (!error.empty()) return eng::ConsoleOverlay::Result{false, {"usage: screenshot PATH"}, {}};
    if (!shots.empty()) {
      // The console itself is in the picture, as it is on the screen.
      if (!app.Screenshot(shots.front().path)) {
        return eng::ConsoleOverlay::Result{false, {"the screenshot could not be written to " + shots.front().path}, {}};
      }
      return eng::ConsoleOverlay::Result{true, {"written to " + shots.front().path}, {}};
    }
    *next = std::chrono::steady_clock::now();
    // With the deadline just set to now, the first frame that this line runs gets a full frame
    // interval, however long the prompt stood idle.
    scenario::Console::Reply r = console->Execute(line);
    return eng::ConsoleOverlay::Result{r.ok, std::move(r.lines), std::move(r.logged)};
  }));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Read before the options are parsed, so that work falls inside the time measured from it.
  o.desktop.processStart = std::chrono::steady_clock::now();
  if (auto code = ParseOptions(argc, argv, o)) return *code;
  // Saves are written off the frame; the save manager waits for the last one when the scene goes.
  eng::AtomicFileWriter::Shared().SetBackground(true);

  scenario::Script script;
  std::vector<ScreenshotLine> shots;
  // The script is read and checked in full before the host and window exist, so a mistake in it
  // ends the program without a window opening.
  if (o.scenarioPath) {
    const auto text = ReadFile(*o.scenarioPath);
    if (!text) {
      std::cerr << "trailmoor: cannot read scenario '" << *o.scenarioPath << "': " << std::strerror(errno) << "\n";
      return 2;
    }
    std::string error;
    const std::string rest = ExtractScreenshots(*text, shots, &error);
    if (!error.empty()) {
      std::cerr << *o.scenarioPath << ":" << error << "\n";
      return 2;
    }
    scenario::ParseResult parsed = scenario::ParseScript(rest, *o.scenarioPath);
    if (parsed.error) {
      std::cerr << parsed.error->ToString() << "\n";
      return 2;
    }
    script = std::move(parsed.script);
  }

  eng::LogCapture logs;  // before the host, so a scenario's log expectations see start-up lines
  // Copied out so that the callback stored in o.host carries its own values and does not refer
  // back into `o`.
  const bool smoke = o.smoke;
  const eng::SmokeOptions smokeOptions = o.smokeOptions;
  o.host.registerScenes = [smoke, smokeOptions](eng::Engine& e) {
    scenes::RegisterGameScenes(e);
    // LoadScene with kSmokeSceneIndex below depends on this registration, and both hang on the
    // same flag.
    if (smoke) eng::RegisterSmokeScene(e, smokeOptions);
  };
  auto host = scenario::GameHost::Create(o.host);
  if (!host) {
    std::cerr << "trailmoor: cannot start the game (see the error above)\n";
    return 2;
  }
  // The window is built on the host's engine, so it is created after the host and released before
  // the host shuts down.
  auto app = eng::DesktopApp::Create(host->engine(), o.desktop);
  if (!app) {
    std::cerr << "trailmoor: cannot open the game window (see the error above); trailmoor-sim plays without one\n";
    // The host has already started, so it is shut down properly even though no frame was drawn.
    host->Shutdown();
    return 2;
  }
  // Both calls come before the first scene is loaded or the first scenario command runs, so these
  // already meet the chosen connection state and advert behaviour.
  ApplyGameOptions(*host, o.desktop);
  UseWindowServices(*host, !o.scenarioPath.has_value());

  int code = 0;
  if (o.scenarioPath) {
    code = RunScenario(*host, *app, logs, script, shots);
  } else {
    // Only a run without a scenario loads a scene here and gets the console, which must be
    // attached before Run takes over the loop.
    host->LoadScene(smoke ? eng::kSmokeSceneIndex : scenes::kMainMenuScene);
    AddConsole(*host, *app, logs);
    app->Run([&](double dt) { host->Tick(dt); }, [&] { return host->ended(); });
  }
  // Taken after the run while the window still exists. A failure gives 2 even when every
  // expectation held.
  if (o.screenshotPath && !app->Screenshot(*o.screenshotPath)) code = 2;
  if (o.stats) {
    // These refer into `app`, so the figures are printed before app.reset().
    const eng::FrameTiming& t = app->timing();
    const eng::RenderStats& s = app->renderStats();
    std::printf("frames=%lld median_ms=%.3f p90_ms=%.3f first_frame_ms=%.1f cameras=%d draw_calls=%d triangles=%lld parts=%d culled=%d\n",
                static_cast<long long>(app->framesRun()), t.Median(), t.Percentile(0.9), t.firstFrameMs, s.cameras, s.drawCalls,
                static_cast<long long>(s.triangles), s.instances, s.culled);
    std::printf("ui_draw_calls=%d ui_triangles=%d ui_layer_redraws=%lld\n", app->uiStats().drawCalls,
                app->uiStats().triangles, static_cast<long long>(t.uiLayerRedraws));
    const eng::RenderQuality& q = host->engine().system<eng::RenderQuality>();
    // The std::string gives %s a terminated text, and the temporary lasts until printf returns.
    std::printf("quality=%s resolution_scale=%.2f shadow_casters=%d shadow_draw_calls=%d particles=%d\n",
                std::string(eng::QualityName(q.quality())).c_str(), q.resolutionScale(), s.shadowCasters, s.shadowDrawCalls,
                s.particles);
    std::printf("scene_first_frames=");
    for (std::size_t i = 0; i < t.sceneFirstFrameMs.size(); ++i) {
      std::printf("%s%d@%.1f", i ? "," : "", t.sceneFirstFrameMs[i].first, t.sceneFirstFrameMs[i].second);
    }
    std::printf("\n");
  }
  app.reset();
  // Settings that cannot be written override any earlier result, a passed scenario included.
  if (!host->Shutdown()) {
    std::cerr << "trailmoor: the settings could not be written to " << host->dataFolder().settingsPath() << "\n";
    code = 2;
  }
  return code;
}

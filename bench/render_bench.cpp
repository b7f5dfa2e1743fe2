// Drawing cost in a real window: one driving frame of the smoke scene (road, forest, fences, station,
// car, HUD) at 1280x720; the real game driving down the road (the median frame of a whole run of
// bench/scenarios/drive_down_the_road.scn) with its own graphics setting and at each quality level
// and window size, and with brake smoke running (drive_with_brake_smoke.scn); the time from process start to the first shown
// main-menu frame; and from the menu's first frame to the first frame of the gameplay scene.
// Needs a display: run under Xvfb, e.g.
//   Xvfb :99 -screen 0 1280x720x24 &  DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 ./render_bench
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/SmokeScene.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

extern char** environ;

namespace {

void BM_DrivingFrame1280x720(benchmark::State& state) {
  eng::log::SetEchoToStderr(false);
  eng::Engine engine;
  eng::RegisterSmokeScene(engine);
  eng::DesktopOptions o;
  o.window.width = 1280;
  o.window.height = 720;
  o.window.vsync = false;
  o.window.msaaSamples = static_cast<int>(state.range(0));
  o.audio = false;
  o.fpsLimit = 0;
  auto app = eng::DesktopApp::Create(engine, o);
  if (!app) {
    state.SkipWithError("no window: run under Xvfb with DISPLAY set");
    return;
  }
  engine.LoadScene(eng::kSmokeSceneIndex);
  for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60.0);  // shaders compiled, caches warm
  for (auto _ : state) {
    engine.Tick(1.0 / 60.0);  // update, draw world and HUD, show
  }
  state.counters["draw_calls"] = app->renderStats().drawCalls;
  state.counters["triangles"] = static_cast<double>(app->renderStats().triangles);
  state.counters["parts"] = app->renderStats().instances;
  state.counters["msaa"] = app->window().msaaSamples();
}
BENCHMARK(BM_DrivingFrame1280x720)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The smoke scene's driving frame at the high graphics level (the sun's shadows with the finest
// filter), in-process: the shadow pass and lookups without the game's own work around them.
void BM_DrivingFrameHigh1280x720(benchmark::State& state) {
  eng::log::SetEchoToStderr(false);
  eng::Engine engine;
  eng::RegisterSmokeScene(engine);
  eng::DesktopOptions o;
  o.window.width = 1280;
  o.window.height = 720;
  o.window.vsync = false;
  o.audio = false;
  o.fpsLimit = 0;
  o.quality = eng::GraphicsQuality::High;
  auto app = eng::DesktopApp::Create(engine, o);
  if (!app) {
    state.SkipWithError("no window: run under Xvfb with DISPLAY set");
    return;
  }
  engine.LoadScene(eng::kSmokeSceneIndex);
  for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60.0);
  for (auto _ : state) engine.Tick(1.0 / 60.0);
  state.counters["shadow_casters"] = app->renderStats().shadowCasters;
  state.counters["shadow_draw_calls"] = app->renderStats().shadowDrawCalls;
}
BENCHMARK(BM_DrivingFrameHigh1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The glow highlight's share of a frame: the smoke scene's driving frame with no object glowing
// (arg 0) and with six small objects glowing at once, as many as the game marks at a time (a
// pump's nozzle, the fuel cork, two lids, the driver's door, a can on the ground).
void BM_GlowFrame1280x720(benchmark::State& state) {
  eng::log::SetEchoToStderr(false);
  eng::Engine engine;
  eng::RegisterSmokeScene(engine);
  eng::DesktopOptions o;
  o.window.width = 1280;
  o.window.height = 720;
  o.window.vsync = false;
  o.audio = false;
  o.fpsLimit = 0;
  auto app = eng::DesktopApp::Create(engine, o);
  if (!app) {
    state.SkipWithError("no window: run under Xvfb with DISPLAY set");
    return;
  }
  engine.LoadScene(eng::kSmokeSceneIndex);
  engine.Tick(1.0 / 60.0);
  // Small things like the game's usable ones; the terrain or the road never glow.
  const char* usable[] = {"Jerrycan", "Attendant", "Deer", "Tent", "Hiker", "Traffic"};
  int glowing = 0;
  for (eng::MeshRenderer* r : engine.FindObjectsOfType<eng::MeshRenderer>()) {
    const std::string& name = r->gameObject().name;
    const bool small = std::find(std::begin(usable), std::end(usable), name) != std::end(usable);
    r->SetGlow(small && glowing < state.range(0));
    if (r->hasGlow()) ++glowing;
  }
  for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60.0);
  for (auto _ : state) engine.Tick(1.0 / 60.0);
  state.counters["glowing"] = glowing;
}
BENCHMARK(BM_GlowFrame1280x720)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

std::filesystem::path GameBinary() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "apps" / "trailmoor";
}

// Runs the game with `args`, its standard output into `outPath` and its errors dropped, and waits for
// it; its exit status, or -1 when it did not start or did not exit. The arguments go to the game as
// they are, so no path can change what is run.
int RunGame(const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<std::string> all = {GameBinary().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Start to first menu frame, as the game measures it from main() and prints with --stats.
void BM_StartToFirstMenuFrame(benchmark::State& state) {
  const auto game = GameBinary();
  if (!std::filesystem::exists(game)) {
    state.SkipWithError("trailmoor binary not found next to the benches");
    return;
  }
  const auto data = std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(getpid()));
  const std::string out = (data / "stats.txt").string();
  std::filesystem::create_directories(data);
  double processMs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = RunGame({"--data-dir", data.string(), "--frames", "1", "--no-audio", "--stats"}, out);
    processMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double first = -1;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, f)) {
        if (const char* p = std::strstr(line, "first_frame_ms=")) first = std::atof(p + 15);
      }
      std::fclose(f);
    }
    if (rc != 0 || first < 0) {
      state.SkipWithError("the game did not report a first frame (no display?)");
      break;
    }
    state.SetIterationTime(first / 1000.0);
  }
  state.counters["whole_process_ms"] = processMs;
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One whole run of the game in its window with a scenario from bench/scenarios and --stats; the
// printed "key=value" pairs, empty when the run failed.
std::string RunGameWithScenario(const char* scenario, const std::vector<std::string>& extra = {}) {
  const std::filesystem::path script = std::filesystem::path(TRAILMOOR_SOURCE_DIR) / "bench" / "scenarios" / scenario;
  const auto data = std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const std::string out = (data / "stats.txt").string();
  std::vector<std::string> args = {"--data-dir", data.string(), "--scenario", script.string(), "--size", "1280x720",
                                   "--no-vsync", "--no-audio", "--stats"};
  args.insert(args.end(), extra.begin(), extra.end());  // a later --size wins
  const int rc = RunGame(args, out);
  std::string text;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, f)) text += line;
    std::fclose(f);
  }
  std::filesystem::remove_all(data);
  return rc == 0 ? text : std::string();
}

double StatValue(const std::string& text, const char* key) {
  const std::string k = std::string(" ") + key + "=";
  std::string padded = " " + text;
  std::replace(padded.begin(), padded.end(), '\n', ' ');  // keys start lines too
  const std::size_t at = padded.find(k);
  return at == std::string::npos ? -1.0 : std::atof(padded.c_str() + at + k.size());
}

// `extra`: the game's options for this case (quality, size); none is the game's own setting.
void GameplayDrivingFrame(benchmark::State& state, std::vector<std::string> extra,
                          const char* scenario = "drive_down_the_road.scn") {
  for (auto _ : state) {
    const std::string stats = RunGameWithScenario(scenario, extra);
    const double median = StatValue(stats, "median_ms");
    if (median < 0) {
      state.SkipWithError("the game run failed (no display, or an expectation did not hold)");
      break;
    }
    state.SetIterationTime(median / 1000.0);
    state.counters["draw_calls"] = StatValue(stats, "draw_calls");
    state.counters["triangles"] = StatValue(stats, "triangles");
    state.counters["p90_ms"] = StatValue(stats, "p90_ms");
    state.counters["ui_draw_calls"] = StatValue(stats, "ui_draw_calls");
    state.counters["ui_triangles"] = StatValue(stats, "ui_triangles");
    state.counters["ui_layer_redraws"] = StatValue(stats, "ui_layer_redraws");
    state.counters["frames"] = StatValue(stats, "frames");
    state.counters["shadow_casters"] = StatValue(stats, "shadow_casters");
    state.counters["shadow_draw_calls"] = StatValue(stats, "shadow_draw_calls");
    state.counters["particles"] = StatValue(stats, "particles");
  }
}
void BM_GameplayDrivingFrame1280x720(benchmark::State& state) { GameplayDrivingFrame(state, {}); }
// The same drive with the brake held now and then: brake smoke from every wheel for much of it.
void BM_GameplayDrivingFrameWithParticles1280x720(benchmark::State& state) {
  GameplayDrivingFrame(state, {}, "drive_with_brake_smoke.scn");
}
BENCHMARK(BM_GameplayDrivingFrameWithParticles1280x720)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GameplayDrivingFrame1280x720)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// The graphics setting's levels; 1920x1080 needs a screen that large (Xvfb -screen 0 1920x1080x24).
BENCHMARK_CAPTURE(GameplayDrivingFrame, high_1280x720, std::vector<std::string>{"--quality", "high"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GameplayDrivingFrame, medium_1280x720, std::vector<std::string>{"--quality", "medium"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GameplayDrivingFrame, low_1280x720, std::vector<std::string>{"--quality", "low"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GameplayDrivingFrame, high_1920x1080, std::vector<std::string>{"--quality", "high", "--size", "1920x1080"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GameplayDrivingFrame, high_1920x1080_scale75,
                  std::vector<std::string>{"--quality", "high", "--size", "1920x1080", "--resolution-scale", "0.75"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MenuToFirstGameplayFrame(benchmark::State& state) {
  for (auto _ : state) {
    const std::string stats = RunGameWithScenario("menu_to_gameplay.scn");
    // "scene_first_frames=0@T0,1@T1": the menu's first frame and the gameplay scene's.
    const std::size_t at = stats.find("scene_first_frames=");
    double menu = -1, gameplay = -1;
    if (at != std::string::npos) {
      std::sscanf(stats.c_str() + at, "scene_first_frames=0@%lf,1@%lf", &menu, &gameplay);
    }
    if (menu < 0 || gameplay < 0) {
      state.SkipWithError("the game run failed or did not reach the gameplay scene");
      break;
    }
    state.SetIterationTime((gameplay - menu) / 1000.0);
  }
}
BENCHMARK(BM_MenuToFirstGameplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

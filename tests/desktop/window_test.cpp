// The real `trailmoor` binary in a real window under Xvfb (software OpenGL): it starts, draws, writes
// its screenshot and exits cleanly. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <optional>
#include <vector>

#include "desktop/XvfbDisplay.h"
#include "platform/desktop/Png.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Boxes (x0, y0, x1, y1) of the smoke scene's driving frame at 960x540: the asphalt beside the car
// that the car's shadow falls on, and sunlit asphalt on its other side, far from any caster.
constexpr int kShadeBox[4] = {402, 370, 420, 425};
constexpr int kVergeBox[4] = {590, 495, 630, 530};

std::string FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return {};
}

fs::path GameBinary() {
  // The window app is built next to the headless runner.
  return fs::path(TRAILMOOR_SIM_PATH).parent_path() / "trailmoor";
}

// `errPath`, when given, receives the child's stderr.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& errPath = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A variable given here replaces the inherited one: getenv() returns the first match, so appending a
  // second ASAN_OPTIONS would silently keep the test runner's.
  auto nameOf = [](const std::string& kv) { return kv.substr(0, kv.find('=') + 1); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    bool replaced = false;
    for (const auto& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(kv);
    if (!replaced) env.push_back(kv);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Exit status of `pid`, or -1 when it had to be killed after `seconds`.
int WaitFor(pid_t pid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

class DesktopWindow : public ::testing::Test {
 protected:
  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
  static inline std::string skip_;
  fs::path dir_;

  static void SetUpTestSuite() {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) {
      skip_ = "Xvfb is not installed (Debian package xvfb)";
      return;
    }
    if (!fs::exists(GameBinary())) {
      skip_ = "the trailmoor binary is not built: " + GameBinary().string();
      return;
    }
    const desktop_test::XvfbDisplay x = desktop_test::StartXvfb(xvfb, 140 + getpid() % 60, 240, "1280x720x24");
    xvfb_ = x.pid;
    display_ = x.name;
    skip_ = x.problem;
  }

  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      WaitFor(xvfb_, 10);
    }
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    dir_ = fs::temp_directory_path() / ("trailmoor-window-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // `softwareAsked`: whether LIBGL_ALWAYS_SOFTWARE is set, as a developer would to force Mesa's CPU
  // rasteriser. Xvfb has nothing else, so without it the game has to find that out by itself.
  int RunGame(std::vector<std::string> args, bool softwareAsked = true, const std::string& errPath = {}) {
    args.insert(args.begin(), {GameBinary().string(), "--data-dir", (dir_ / "data").string()});
    // Mesa and X11 keep allocations until exit; a sanitizer build must not fail the game for them.
    const pid_t pid = Spawn(args,
                            {"DISPLAY=" + display_, softwareAsked ? "LIBGL_ALWAYS_SOFTWARE=1" : "LIBGL_ALWAYS_SOFTWARE=",
                             "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                            errPath);
    if (pid <= 0) return -2;
    return WaitFor(pid, 120);
  }

  static std::size_t DistinctColours(const eng::RgbaImage& img) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4 * 7) {
      seen.insert(img.pixels[i] | (img.pixels[i + 1] << 8) | (img.pixels[i + 2] << 16));
    }
    return seen.size();
  }
  static const std::uint8_t* Pixel(const eng::RgbaImage& img, int x, int y) {
    return &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
  }
};

TEST_F(DesktopWindow, MainMenuDrawsAndTheScreenshotIsWritten) {
  const fs::path shot = dir_ / "menu.png";
  ASSERT_EQ(RunGame({"--frames", "20", "--screenshot", shot.string()}), 0);
  std::string error;
  const auto img = eng::ReadPng(shot, &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 1280);
  EXPECT_EQ(img->height, 720);
  EXPECT_GT(DistinctColours(*img), 8u) << "the menu frame is one flat colour";
  EXPECT_TRUE(fs::exists(dir_ / "data")) << "the game did not open its data folder";
}

// Multisampling would cost a software rasteriser about half its frame rate, and opening a multisampled
// window first costs it some 0.4 s of start-up; asked for in so many words, it is given.
TEST_F(DesktopWindow, ASoftwareRasteriserGetsMultisamplingOnlyWhenAskedFor) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {{{}, ", 0x multisampling"}, {{"--msaa", "4"}, ", 4x multisampling"}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--frames", "2", "--no-audio"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string err = (dir_ / "stderr.txt").string();
    ASSERT_EQ(RunGame(args, /*softwareAsked=*/false, err), 0);
    std::ifstream in(err);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("llvmpipe"), std::string::npos) << log;
    EXPECT_NE(log.find(c.expected), std::string::npos) << log;
  }
}

TEST_F(DesktopWindow, DrivingSceneShowsSkyRoadAndHud) {
  const fs::path shot = dir_ / "drive.png";
  ASSERT_EQ(RunGame({"--smoke", "--frames", "10", "--size", "960x540", "--screenshot", shot.string()}), 0);
  const auto img = eng::ReadPng(shot);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 960);
  EXPECT_GT(DistinctColours(*img), 300u);
  const std::uint8_t* sky = Pixel(*img, 480, 150);
  EXPECT_GT(sky[2], sky[0]) << "no blue sky above the road";
  EXPECT_GT(sky[2], 150);
  const std::uint8_t* road = Pixel(*img, 350, 360);  // left of the car, on the asphalt
  EXPECT_LT(std::abs(road[0] - road[2]), 40) << "the road is not grey";
  EXPECT_LT(road[1], 140);
  const std::uint8_t* refuel = Pixel(*img, 470, 497);  // the yellow button at the bottom centre, under its label
  EXPECT_GT(refuel[0], 200);
  EXPECT_GT(refuel[1], 150);
  EXPECT_LT(refuel[2], 120);
}

// The same driving frame at each graphics level: the sun's shadow darkens the ground beside the car
// only where there are shadows, the sunlit road and the UI look the same at every level, and a
// world drawn at half resolution still fills the window under a UI at full size.
TEST_F(DesktopWindow, GraphicsLevelsDrawTheSunsShadowsOnlyWhereAsked) {
  struct Level {
    const char* name;
    std::vector<std::string> args;
    bool shadows;
  };
  const Level levels[] = {{"the window's own choice on a software rasteriser: low", {}, false},
                          {"medium", {"--quality", "medium"}, true},
                          {"high", {"--quality", "high"}, true},
                          {"high at half resolution", {"--quality", "high", "--resolution-scale", "0.5"}, true}};
  // Mean brightness of a box of the picture.
  auto mean = [](const eng::RgbaImage& img, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = Pixel(img, x, y);
        sum += p[0] + p[1] + p[2];
      }
    }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  };
  std::optional<double> litShade, litVerge;
  for (const Level& l : levels) {
    SCOPED_TRACE(l.name);
    const fs::path shot = dir_ / "level.png";
    const std::string err = (dir_ / "stderr.txt").string();
    std::vector<std::string> args = {"--smoke", "--frames", "10", "--size", "960x540", "--screenshot", shot.string()};
    args.insert(args.end(), l.args.begin(), l.args.end());
    ASSERT_EQ(RunGame(args, true, err), 0);
    std::ifstream in(err);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("Renderer:"), std::string::npos) << log;
    if (l.args.empty()) EXPECT_NE(log.find("graphics LOW until the game's setting chooses"), std::string::npos) << log;
    const auto img = eng::ReadPng(shot);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 960);
    const double shade = mean(*img, kShadeBox[0], kShadeBox[1], kShadeBox[2], kShadeBox[3]);
    const double verge = mean(*img, kVergeBox[0], kVergeBox[1], kVergeBox[2], kVergeBox[3]);
    if (!l.shadows) {
      litShade = shade;
      litVerge = verge;
      continue;
    }
    ASSERT_TRUE(litShade);
    EXPECT_LT(shade, *litShade * 0.8) << "no shadow beside the car";
    EXPECT_NEAR(verge, *litVerge, *litVerge * 0.06) << "the sunlit road changed";
    const std::uint8_t* refuel = Pixel(*img, 470, 497);  // the yellow button, drawn over the world
    EXPECT_GT(refuel[0], 200);
    EXPECT_GT(refuel[1], 150);
    EXPECT_LT(refuel[2], 120);
  }
}

TEST_F(DesktopWindow, TheUiThroughItsCachedLayerLooksAsDrawnStraightOn) {
  // The smoke scene with the UI laid over the world from its layer, and with the UI drawn onto the
  // window directly. Both runs step the game by whole frames, so the world behind is the same however
  // busy the machine; only the insides of controls are compared: there the two may differ by the
  // rounding of 8-bit colour alone. The pedals let a little of the world through, so no shadows are
  // drawn: their edges would move with any difference in the car's place.
  const fs::path layered = dir_ / "layered.png", direct = dir_ / "direct.png";
  ASSERT_EQ(RunGame({"--smoke", "--frames", "10", "--fixed-step", "--size", "960x540", "--quality", "low",
                     "--screenshot", layered.string()}),
            0);
  ASSERT_EQ(RunGame({"--smoke", "--frames", "10", "--fixed-step", "--size", "960x540", "--quality", "low",
                     "--no-ui-cache", "--screenshot", direct.string()}),
            0);
  const auto a = eng::ReadPng(layered), b = eng::ReadPng(direct);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, 960);
  ASSERT_EQ(b->width, 960);
  struct Box {
    const char* what;
    int x0, y0, x1, y1;
  };
  const Box boxes[] = {{"the refuel button, its icon and label", 388, 453, 572, 500},
                       {"the pause button", 896, 26, 934, 66},
                       {"the brake pedal", 752, 420, 822, 512},
                       {"the gas pedal", 854, 378, 930, 512}};
  for (const Box& box : boxes) {
    int worst = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        const std::uint8_t* p = Pixel(*a, x, y);
        const std::uint8_t* q = Pixel(*b, x, y);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - q[c]));
      }
    }
    EXPECT_LE(worst, 2) << box.what;
  }
}

TEST_F(DesktopWindow, AtNightTheHeadlightsLightTheRoadAhead) {
  // The same drive at midnight twice from fresh data, once with the headlights switched on: the road
  // a few metres ahead of the car must be clearly brighter with them.
  auto drive = [&](bool lights, const std::string& name) {
    const fs::path shot = dir_ / (name + ".png");
    const fs::path script = dir_ / (name + ".scn");
    std::ofstream(script) << "start\nset Car_Tutorials int 1\nset Gas_StationTutorial int 1\n"
                          << "set Movement_Tutorial int 1\nset WelcomeBack int 1\nset carFuel float 60\nrestart\n"
                          << "set-field ref.DayAndNightController:timeMultiplier 0\n"
                          << "set-field ref.DayAndNightController:currentTime 0\n"
                          << "call RoadGenerator.DeleteObstacles\nwalk-to name:DriverDoor\nuse name:DriverDoor\nwait 3\n"
                          << (lights ? "call CarManager.Lights\n" : "") << "frames 2\nscreenshot " << shot.string()
                          << "\n";
    fs::remove_all(dir_ / "data");
    EXPECT_EQ(RunGame({"--scenario", script.string(), "--size", "960x540", "--quality", "low"}), 0);
    return eng::ReadPng(shot);
  };
  const auto dark = drive(false, "dark"), lit = drive(true, "lit");
  ASSERT_TRUE(dark && lit);
  auto brightness = [&](const eng::RgbaImage& img) {
    double sum = 0;
    int n = 0;
    for (int y = 215; y < 250; ++y) {
      for (int x = 440; x < 520; ++x) {
        const std::uint8_t* p = Pixel(img, x, y);
        sum += p[0] + p[1] + p[2];
        ++n;
      }
    }
    return sum / (3.0 * n);
  };
  const double off = brightness(*dark), on = brightness(*lit);
  EXPECT_GT(on, off + 25.0) << "road ahead: " << off << " without the headlights, " << on << " with them";
}

TEST_F(DesktopWindow, ScenarioRunsInTheWindowWithScreenshots) {
  const fs::path script = dir_ / "look.scn";
  std::ofstream(script) << "menu\nframes 3\nscreenshot " << (dir_ / "a.png").string() << "\nframes 2\n"
                        << "screenshot \"" << (dir_ / "b.png").string() << "\"\n";
  EXPECT_EQ(RunGame({"--scenario", script.string()}), 0);
  EXPECT_TRUE(eng::ReadPng(dir_ / "a.png"));
  EXPECT_TRUE(eng::ReadPng(dir_ / "b.png"));
  std::ofstream(dir_ / "bad.scn") << "screenshot\n";
  EXPECT_EQ(RunGame({"--scenario", (dir_ / "bad.scn").string()}), 2);
}

// A scenario steps the game by whole frames of fixed length, in the window as headless, so two runs
// from a fresh data folder draw the same pictures, pixel for pixel.
TEST_F(DesktopWindow, AScenarioDrawsTheSameFramesOnEveryRun) {
  std::vector<std::string> pictures;
  for (int run = 0; run < 2; ++run) {
    fs::remove_all(dir_ / "data");
    const fs::path script = dir_ / "walk.scn", shot = dir_ / ("walk" + std::to_string(run) + ".png");
    std::ofstream(script) << "menu\nclick name:PLAY\nwait 3\nwalk-to name:DriverDoor\nscreenshot " << shot.string()
                          << "\n";
    ASSERT_EQ(RunGame({"--scenario", script.string(), "--no-audio"}), 0);
    std::ifstream in(shot, std::ios::binary);
    pictures.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(pictures.back().size(), 1000u);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the second run drew a different frame";
}

// A first start as a player has it: the menu, Play, the loading screen, the gameplay scene on foot,
// walking to the car and getting in, the car lesson's brake, then a few seconds with the gas held.
TEST_F(DesktopWindow, FromTheMenuIntoTheCarAndDownTheRoad) {
  const fs::path script = dir_ / "play.scn";
  std::ofstream(script) << "menu\nframes 3\nscreenshot " << (dir_ / "menu.png").string() << "\n"
                        << "click name:PLAY\nwait 3\nexpect scene.index == 1\n"
                        << "walk-to name:DriverDoor\nuse name:DriverDoor\nwait 2\n"
                        << "expect LevelManager.isPlayerInCar == true\n"
                        << "press brake\nwait 0.5\nrelease brake\n"  // the car lesson's first step
                        << "hold gas 4\nexpect CarController.speed > 15\n"
                        << "screenshot " << (dir_ / "drive.png").string() << "\n";
  ASSERT_EQ(RunGame({"--scenario", script.string()}), 0);

  const auto menu = eng::ReadPng(dir_ / "menu.png");
  ASSERT_TRUE(menu);
  EXPECT_GT(DistinctColours(*menu), 8u) << "the menu frame is one flat colour";

  const auto img = eng::ReadPng(dir_ / "drive.png");
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 1280);
  EXPECT_GT(DistinctColours(*img), 200u);
  // The road fills the lower middle of the chase view: grey asphalt, not grass or sky.
  int grey = 0;
  for (int x = 400; x < 880; x += 40) {
    const std::uint8_t* p = Pixel(*img, x, 600);
    if (std::abs(p[0] - p[1]) < 25 && std::abs(p[1] - p[2]) < 25 && p[0] < 170) ++grey;
  }
  EXPECT_GE(grey, 6) << "no road under the car";
  // The gauges at the top left of the driving screen: a first start's few litres of fuel (the
  // left end of the yellow bar) and a full blue coolant bar.
  const std::uint8_t* fuel = Pixel(*img, 58, 32);
  EXPECT_GT(fuel[0], 180);
  EXPECT_GT(fuel[1], 140);
  EXPECT_LT(fuel[2], 110);
  const std::uint8_t* coolant = Pixel(*img, 225, 96);  // right of the bar's label
  EXPECT_GT(coolant[2], coolant[0] + 60);
  // Sky above.
  const std::uint8_t* sky = Pixel(*img, 640, 20);
  EXPECT_GT(sky[2], sky[0]);
}

// Driving in the cockpit view and then in the chase view: the cockpit's dashboard and dials are drawn
// in the first and not in the second, and nothing dark covers the cockpit view's right edge (the
// driver's door window once stood there, just beside the driver's eyes).
TEST_F(DesktopWindow, TheCockpitViewShowsTheDialsAndTheRoadBesideTheDriver) {
  const fs::path script = dir_ / "cockpit.scn";
  std::ofstream(script) << "menu\nclick name:PLAY\nwait 3\nwalk-to name:DriverDoor\nuse name:DriverDoor\nwait 2\n"
                        << "press brake\nwait 0.5\nrelease brake\nhold gas 3\n"
                        << "call VehicleCamera.ChangeCamera\nwait 0.5\nscreenshot " << (dir_ / "cockpit.png").string() << "\n"
                        << "call VehicleCamera.ChangeCamera\nwait 0.5\nscreenshot " << (dir_ / "chase.png").string() << "\n";
  ASSERT_EQ(RunGame({"--scenario", script.string(), "--no-audio"}), 0);
  const auto cockpit = eng::ReadPng(dir_ / "cockpit.png"), chase = eng::ReadPng(dir_ / "chase.png");
  ASSERT_TRUE(cockpit && chase);
  ASSERT_EQ(cockpit->width, 1280);
  auto nearBlack = [](const std::uint8_t* p) { return std::max({p[0], p[1], p[2]}) < 70; };
  // The right edge between the buttons there: the world through the side window.
  int dark = 0, all = 0;
  for (int y = 230; y < 460; ++y) {
    for (int x = 1262; x < 1280; ++x, ++all) dark += nearBlack(Pixel(*cockpit, x, y)) ? 1 : 0;
  }
  EXPECT_LT(dark, all / 5) << dark << " of " << all << " pixels at the right edge are near black";
  // Below the speedometer's pivot, where its needle never goes: the dial's dark face.
  const std::uint8_t* face = Pixel(*cockpit, 640, 550);
  EXPECT_LT(std::max({face[0], face[1], face[2]}), 40);
  const std::uint8_t* sky = Pixel(*cockpit, 640, 100);
  EXPECT_GT(sky[2], sky[0]) << "no sky through the windscreen";
  // The chase view shows the car from behind there, not a dial.
  const std::uint8_t* behind = Pixel(*chase, 640, 550);
  EXPECT_GE(std::max({behind[0], behind[1], behind[2]}), 40);
}

TEST_F(DesktopWindow, NoDisplayIsAClearErrorNotACrash) {
  const pid_t pid = Spawn({GameBinary().string(), "--data-dir", (dir_ / "data").string(), "--frames", "2"},
                          {"DISPLAY=:239", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, 60), 2);
}

}  // namespace

// A burst drawn in a real window (Xvfb, Mesa's software rasteriser): its chips show in the frame
// after it goes off, in one draw, and are gone from the frames after it ends. Skipped where Xvfb
// is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <signal.h>
#include <sys/wait.h>

#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/Png.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "tests/desktop/XvfbDisplay.h"
#include "world/BurstParticles.h"

namespace fs = std::filesystem;

// This test opens its window inside the test program, and the system's D-Bus and SDL libraries keep
// a few buffers to the end of the process that they never free (the window tests that run the game
// in its own process switch leak checking off for it). The leak checker is told about those two
// libraries only, so a leak of ours in the same run is still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n"; }

namespace {

std::string FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
    if (fs::exists(p)) return p;
  }
  return {};
}

// Pixels of `b` that differ from `a` by more than a little, and of those the ones that are the
// chips' red.
std::pair<int, int> Changed(const eng::RgbaImage& a, const eng::RgbaImage& b) {
  int changed = 0, red = 0;
  for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    const int d = std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
                  std::abs(a.pixels[i + 2] - b.pixels[i + 2]);
    if (d <= 24) continue;
    ++changed;
    if (b.pixels[i] > b.pixels[i + 1] + 60 && b.pixels[i] > b.pixels[i + 2] + 60) ++red;
  }
  return {changed, red};
}

TEST(ParticlesWindow, ABurstShowsInTheFrameAfterItGoesOffAndIsGoneWhenItEnds) {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  const desktop_test::XvfbDisplay x = desktop_test::StartXvfb(xvfb, 300 + getpid() % 60, 400, "640x360x24");
  if (!x.problem.empty()) GTEST_SKIP() << x.problem;
  struct StopXvfb {
    pid_t pid;
    ~StopXvfb() {
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  } stop{x.pid};
  setenv("DISPLAY", x.name.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  const fs::path dir = fs::temp_directory_path() / ("trailmoor-particles-" + std::to_string(getpid()));
  fs::create_directories(dir);
  eng::Engine engine;
  BurstParticles* burst = nullptr;
  engine.RegisterScene(0, "burst", [&](eng::Engine& e) {
    eng::GameObject& sun = e.CreateObject("Sun");
    sun.transform().SetEulerAngles({45.f, 0.f, 0.f});
    sun.AddComponent<eng::Light>().type = eng::LightType::Directional;
    eng::GameObject& cam = e.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0.f, 1.5f, -8.f});
    cam.AddComponent<eng::Camera>();
    eng::GameObject& go = e.CreateObject("Burst");
    go.transform().SetPosition({0.f, 1.5f, 0.f});
    go.SetActive(false);
    burst = &go.AddComponent<BurstParticles>();
    burst->burstCount = 30;
    burst->lifetime = 0.1f;
    auto& chips = go.AddComponent<eng::ParticleEmitter>();
    chips.capacity = 30;
    chips.lifetime = 0.6f;
    chips.spread = 2.f;
    chips.velocity = glm::vec3(0.f);
    chips.startSize = 0.5f;
    chips.endSize = 0.4f;
    chips.startColor = {0.9f, 0.1f, 0.05f, 1.f};
    chips.endColor = {0.9f, 0.1f, 0.05f, 0.8f};
  });
  eng::DesktopOptions o;
  o.window.width = 640;
  o.window.height = 360;
  o.window.vsync = false;
  o.audio = false;
  o.fpsLimit = 0;
  auto app = eng::DesktopApp::Create(engine, o);
  ASSERT_TRUE(app) << "no window on " << x.name;
  engine.LoadScene(0);
  for (int i = 0; i < 3; ++i) engine.Tick(1.0 / 60.0);
  ASSERT_NE(burst, nullptr);

  ASSERT_TRUE(app->Screenshot(dir / "before.png"));
  burst->gameObject().SetActive(true);
  for (int i = 0; i < 12; ++i) engine.Tick(1.0 / 60.0);  // the chips spread apart
  ASSERT_TRUE(app->Screenshot(dir / "burst.png"));
  EXPECT_EQ(app->renderStats().particles, 30);
  EXPECT_EQ(app->renderStats().particleDrawCalls, 1) << "one draw for all of them";
  for (int i = 0; i < 60; ++i) engine.Tick(1.0 / 60.0);
  ASSERT_FALSE(burst->gameObject().activeSelf());
  ASSERT_TRUE(app->Screenshot(dir / "after.png"));

  const auto before = eng::ReadPng(dir / "before.png"), during = eng::ReadPng(dir / "burst.png"),
             after = eng::ReadPng(dir / "after.png");
  ASSERT_TRUE(before && during && after);
  const auto [changed, red] = Changed(*before, *during);
  EXPECT_GT(red, 1000) << changed << " pixels changed with the burst";
  EXPECT_GT(red, changed * 8 / 10) << "what changed is the chips";
  EXPECT_LT(Changed(*before, *after).first, 50) << "the chips are gone";
  app.reset();
  if (!std::getenv("KEEP_PARTICLE_SHOTS")) fs::remove_all(dir);
}

}  // namespace

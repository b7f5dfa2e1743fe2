#include "platform/desktop/DesktopApp.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/desktop/ConsoleOverlay.h"
#include "platform/desktop/GlThread.h"
#include "platform/desktop/ImGuiLayer.h"
#include "platform/desktop/Png.h"
#include "platform/desktop/PointerRouter.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventSystem.h"

namespace eng {

namespace {
using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
}  // namespace

double FrameTiming::Percentile(double p) const {
  if (workMs.empty()) return 0.0;
  std::vector<double> v = workMs;
  const auto k = static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

double FrameTiming::Median() const { return Percentile(0.5); }

// Puts the window's drawing into the engine's frame, after LateUpdate.
struct DesktopApp::FrameHook : EngineSystem {
  explicit FrameHook(DesktopApp& a) : app(a) {}
  void Frame() override { app.OnEngineFrame(); }
  DesktopApp& app;
};

DesktopApp::DesktopApp(Engine& engine, const DesktopOptions& options) : engine_(engine), options_(options) {}

std::unique_ptr<DesktopApp> DesktopApp::Create(Engine& engine, const DesktopOptions& options) {
  std::unique_ptr<DesktopApp> app(new DesktopApp(engine, options));
  // Opening the window takes most of the start-up on a software rasteriser, and needs the CPU little
  // meanwhile: the UI's font atlas and the game's sounds are made beside it. A sound asked for
  // before it is made waits for it.
  std::future<UiFontAtlas> fonts = std::async(std::launch::async, &UiFontAtlas::Build);
  app->clipMaker_ = std::thread(&AudioClips::Preload);
  app->window_ = Window::Create(options.window);
  if (!app->window_) return nullptr;
  app->renderer_ = Renderer::Create();
  if (!app->renderer_) log::Error("Window: the world cannot be drawn on this OpenGL; showing the UI only");
  app->ui_ = ImGuiLayer::Create(fonts.get());
  if (app->ui_ && !options.uiLayerCache) app->ui_->SetLayerCache(false);
  // From here on the context belongs to the drawing thread.
  Window* w = app->window_.get();
  app->gl_ = std::make_unique<GlThread>([w] { return w->MakeContextCurrent(); }, [w] { return w->ReleaseContext(); },
                                        options.glThread);
  app->input_ = std::make_unique<DesktopInput>();
  app->pointers_ = std::make_unique<PointerRouter>();
  if (options.audio) engine.system<AudioSystem>().OpenDevice();
  engine.system<TouchControls>();
  RenderQuality& quality = engine.system<RenderQuality>();
  if (options.quality || options.resolutionScale) {
    quality.Pin(options.quality.value_or(quality.quality()), options.resolutionScale.value_or(quality.resolutionScale()));
  } else {
    // What the window draws until the game's setting says otherwise: shadows cost a software
    // rasteriser about as much as the rest of the frame.
    quality.Set(app->window_->softwareRenderer() ? GraphicsQuality::Low : GraphicsQuality::High, 1.f);
    log::Debug("Window: graphics " + std::string(QualityName(quality.quality())) + " until the game's setting chooses");
  }
  EventSystem::Of(engine).SetScreenSize(glm::vec2(app->window_->size()));
  app->hook_ = std::make_unique<FrameHook>(*app);
  engine.AddSystem(app->hook_.get());
  if (options.offline) log::Debug("Window: offline play requested");
  return app;
}

void DesktopApp::SetConsole(std::unique_ptr<ConsoleOverlay> console) { console_ = std::move(console); }

bool DesktopApp::consoleOpen() const { return console_ && console_->open(); }

void DesktopApp::ReleaseForConsole() {
  // What the player held goes up, so no key stays down in the game while typing.
  TouchControls& controls = engine_.system<TouchControls>();
  input_->ReleaseAll(controls);
  pointers_->CancelAll(EventSystem::Of(engine_));
  controls.ReleaseAll();
}

DesktopApp::~DesktopApp() {
  if (clipMaker_.joinable()) clipMaker_.join();
  if (hook_) engine_.RemoveSystem(hook_.get());
  if (AudioSystem* a = engine_.findSystem<AudioSystem>()) a->CloseDevice();
  if (window_) SDL_SetRelativeMouseMode(SDL_FALSE);
  gl_.reset();  // the context comes back to this thread for the deletions below
  ui_.reset();
  renderer_.reset();
  input_.reset();
  window_.reset();
}

const RenderStats& DesktopApp::renderStats() const { return renderer_ ? renderer_->stats() : noStats_; }

void DesktopApp::Draw(const std::filesystem::path* capture, bool* captured) {
  const glm::ivec2 fb = window_->drawableSize();
  const glm::ivec2 win = window_->size();
  if (fb.x <= 0 || fb.y <= 0 || win.x <= 0 || win.y <= 0) return;
  EventSystem::Of(engine_).SetScreenSize(glm::vec2(win));
  // What the world shows and the UI's shapes are worked out here, while the last frame may still be
  // on its way to the screen.
  if (renderer_) renderer_->Prepare(engine_, fb, engine_.clock().unscaledTime);
  UiPaintStats uiStats;
  if (ui_) {
    const glm::vec2 scale(static_cast<float>(fb.x) / static_cast<float>(win.x),
                          static_cast<float>(fb.y) / static_cast<float>(win.y));
    std::function<void()> overlay;
    if (consoleOpen()) {
      overlay = [this, win] {
        console_->Draw(*ImGui::GetForegroundDrawList(), ui_->fonts().regular[0], glm::vec2(win));
      };
    } else if (showStats_) {
      overlay = [this] {
        const RenderStats& s = renderStats();
        char line[160];
        std::snprintf(line, sizeof line, "%.1f ms  %d draws  %lld tris  %d parts  %d culled", timing_.workMs.empty() ? 0.0 : timing_.workMs.back(),
                      s.drawCalls, static_cast<long long>(s.triangles), s.instances, s.culled);
        ImGui::GetForegroundDrawList()->AddRectFilled({4, 4}, {8 + ImGui::CalcTextSize(line).x + 8, 28},
                                                      IM_COL32(0, 0, 0, 160), 4.f);
        ImGui::GetForegroundDrawList()->AddText({12, 8}, IM_COL32(255, 255, 255, 255), line);
      };
    }
    uiStats = ui_->Build(engine_, glm::vec2(win), scale, static_cast<float>(lastDelta_), overlay);
  }
  std::vector<std::uint8_t> pixels;
  gl_->Run([&] {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (renderer_) {
      renderer_->Draw();
    } else {
      glViewport(0, 0, fb.x, fb.y);
      glClearColor(0.08f, 0.09f, 0.1f, 1.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (ui_) ui_->Submit(uiStats);
    if (capture) pixels = ReadFramebufferRgba(fb);
    // A software rasteriser works out the frame's pixels on every core: that is done here, while the
    // game's thread waits. Only showing the picture, which leaves the cores idle, then goes on beside
    // the game's next frame.
    if (gl_->threaded() && window_->softwareRenderer()) glFinish();
  });
  if (ui_) {
    uiStats_ = uiStats;
    if (uiStats_.layerRedrawn) ++timing_.uiLayerRedraws;
  }
  if (capture) {
    const bool ok = WritePng(*capture, RgbaImage{fb.x, fb.y, std::move(pixels)});
    if (captured) *captured = ok;
    if (ok) log::Debug("Window: screenshot written to " + capture->string());
  }
  // A frame that is timed as the first of the game or of a scene is timed when it is on the screen.
  const bool newScene = engine_.sceneLoadCount() != shownSceneLoads_;
  if (newScene || !shownFirst_) {
    gl_->Run([this] { window_->Swap(); });
  } else {
    gl_->Post([this] { window_->Swap(); });
  }
  if (newScene) {
    shownSceneLoads_ = engine_.sceneLoadCount();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - options_.processStart).count();
    timing_.sceneFirstFrameMs.emplace_back(engine_.sceneIndex(), ms);
    log::Debug("Window: scene '" + engine_.sceneName() + "' first shown " + std::to_string(static_cast<int>(ms)) +
               " ms after start");
  }
  if (!shownFirst_) {
    shownFirst_ = true;
    timing_.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - options_.processStart).count();
    log::Debug("Window: first frame shown " + std::to_string(static_cast<int>(timing_.firstFrameMs)) +
               " ms after start");
  }
}

void DesktopApp::DrawNow() { Draw(nullptr, nullptr); }

bool DesktopApp::Screenshot(const std::filesystem::path& path) {
  bool ok = false;
  Draw(&path, &ok);
  return ok;
}

void DesktopApp::OnEngineFrame() {
  Draw(nullptr, nullptr);
  ProcessEvents();
  // Frames stepped by someone else (a scenario) are timed end to end: the game's frame and the
  // drawing since the end of the previous one. Run() times its own frames.
  if (!inRun_) {
    const auto now = Clock::now();
    if (lastEngineFrameEnd_ != Clock::time_point{}) {
      timing_.workMs.push_back(std::chrono::duration<double, std::milli>(now - lastEngineFrameEnd_).count());
    }
    lastEngineFrameEnd_ = now;
    ++frames_;
  }
}

void DesktopApp::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  engine_.SetApplicationPaused(paused);
  if (AudioSystem* a = engine_.findSystem<AudioSystem>()) a->SetDevicePaused(paused);
  if (paused) {
    // Nothing stays held while the player is away.
    TouchControls& controls = engine_.system<TouchControls>();
    input_->ReleaseAll(controls);
    pointers_->CancelAll(EventSystem::Of(engine_));
    controls.ReleaseAll();
  }
  log::Debug(paused ? "Window: application paused" : "Window: application resumed");
}

void DesktopApp::UpdateMouseLook() {
  const bool want = engine_.system<TouchControls>().lookEnabled && !paused_ && !lookReleased_ && !consoleOpen();
  if (want != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
  input_->SetMouseLook(want);
}

void DesktopApp::ProcessEvents() {
  TouchControls& controls = engine_.system<TouchControls>();
  // Marks from the frame just drawn end here, before the next frame's input arrives.
  controls.Frame();
  EventSystem& events = EventSystem::Of(engine_);
  const glm::vec2 win(window_->size());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        continue;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != window_->id()) continue;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: SetPaused(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(minimised_); break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            SetPaused(false);
            break;
          case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
          default: break;
        }
        continue;
      default: break;
    }
    if (console_) {
      const ConsoleOverlay::Take take = console_->Offer(e);
      if (take == ConsoleOverlay::Take::Opened) ReleaseForConsole();
      if (take != ConsoleOverlay::Take::Passed) continue;
    }
    switch (e.type) {
      case SDL_KEYDOWN:
        if (!e.key.repeat) {
          const SDL_Keycode k = e.key.keysym.sym;
          if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            gl_->Wait();  // not while the last frame is being shown
            window_->ToggleFullscreen();
            continue;
          }
          if (k == SDLK_F3) {
            showStats_ = !showStats_;
            continue;
          }
          if (k == SDLK_ESCAPE) lookReleased_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (lookReleased_ && !events.Raycast({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})) {
          lookReleased_ = false;
        }
        break;
      default: break;
    }
    if (input_->HandleEvent(e, controls)) continue;
    pointers_->HandleEvent(e, events, controls, win, input_->map().touchLookDegreesPerPixel);
  }
  UpdateMouseLook();
}

void DesktopApp::Run(const std::function<void(double)>& tick, const std::function<bool()>& ended) {
  inRun_ = true;
  ProcessEvents();
  auto last = Clock::now();
  bool first = true;
  while (!closeRequested_ && !(ended && ended())) {
    if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) break;
    if (paused_) {
      // In the background: no game time passes; wake for events and keep the picture current.
      gl_->Wait();
      SDL_WaitEventTimeout(nullptr, 100);
      ProcessEvents();
      if (!minimised_) DrawNow();
      last = Clock::now();
      if (options_.maxFrames > 0) ++frames_;
      continue;
    }
    // A console line runs here, between frames (one that runs frames draws them as it goes).
    if (console_ && console_->RunPending()) last = Clock::now();
    const auto start = Clock::now();
    double dt = first ? 1.0 / 60.0 : std::chrono::duration<double>(start - last).count();
    first = false;
    dt = options_.fixedFrameSeconds > 0.0 ? options_.fixedFrameSeconds : std::clamp(dt, 0.0, options_.maxFrameSeconds);
    last = start;
    lastDelta_ = dt;
    input_->Update(static_cast<float>(dt), engine_.system<TouchControls>());
    tick(dt);
    timing_.workMs.push_back(MsSince(start));
    ++frames_;
    if (options_.fpsLimit > 0) {
      const double target = 1.0 / options_.fpsLimit;
      const double spent = std::chrono::duration<double>(Clock::now() - start).count();
      if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
    }
  }
  inRun_ = false;
}

}  // namespace eng

#pragma once
// The game in a window: the SDL2 window and GL context, the world renderer, the UI drawn with
// Dear ImGui, keyboard/mouse/controller/touch input and the sound device, around an engine that the
// caller owns. Drawing happens in the engine's frame (after LateUpdate); whoever ticks the engine
// (this loop, or a scenario runner) gets a drawn frame per tick. The OpenGL work runs on a thread of
// its own (GlThread), which has the engine to itself while it draws; the frame is then shown while
// the game goes on to the next one.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/desktop/UiPainter.h"
#include "platform/desktop/Window.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"

namespace eng {

class ConsoleOverlay;
class Engine;
class DesktopInput;
class GlThread;
class ImGuiLayer;
class PointerRouter;

struct DesktopOptions {
  WindowOptions window;
  bool offline = false;           // the game's offline option, passed on by the app
  std::int64_t maxFrames = 0;     // quit after this many frames; 0 runs until closed
  int fpsLimit = 60;              // 0: as fast as it goes (vsync may still hold it)
  double maxFrameSeconds = 0.1;   // a stall (a breakpoint, a drag of the window) counts as this long
  // Above 0: every frame advances the game by exactly this long, however long it took, so that two
  // runs of the same frames draw the same pictures (tests comparing screenshots on a busy machine).
  double fixedFrameSeconds = 0.0;
  bool audio = true;
  bool uiLayerCache = true;       // off: the UI is drawn straight onto the window every frame
  bool glThread = true;           // off: OpenGL on the game's thread, each frame shown before the next
  // Set: this run draws at that quality or resolution scale whatever the game's setting says (for measuring).
  std::optional<GraphicsQuality> quality;
  std::optional<float> resolutionScale;
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

struct FrameTiming {
  std::vector<double> workMs;  // tick + draw of each frame, without the wait for the next one
  double firstFrameMs = -1.0;  // process start to the first shown frame
  // For every scene shown: its index and the time from process start to its first shown frame.
  std::vector<std::pair<int, double>> sceneFirstFrameMs;
  std::int64_t uiLayerRedraws = 0;  // frames whose UI differed from the frame before
  double Median() const;
  double Percentile(double p) const;
};

class DesktopApp {
 public:
  // Null (logged) when no window can be opened: no display, no OpenGL 3.3.
  static std::unique_ptr<DesktopApp> Create(Engine& engine, const DesktopOptions& options);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Ticks the engine on the wall clock until the window closes, the game ends or maxFrames have run.
  // `tick` advances the game by a real delta (GameHost::Tick); `ended` says when the game is over.
  void Run(const std::function<void(double)>& tick, const std::function<bool()>& ended);
  // Draws the current state without ticking, and shows it.
  void DrawNow();
  // Draws the current state and writes it as a PNG; false (logged) on failure.
  bool Screenshot(const std::filesystem::path& path);
  // Reads window events (the engine frame does it by itself; a paused loop calls this).
  void ProcessEvents();

  bool closeRequested() const { return closeRequested_; }
  bool paused() const { return paused_; }
  bool offline() const { return options_.offline; }
  std::int64_t framesRun() const { return frames_; }
  const RenderStats& renderStats() const;
  // The UI of the last drawn frame: elements painted, and the draw calls and triangles it took.
  const UiPaintStats& uiStats() const { return uiStats_; }
  const FrameTiming& timing() const { return timing_; }
  Window& window() { return *window_; }
  DesktopInput& input() { return *input_; }
  // The developer console (backquote opens it); none by default. Its lines run between frames of Run().
  void SetConsole(std::unique_ptr<ConsoleOverlay> console);
  ConsoleOverlay* console() { return console_.get(); }

 private:
  struct FrameHook;
  DesktopApp(Engine& engine, const DesktopOptions& options);
  void OnEngineFrame();
  void Draw(const std::filesystem::path* capture, bool* captured);
  void SetPaused(bool paused);
  void UpdateMouseLook();
  // The console takes the window's input while it is open; when it opens, everything held lets go.
  void ReleaseForConsole();
  bool consoleOpen() const;

  Engine& engine_;
  DesktopOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlThread> gl_;  // after the window: gone before it
  std::thread clipMaker_;          // makes the game's sounds at start-up
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<ImGuiLayer> ui_;
  std::unique_ptr<DesktopInput> input_;
  std::unique_ptr<PointerRouter> pointers_;
  std::unique_ptr<FrameHook> hook_;
  std::unique_ptr<ConsoleOverlay> console_;
  FrameTiming timing_;
  RenderStats noStats_;
  UiPaintStats uiStats_;
  std::int64_t frames_ = 0;
  double lastDelta_ = 1.0 / 60.0;
  bool inRun_ = false;
  std::chrono::steady_clock::time_point lastEngineFrameEnd_{};
  bool closeRequested_ = false;
  bool paused_ = false;
  bool minimised_ = false;
  bool showStats_ = false;
  bool lookReleased_ = false;  // Esc lets the mouse go until the next click on the game
  bool shownFirst_ = false;
  std::uint64_t shownSceneLoads_ = 0;  // the engine's scene-load count at the last shown frame
};

}  // namespace eng

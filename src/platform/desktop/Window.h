#pragma once
// The SDL2 window with its OpenGL 3.3 core context. Resizable and high-DPI aware: `size()` is in
// window units (what mouse and touch positions use), `drawableSize()` in framebuffer pixels.
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace eng {

struct WindowOptions {
  std::string title = "Trailmoor";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // 0 turns multisampling off; -1 picks 4 on a GPU and 0 on a software rasteriser (or when
  // LIBGL_ALWAYS_SOFTWARE asks for one), where it costs more than it shows. Dropped when the driver
  // refuses it.
  int msaaSamples = -1;
};

class Window {
 public:
  // Null (and an error logged) when there is no display or no OpenGL 3.3 core.
  static std::unique_ptr<Window> Create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  glm::ivec2 size() const;
  glm::ivec2 drawableSize() const;
  bool fullscreen() const;
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  void Swap();
  // Makes the context current on the calling thread, or current on none; false (SDL's error logged)
  // when that fails.
  bool MakeContextCurrent();
  bool ReleaseContext();
  std::uint32_t id() const;
  int msaaSamples() const { return samples_; }
  // The OpenGL is a software rasteriser (Mesa's llvmpipe, softpipe and the like).
  bool softwareRenderer() const { return software_; }

 private:
  Window() = default;
  // Opens the window (hidden) with its context, closing any open one first; false when SDL refuses.
  bool Open(const WindowOptions& options, int samples);
  void Close();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int samples_ = 0;
  bool software_ = false;
};

}  // namespace eng

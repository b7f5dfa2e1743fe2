#include "platform/desktop/Window.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include "platform/log/Log.h"

namespace eng {

namespace {

bool InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touches arrive as touches; the window does not want them twice as mouse clicks.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::Error(std::string("Window: no display to open a window on (") + SDL_GetError() + ")");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::Error(std::string("Window: game controllers are not available (") + SDL_GetError() + ")");
  }
  return true;
}

// Mesa's CPU rasterisers (and the software fallbacks of other drivers) name themselves so.
bool IsSoftwareRenderer() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  const std::string r = name;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "lavapipe"}) {
    if (r.find(soft) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool Window::Open(const WindowOptions& o, int samples) {
  Close();
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  // Hidden until the one to keep is known, so a window opened again does not flash on the desktop.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) return false;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Close();
    return false;
  }
  samples_ = samples;
  return true;
}

void Window::Close() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  samples_ = 0;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o) {
  if (!InitVideo()) return nullptr;
  std::unique_ptr<Window> w(new Window());
  bool open = false;
  if (o.msaaSamples >= 0) {
    open = w->Open(o, o.msaaSamples) || (o.msaaSamples > 0 && w->Open(o, 0));
  } else {
    // Multisampling by default only on a GPU: a software rasteriser would pay about half its frame
    // rate for it. The window opens without it (a multisampled window costs a software rasteriser
    // some 0.4 s more to open) and again with 4x once the renderer is known to be a GPU.
    const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    const bool softAsked = soft && *soft && std::string(soft) != "0";
    open = w->Open(o, 0);
    if (open && !softAsked && !IsSoftwareRenderer() && !w->Open(o, 4)) open = w->Open(o, 0);
  }
  if (!open) {
    log::Error(std::string("Window: cannot open an OpenGL 3.3 core window (") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_ShowWindow(w->window_);
  SDL_GL_MakeCurrent(w->window_, w->context_);
  const int version = epoxy_gl_version();
  if (version < 33) {
    log::Error("Window: OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
               " found; the game needs 3.3 core");
    return nullptr;
  }
  if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  if (w->samples_ > 0) glEnable(GL_MULTISAMPLE);
  w->software_ = IsSoftwareRenderer();
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  log::Debug(std::string("Window: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             (renderer ? renderer : "?") + ", " + std::to_string(w->samples_) + "x multisampling");
  return w;
}

Window::~Window() { Close(); }

glm::ivec2 Window::size() const {
  int x = 0, y = 0;
  SDL_GetWindowSize(window_, &x, &y);
  return {x, y};
}

glm::ivec2 Window::drawableSize() const {
  int x = 0, y = 0;
  SDL_GL_GetDrawableSize(window_, &x, &y);
  return {x, y};
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Error(std::string("Window: cannot switch fullscreen (") + SDL_GetError() + ")");
  }
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

bool Window::MakeContextCurrent() {
  if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
  log::Error(std::string("Window: cannot make the OpenGL context current (") + SDL_GetError() + ")");
  return false;
}

bool Window::ReleaseContext() {
  if (SDL_GL_MakeCurrent(window_, nullptr) == 0) return true;
  log::Error(std::string("Window: cannot release the OpenGL context (") + SDL_GetError() + ")");
  return false;
}

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace eng

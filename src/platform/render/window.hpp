#pragma once
// The game window and its GL context. Without one (headless runs, tests, servers) every renderer entry
// point still works and draws nothing. One window at a time.
//
// The window listens to the event pump: closing it quits the App, F11 and Alt+Enter toggle fullscreen,
// resizes and focus changes are tracked. SDL and GL stay inside the .cpp files.
#include <cstdint>
#include <memory>
#include <string>

namespace wobble {

class GlBackend;

struct WindowOptions {
  std::string title = "Wobble Party";
  int width = 1280;  // in window points; high-DPI screens give more pixels
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // An OpenGL ES 3.0 context only, as a phone has (`--gles`). The environment's WOBBLE_GL=gles asks for it
  // too, so that a whole test run draws on ES; a build against the ES 3 headers has nothing else.
  bool gles = false;
};

class Window {
 public:
  // A resizable, high-DPI aware window with an OpenGL 3.3 core context, or OpenGL ES 3.0 when core cannot
  // be had or ES is asked for. Null, with one log line, when there is no display or no GL; also null while
  // another is open.
  static std::unique_ptr<Window> Create(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window, or null (headless).
  static Window* Current();

  int width() const { return width_; }  // points
  int height() const { return height_; }
  int drawableWidth() const { return drawableWidth_; }  // pixels
  int drawableHeight() const { return drawableHeight_; }
  float pixelScale() const;  // drawable pixels per point

  bool isFullscreen() const { return fullscreen_; }
  // Leaving fullscreen gives back the window's size from just before it went fullscreen.
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool hasFocus() const { return focus_; }

  bool isGles() const { return gles_; }
  const std::string& glVersion() const { return glVersion_; }
  const std::string& glRenderer() const { return glRenderer_; }
  // The first lines of every shader for this context: "#version 330 core" or "#version 300 es" with
  // default precisions.
  const char* shaderHeader() const;

  // SDL_Window*, for the layers that need SDL directly (text input, mouse capture).
  void* sdlWindow() const { return window_; }
  GlBackend& backend() const { return *backend_; }

  // The presenter's: shows the drawn frame.
  void Swap();
  // Re-reads the window and drawable sizes (done on every resize event).
  void RefreshSize();

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  std::unique_ptr<GlBackend> backend_;
  int listener_ = 0;
  int width_ = 0, height_ = 0, drawableWidth_ = 0, drawableHeight_ = 0;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // points, kept while fullscreen
  bool fullscreen_ = false;
  bool focus_ = true;
  bool gles_ = false;
  std::string glVersion_, glRenderer_;
};

namespace Screen {
// Pixels of the drawn image: the window's drawable size, or the headless size when there is no window.
int width();
int height();
// The size headless runs pretend to draw at (1280 x 720 unless set); tests use it to try layouts.
void SetHeadlessSize(int width, int height);
}  // namespace Screen

}  // namespace wobble

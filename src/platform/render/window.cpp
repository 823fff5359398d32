/*
 * Opens the one SDL window with its GL context and backend, keeps its size and focus current from
 * events, and closes it all in reverse. Create tries the contexts in turn and publishes the window
 * in gCurrent only after the backend has started, so Window::Current() does not return a
 * half-built one. Screen answers from that window, or from the headless size when there is none.
 */
#include "platform/render/window.hpp"

#include "platform/render/gl_api.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/input/event_pump.hpp"
#include "platform/render/gl_backend.hpp"
#include "platform/render/render_frame.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

// Does not own the window: the caller holds the unique_ptr, and the destructor sets this back to
// null.
Window* gCurrent = nullptr;
// Goes up before use, so the first context is 1 and the 0 of a render target that was never drawn
// matches none.
uint64_t gContextCount = 0;
int gHeadlessWidth = 1280, gHeadlessHeight = 720;

SDL_Window* Sdl(void* w) {
  return static_cast<SDL_Window*>(w);
}

// A GLES-only build ignores the options; elsewhere either the option or WOBBLE_GL set to exactly
// "gles" is enough.
bool GlesAsked(const WindowOptions& options) {
#if defined(WOBBLE_GLES3_ONLY)
  (void)options;
  return true;
#else
  const char* env = std::getenv("WOBBLE_GL");
  return options.gles || (env && std::string_view(env) == "gles");
#endif
}

struct Attempt {
  const char* name;
  int profile;
  int major, minor;
};

}  // namespace

// Returns null on failure, after one log line. Desktop GL is tried first and GLES is the fallback;
// when GLES is asked for, it is the only attempt.
std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  if (gCurrent) {
    Logger::Info("window: one is open already");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Logger::Info(std::string("window: no video: ") + SDL_GetError());
    return nullptr;
  }
  // Phones show the game in landscape only, either way up (read by SDL's iOS and Android layers).
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  std::unique_ptr<Window> w(new Window());
  const Attempt attempts[] = {{"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
                              {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  const bool glesOnly = GlesAsked(options);
  std::string failures;
  for (const Attempt& a : attempts) {
    if (glesOnly && a.profile != SDL_GL_CONTEXT_PROFILE_ES) continue;
    // Attributes persist between attempts: without the reset, the forward-compatible flag set for
    // the core profile would carry over into the GLES attempt.
    SDL_GL_ResetAttributes();
    // 8 bits a channel, asked for explicitly: some drivers default to 10/10/10/2, which cannot take a
    // blit from our 8-bit targets under GLES.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in our own targets
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    if (a.profile == SDL_GL_CONTEXT_PROFILE_CORE)
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    // With high DPI allowed, the drawable can have more pixels than the window's own size, which
    // is why RefreshSize reads both.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
      failures += std::string(failures.empty() ? "" : "; ") + a.name + ": " + SDL_GetError();
      continue;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      // Both errors are kept for the log, as in "OpenGL 3.3 core: ...; OpenGL ES 3.0: ...".
      failures += std::string(failures.empty() ? "" : "; ") + a.name + ": " + SDL_GetError();
      // The next attempt makes a new window, since the pixel format and profile are fixed when a
      // window is created.
      SDL_DestroyWindow(window);
      continue;
    }
    w->window_ = window;
    w->context_ = context;
    w->gles_ = a.profile == SDL_GL_CONTEXT_PROFILE_ES;
    break;
  }
  if (!w->window_) {
    Logger::Info("window: no GL context (" + failures + ")");
    // The destructor quits video only when window_ is set, so this path has to balance
    // SDL_InitSubSystem itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(Sdl(w->window_), w->context_);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // glGetString needs the context current and may return null, which a std::string cannot be built
  // from.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->glVersion_ = version ? version : "?";
  w->glRenderer_ = renderer ? renderer : "?";
  w->fullscreen_ = options.fullscreen;
  w->windowedWidth_ = options.width;
  w->windowedHeight_ = options.height;
  w->RefreshSize();

  w->backend_ = std::make_unique<GlBackend>(w->gles_, ++gContextCount);
  if (!w->backend_->ok()) {
    Logger::Info("window: the renderer could not start on " + w->glVersion_);
    return nullptr;  // the destructor closes what was opened
  }
  // The listener keeps a plain pointer. Moving the unique_ptr leaves the Window where it is, and
  // the destructor unsubscribes before the object goes.
  Window* self = w.get();
  w->listener_ = EventPump::Subscribe(
      [self](const SDL_Event& e) {
        switch (e.type) {
          case SDL_QUIT:
            if (App* app = App::Current()) app->Quit();
            break;
          case SDL_WINDOWEVENT:
            // Window events carry the id of their window; those for another one must not change
            // this one's size or focus.
            if (e.window.windowID != SDL_GetWindowID(Sdl(self->window_))) break;
            switch (e.window.event) {
              case SDL_WINDOWEVENT_SIZE_CHANGED:
              case SDL_WINDOWEVENT_RESIZED:
                self->RefreshSize();
                break;
              case SDL_WINDOWEVENT_FOCUS_GAINED:
                self->focus_ = true;
                break;
              case SDL_WINDOWEVENT_FOCUS_LOST:
                self->focus_ = false;
                break;
              case SDL_WINDOWEVENT_CLOSE:
                if (App* app = App::Current()) app->Quit();
                break;
              default:
                break;
            }
            break;
          case SDL_KEYDOWN:
            // Repeats are ignored, or holding F11 or Alt+Enter would flip the mode again and
            // again.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                  (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)))
              self->ToggleFullscreen();
            break;
          default:
            break;
        }
      },
      10);
  gCurrent = self;
  RenderRegistry::EnsureSystems();
  Logger::Info("window: " + std::to_string(w->drawableWidth_) + " x " + std::to_string(w->drawableHeight_) +
               ", " + w->glVersion_ + " on " + w->glRenderer_);
  return w;
}

// The order matters: events stop first, then the context is made current so that the backend frees
// its GL objects in the right one, and only then do the context and the window go. Members may
// still be unset when Create gave up early, hence the checks.
Window::~Window() {
  if (listener_) EventPump::Unsubscribe(listener_);
  if (gCurrent == this) gCurrent = nullptr;
  if (window_ && context_) SDL_GL_MakeCurrent(Sdl(window_), context_);
  backend_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(Sdl(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

Window* Window::Current() {
  return gCurrent;
}

// Drawable pixels per window unit: 2560 over 1280 gives 2. A width of 0 gives 1 instead of a
// division by zero.
float Window::pixelScale() const {
  return width_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(width_) : 1.0f;
}

void Window::SetFullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_) return;
  // The size to come back to is the one of this moment, after any resize.
  if (fullscreen) SDL_GetWindowSize(Sdl(window_), &windowedWidth_, &windowedHeight_);
  // On failure fullscreen_ keeps its old value, so a later call with the same argument tries
  // again.
  if (SDL_SetWindowFullscreen(Sdl(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Logger::Info(std::string("window: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
  // Without a window manager to restore it, the window would keep the screen's size.
  if (!fullscreen && windowedWidth_ > 0 && windowedHeight_ > 0)
    SDL_SetWindowSize(Sdl(window_), windowedWidth_, windowedHeight_);
  // Read the sizes at once, so that callers need not wait for the resize event.
  RefreshSize();
}

const char* Window::shaderHeader() const {
  return backend_->shaderHeader();
}

void Window::Swap() {
  SDL_GL_SwapWindow(Sdl(window_));
}

// width_ and height_ are in window units, the drawable pair in pixels; Screen reports the pixels.
void Window::RefreshSize() {
  SDL_GetWindowSize(Sdl(window_), &width_, &height_);
  SDL_GL_GetDrawableSize(Sdl(window_), &drawableWidth_, &drawableHeight_);
}

namespace Screen {
int width() {
  return gCurrent ? gCurrent->drawableWidth() : gHeadlessWidth;
}
int height() {
  return gCurrent ? gCurrent->drawableHeight() : gHeadlessHeight;
}
// Zero or negative sizes become 1, so the headless size can be divided by. It has no effect on
// Screen while a window is open.
void SetHeadlessSize(int width, int height) {
  gHeadlessWidth = width > 0 ? width : 1;
  gHeadlessHeight = height > 0 ? height : 1;
}
}  // namespace Screen

}  // namespace wobble

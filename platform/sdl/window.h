// The game's window: SDL2 with an OpenGL ES 3.0 context, portrait, letterboxed to 9:16.
//
// The 1080 × 1920 reference screen maps into the largest 9:16 viewport centred in the window;
// the rest is black bars. Events become Input events in reference pixels (origin bottom left).
// With no display (no DISPLAY or WAYLAND_DISPLAY), SDL falls back to drawing offscreen; a window
// that asks for a display (the game's own) refuses that instead of running unseen.
#pragma once

#include <glm/glm.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

struct SDL_Window;

namespace salvo {

class Input;

class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A viewport rectangle in pixels, y measured from the bottom (as glViewport takes it).
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest 9:16 rectangle centred in a surface of the given size. Its sides are whole
// multiples of 9 and 16, so the reference screen keeps its exact shape.
Viewport LetterboxViewport(int surfaceWidth, int surfaceHeight);
// A window point (pixels, y down, origin top left) to reference-screen pixels (y up, origin
// bottom left). Points in the bars land outside [0, 1080] × [0, 1920].
glm::vec2 WindowToReference(glm::vec2 windowPoint, int windowWidth, int windowHeight);

struct WindowOptions {
    std::string title = "Salvo";
    int width = 540;
    int height = 960;
    bool vsync = true;
    bool resizable = true;
    // Draw at the display's full pixel density where the system scales windows. Off, the window's
    // size is its drawable's: a browser page that sizes its canvas itself (capping the density)
    // turns it off.
    bool highDpi = true;
    // Multisampling of the frame (smooth edges); 0 is off. Falls back to off where unsupported.
    // kChooseSamples: 4, or off on a software renderer (see IsSoftwareRenderer).
    int samples = 4;
    // Refuse to draw where nobody can see it: with no display, fail instead of going offscreen,
    // unless SDL_VIDEODRIVER names a driver on purpose.
    bool requireDisplay = false;
};

// Why no window could be seen here ("" when a display is there, or SDL_VIDEODRIVER chooses the
// video driver on purpose). Looks at the environment only, so it is cheap and prints nothing.
std::string MissingDisplay();

// Starts SDL's video for the rest of the process, once; a Window starts it too. Call it before
// any other thread starts: on X11 with no session bus, libdbus forks a helper while SDL's video
// starts, and a child forked while another thread holds a lock (the allocator's, say) waits on
// that lock for ever and never runs the helper, so the window never opens. Throws WindowError.
void StartVideo();

constexpr int kChooseSamples = -1;
constexpr int kChosenSamples = 4;

// Whether a GL_RENDERER string names a renderer that rasterises on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader, ...), where every sample of multisampling costs frame time.
bool IsSoftwareRenderer(std::string_view glRenderer);

class Window {
  public:
    // Opens the window and makes its GL context current; throws WindowError saying what failed.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Moves queued SDL events into the input queue. False once the window was asked to close.
    bool PumpEvents(Input& input);
    // Shows the frame just drawn. With vsync asked for but not honoured by the driver (offscreen,
    // Xvfb), it paces frames to the display's rate itself instead of spinning.
    void Present();
    // Writes the 9:16 viewport of the frame drawn so far as a PNG: call it after drawing and
    // before Present. False when it cannot, with the reason in `why` if given.
    bool Screenshot(const std::string& pngPath, std::string* why = nullptr) const;

    // The drawable's size in pixels and the letterboxed viewport within it.
    glm::ivec2 DrawableSize() const;
    Viewport GameViewport() const;
    // The debug overlay (frame time, draw calls, entities), toggled by F1.
    bool OverlayVisible() const { return _overlay; }
    void SetOverlayVisible(bool visible) { _overlay = visible; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;
    // The GL renderer's name (GL_RENDERER) and the multisampling the frame has.
    std::string RendererName() const;
    int Samples() const { return _samples; }
    SDL_Window* Handle() const { return _window; }

  private:
    // Makes the window and its context with `wanted` samples, or none where the driver refuses.
    void Open(const WindowOptions& options, unsigned flags, int wanted);

    SDL_Window* _window = nullptr;
    int _samples = 0;
    void* _context = nullptr;
    bool _overlay = false;
    bool _vsync = true;
    bool _pacing = false;  // vsync asked for, but swaps do not wait: pace by the clock
    int _presents = 0;
    double _period = 1.0 / 60.0;
    double _firstPresent = 0.0, _nextPresent = 0.0;
};

}  // namespace salvo

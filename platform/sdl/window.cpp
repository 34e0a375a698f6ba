#include "platform/sdl/window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <EGL/egl.h>
#endif

#include "platform/input.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/page.h"
#endif

// Private to this file, so no other library's copy of the writer can clash with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

// Under the leak checker of sanitizer builds, two system libraries' own leaks are let through:
// libdbus, which SDL's X11 video uses, keeps a buffer it never frees (seen with SDL alone), and
// Mesa's software driver drops a multisample buffer per window on SDL's offscreen path. Not ours
// to fix; everything else is still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}
// The checker's guess at dynamic TLS blocks misreads the malloc'd block of Mesa's LLVM now and
// then and crashes at exit (app/main.cpp says how); the heap scan covers such blocks.
extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace salvo {

Viewport LetterboxViewport(int surfaceWidth, int surfaceHeight) {
    int unit = std::max(0, std::min(surfaceWidth / 9, surfaceHeight / 16));
    Viewport v;
    v.width = unit * 9;
    v.height = unit * 16;
    v.x = (surfaceWidth - v.width) / 2;
    v.y = (surfaceHeight - v.height) / 2;
    return v;
}

glm::vec2 WindowToReference(glm::vec2 windowPoint, int windowWidth, int windowHeight) {
    Viewport v = LetterboxViewport(windowWidth, windowHeight);
    if (v.width <= 0 || v.height <= 0) return glm::vec2(0.0f);
    float upY = static_cast<float>(windowHeight) - windowPoint.y;
    return {(windowPoint.x - static_cast<float>(v.x)) * kScreenWidth / static_cast<float>(v.width),
            (upY - static_cast<float>(v.y)) * kScreenHeight / static_cast<float>(v.height)};
}

namespace {

[[noreturn]] void Fail(const char* what) {
    throw WindowError(std::string(what) + ": " + SDL_GetError());
}

bool ChosenDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

}  // namespace

// SDL's video and the GL library stay loaded from the first window to the end of the process:
// reopening a window (tests, benchmarks) then reuses the driver, and the driver's own state stays
// reachable instead of being dropped at each unload.
void StartVideo() {
    static const bool started = [] {
        // EGL through SDL gives the same GLES path on desktops as on phones.
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        // The back key arrives as SDLK_AC_BACK instead of closing the app.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // The mouse is the finger: no synthetic touches from it (touch-made mouse events are skipped
        // in PumpEvents, so nothing counts twice).
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // Given an X display and no other, SDL is held to it: an X server that cannot be reached
        // is then one clear error, rather than a probe of other systems (which print their own
        // complaints) ending on the offscreen driver.
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool x11Only = !ChosenDriver() && display && *display && !(wayland && *wayland);
        if (x11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (x11Only)
                throw WindowError(std::string("no display to show the window on (DISPLAY ") + display +
                                  " cannot be opened)");
            Fail("cannot start SDL video");
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            std::string message = std::string("cannot load OpenGL ES: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw WindowError(message);
        }
        return true;
    }();
    (void)started;
}

std::string MissingDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (ChosenDriver()) return "";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return "";
    return "no display to show the window on (DISPLAY is not set)";
#else
    return "";
#endif
}

namespace {

// Whether the GL driver says, before any window is open, that it draws on the CPU: Mesa names its
// CPU rasterisers' driver "swrast" (EGL_MESA_query_driver). Asked of a display of its own, which
// costs a few milliseconds where a window opened with multisampling and then again without would
// cost tens; false where the driver cannot say, and the renderer's name decides after opening.
bool DriverDrawsOnCpu() {
#if defined(__EMSCRIPTEN__)
    // The page's canvas has one context, with the multisampling of its first: the GPU is asked
    // by name before it is made.
    return IsSoftwareRenderer(web::GpuName());
#elif defined(__linux__) && !defined(__ANDROID__)
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return false;
    bool cpu = false;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    using DriverName = const char* (*)(EGLDisplay);
    if (extensions && std::strstr(extensions, "EGL_MESA_query_driver"))
        if (auto name = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName")))
            if (const char* driver = name(display)) cpu = std::string_view(driver) == "swrast";
    eglTerminate(display);
    return cpu;
#else
    return false;
#endif
}

}  // namespace

Window::Window(const WindowOptions& options) {
    if (options.width <= 0 || options.height <= 0)
        throw WindowError("window size " + std::to_string(options.width) + "x" +
                          std::to_string(options.height) + " is not positive");
    if (options.requireDisplay)
        if (std::string missing = MissingDisplay(); !missing.empty()) throw WindowError(missing);
    StartVideo();
    if (options.requireDisplay && !ChosenDriver()) {
        // SDL falls back to its offscreen driver when the display it was given cannot be opened.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            const char* display = std::getenv("DISPLAY");
            throw WindowError(std::string("no display to show the window on (") +
                              (display && *display ? std::string("DISPLAY ") + display + " cannot be opened"
                                                   : std::string("SDL found none")) +
                              ")");
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // Hidden until the multisampling is settled, so a window made again does not flash.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const bool choose = options.samples < 0;
    // Rasterised on the CPU, every sample costs: smooth edges would halve the frame rate.
    Open(options, flags, choose ? (DriverDrawsOnCpu() ? 0 : kChosenSamples) : options.samples);
    if (choose && _samples > 0 && IsSoftwareRenderer(RendererName())) {
        // A CPU renderer the driver did not own to beforehand.
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        _context = nullptr;
        _window = nullptr;
        Open(options, flags, 0);
    }
    SDL_ShowWindow(_window);
    SDL_GL_MakeCurrent(_window, _context);
    _vsync = options.vsync;
    SDL_GL_SetSwapInterval(_vsync ? 1 : 0);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate >= 30)
        _period = 1.0 / mode.refresh_rate;
}

void Window::Open(const WindowOptions& options, unsigned flags, int wanted) {
    // With multisampling first, then without it if the driver refuses.
    for (int samples : {std::max(0, wanted), 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (_window) _context = SDL_GL_CreateContext(_window);
        _samples = samples;
        if (_context || samples == 0) break;
        if (_window) SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (!_window) {
        std::string message = std::string("cannot open a ") + std::to_string(options.width) + "x" +
                              std::to_string(options.height) + " window: " + SDL_GetError();
        throw WindowError(message);
    }
    if (!_context) {
        std::string message = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(_window);
        _window = nullptr;
        throw WindowError(message);
    }
    SDL_GL_MakeCurrent(_window, _context);
}

std::string Window::RendererName() const {
#if defined(__EMSCRIPTEN__)
    // WebGL's own name for the renderer is its vendor's mask.
    if (std::string gpu = web::GpuName(); !gpu.empty()) return gpu;
#endif
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software Rasterizer"})
        if (glRenderer.find(cpu) != std::string_view::npos) return true;
    return false;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
}

bool Window::PumpEvents(Input& input) {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    auto toReference = [&](float x, float y) { return WindowToReference({x, y}, w, h); };
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GetWindowSize(_window, &w, &h);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.PointerDown(
                    toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.PointerUp(toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.PointerMove(
                    toReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window.
                glm::vec2 p =
                    toReference(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
                int finger = static_cast<int>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN)
                    input.TouchDown(finger, p);
                else if (e.type == SDL_FINGERMOTION)
                    input.TouchMove(finger, p);
                else
                    input.TouchUp(finger, p);
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.Back();
                if (e.key.keysym.sym == SDLK_F1) _overlay = !_overlay;
                break;
            default:
                break;
        }
    }
    return open;
}

namespace {
double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

void Window::Present() {
    SDL_GL_SwapWindow(_window);
    if (!_vsync) return;
    double now = Seconds();
    if (!_pacing) {
        // Some drivers accept a swap interval and never wait: after a second's worth of frames
        // clearly faster than the display can show them, pace by the clock instead.
        constexpr int kProbe = 30;
        if (_presents == 0) _firstPresent = now;
        if (++_presents == kProbe + 1 && (now - _firstPresent) / kProbe < 0.8 * _period) {
            _pacing = true;
            _nextPresent = now;
        }
        return;
    }
    _nextPresent += _period;
    if (now < _nextPresent) {
        SDL_Delay(static_cast<Uint32>((_nextPresent - now) * 1000.0));
    } else if (now > _nextPresent + _period) {
        _nextPresent = now;  // fell behind (a slow frame): start again from here
    }
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

Viewport Window::GameViewport() const {
    glm::ivec2 size = DrawableSize();
    return LetterboxViewport(size.x, size.y);
}

std::string Window::VideoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool Window::Screenshot(const std::string& pngPath, std::string* why) const {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    Viewport v = GameViewport();
    if (v.width <= 0 || v.height <= 0) return fail("the window has no visible area");
    size_t w = static_cast<size_t>(v.width), h = static_cast<size_t>(v.height);
    std::vector<unsigned char> rgba(w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(v.x, v.y, v.width, v.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%x", error);
        return fail(std::string("reading the frame failed (GL error ") + code + ")");
    }
    // GL rows run bottom to top; PNG rows top to bottom. Alpha is dropped: the frame is opaque.
    std::vector<unsigned char> rgb(w * h * 3);
    for (size_t row = 0; row < h; ++row) {
        const unsigned char* src = &rgba[(h - 1 - row) * w * 4];
        unsigned char* dst = &rgb[row * w * 3];
        for (size_t x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    if (!stbi_write_png(pngPath.c_str(), v.width, v.height, 3, rgb.data(), v.width * 3))
        return fail("cannot be written");
    return true;
}

}  // namespace salvo

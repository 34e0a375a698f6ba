#include "app/window_run.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "app/input_script.h"
#include "app/output_paths.h"
#include "app/session.h"
#include "core/sound_clips.h"
#include "platform/gl/renderer.h"
#include "platform/input.h"
#include "platform/openal/openal_audio.h"
#include "platform/sdl/window.h"
#include "platform/simulated_ads.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace salvo {

namespace {

// The sound device, or silence with the reason in `problem` (said once the session stands, so a
// bad argument is the only line when there is one).
std::unique_ptr<AudioBackend> OpenSound(std::string& problem) {
    try {
        return std::make_unique<OpenALAudio>();
    } catch (const std::exception& e) {
        problem = e.what();
        return std::make_unique<NullAudio>();
    }
}

}  // namespace

int RunWindowLoop(const Options& options) {
    // Everything the command line names is checked before a window opens.
    CheckOutputPaths(options);
    InputScript script = ReadInputScript(options);
    if (std::string missing = MissingDisplay(); !missing.empty())
        throw SessionError(missing + ": run it under xvfb-run -a, or use --headless");
    // Every label needs the font: without it the game does not start.
    try {
        Font::Default();
    } catch (const FontError& e) {
        throw SessionError(e.what());
    }
    // SDL's video starts before the sound, mixing and loading threads do: it may fork a helper,
    // which a lock held by one of them at that moment would leave stuck (see StartVideo).
    try {
        StartVideo();
    } catch (const WindowError& e) {
        throw SessionError(std::string(e.what()) + " (for a run without a display, use --headless)");
    }
    // The session first: a bad scene, store or level file is said before any window opens. The
    // window outlives the session, whose renderer draws into it.
    std::unique_ptr<Window> window;
    std::string soundProblem;
    std::unique_ptr<AudioBackend> sound = OpenSound(soundProblem);
    // With a sound device, every clip is mixed while the level loads rather than at its first play.
    std::jthread mixing;
    if (!dynamic_cast<NullAudio*>(sound.get())) mixing = MixSoundsInBackground();
    auto simulated = std::make_unique<SimulatedAdService>();
    const SimulatedAdService& ads = *simulated;
    Session session(options, std::move(simulated), std::move(sound));
    Engine& engine = session.GetEngine();
    if (!soundProblem.empty())
        std::fprintf(stderr, "salvo: %s; playing without sound\n", soundProblem.c_str());
    const bool screenshot = !options.screenshot.empty();
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.requireDisplay = true;
    // A screenshot run is not watched: it draws as fast as it can.
    windowOptions.vsync = !screenshot;
    // A screenshot run does not play in real time, so smooth edges cost it nothing.
    windowOptions.samples = options.msaa.value_or(screenshot ? kChosenSamples : kChooseSamples);
    // The first scene loads on a worker while the window and its GL context open here (SDL's video
    // stays on this thread), and the worker lays out its labels' glyphs too.
    std::future<void> loading = std::async(std::launch::async, [&engine, &session] {
        engine.LoadSceneNow(session.FirstScene());
        PrepareGlyphs(engine, Font::Default());
    });
    try {
        window = std::make_unique<Window>(windowOptions);
    } catch (const WindowError& e) {
        throw SessionError(std::string(e.what()) + " (for a run without a display, use --headless)");
    }
    auto drawn = std::make_unique<GlRenderer>(*window);
    GlRenderer& renderer = *drawn;
    loading.get();
    engine.AddSubsystem(std::move(drawn));

    // A scripted or screenshot run steps a fixed --dt (1/fps with --fps) as headless runs do: the
    // script's times are game seconds, so it replays the same game, and "at 1 s" is the same frame
    // on any machine. With --fps, a frame waits out the rest of its 1/fps before the next begins.
    const bool fixedStep = screenshot || !options.inputFile.empty();
    const double minFrame = options.fps > 0 ? 1.0 / options.fps : 0.0;
    uint64_t last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // A scripted run takes its input from the script alone: the pointer resting over the window,
    // or a stray click, cannot change what it replays.
    Input unscripted;
    Input& pumped = options.inputFile.empty() ? engine.GetInput() : unscripted;
    while (!engine.QuitRequested() && window->PumpEvents(pumped)) {
        unscripted.Snapshot();
        uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last) / frequency;
        if (!screenshot && elapsed < minFrame) {
            SDL_Delay(static_cast<uint32_t>((minFrame - elapsed) * 1000.0));
            while (elapsed < minFrame) {
                now = SDL_GetPerformanceCounter();
                elapsed = static_cast<double>(now - last) / frequency;
            }
        }
        double dt = std::clamp(elapsed, 0.0, 0.1);
        last = now;
        if (fixedStep) dt = minFrame > 0.0 ? minFrame : options.dt;
        const double frameEnd = engine.GetTime().time + dt * engine.GetTime().timeScale;
        script.Feed(engine, frameEnd);
        // A screenshot run draws only the frame it takes: the game up to it is the same undrawn.
        // One taken while an ad is up (--ad-at) draws every frame: the ad opens when the game says.
        const bool adShot = options.screenshotAdAt.has_value();
        if (screenshot) renderer.drawing = adShot || frameEnd >= options.screenshotAt - 1e-9;
        engine.Frame(dt);
        const bool due = adShot ? ads.CoversScreen() && ads.AdOpenFor() >= *options.screenshotAdAt - 1e-9
                                : engine.GetTime().time >= options.screenshotAt - 1e-9;
        if (screenshot && due) {
            std::string why;
            if (!window->Screenshot(options.screenshot, &why))
                throw SessionError("--screenshot " + options.screenshot + ": " + why);
            break;
        }
        if (renderer.drawing) window->Present();
        if (options.timing && engine.GetTime().frameCount == 1) PrintFirstFrameTime();
    }
    if (!options.reportFile.empty()) session.WriteReport(session.Report());
    return session.Finish(0);
}

}  // namespace salvo

extern "C" int SalvoWindowMain(const salvo::Options& options) {
    return salvo::RunWindowLoop(options);
}

#include "app/window_run.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "app/run_plan.h"
#include "app/session.h"
#include "core/sound_clips.h"
#include "platform/gl/renderer.h"
#include "platform/input.h"
#include "platform/openal/openal_audio.h"
#include "platform/sdl/window.h"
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

int RunWindowLoop(const Options& given) {
    Font::SetDefaultGlyphImages(true);
    // Everything the command line names is checked before a window opens.
    RunPlan plan = PlanRun(given, RunHost::Window);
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
    // The session first: a bad store is said before any window opens. The window outlives the
    // session, whose renderer draws into it.
    std::unique_ptr<Window> window;
    std::string soundProblem;
    std::unique_ptr<AudioBackend> sound = OpenSound(soundProblem);
    // With a sound device, every clip is mixed once the first frame shows rather than at its first
    // play: sooner, the mixing would take the cores the start and the first frame draw on (a play
    // before then mixes its own clip).
    std::jthread mixing;
    Session session(std::move(plan), std::move(sound));
    const Options& options = session.GetOptions();
    Engine& engine = session.GetEngine();
    const AdService& ads = engine.Ads();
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
        session.OpenFirstScene();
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

    // Each displayed frame hands the session the real time it took (the engine runs as many ticks
    // as that asks, loop.h), so any display rate, --fps and a ragged pace play the same game. With
    // --fps, a frame first waits out the rest of its 1/fps. A screenshot run is not watched: it
    // steps one tick a loop as fast as it can and draws only the tick it takes, so "at 1 s" is the
    // same tick on any machine. The window's events go to the game through the session's feed.
    const double minFrame = options.fps > 0 ? 1.0 / options.fps : 0.0;
    uint64_t last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Input pumped;
    bool shot = false;
    // The screenshot's moment, in the game's ticks (--at) and the ad's (--ad-at).
    const bool adShot = options.screenshotAdAt.has_value();
    const int64_t atTick = engine.TicksFor(options.screenshotAt);
    const int64_t adAtTick = adShot ? ads.TicksFor(*options.screenshotAdAt) : 0;
    while (!session.Over() && window->PumpEvents(pumped)) {
        uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last) / frequency;
        if (!screenshot && elapsed < minFrame) {
            SDL_Delay(static_cast<uint32_t>((minFrame - elapsed) * 1000.0));
            while (elapsed < minFrame) {
                now = SDL_GetPerformanceCounter();
                elapsed = static_cast<double>(now - last) / frequency;
            }
        }
        last = now;
        if (screenshot) {
            // One taken while an ad is up (--ad-at) draws the ticks under an ad: the ad opens when
            // the game asks for it, and the game's clock stands still while it is up. Only the
            // tick taken is drawn.
            bool due = false;
            FrameStep step = FrameStep::OneTick();
            step.input = pumped.TakeQueued();
            step.beforeDraw = [&] {
                const bool reached = engine.GetTime().gameTicks >= atTick;
                due = adShot ? ads.CoversScreen() && ads.AdOpenTicks() >= adAtTick &&
                                   (reached || !options.screenshotAtGiven)
                             : reached;
                renderer.drawing = due || (adShot && (ads.CoversScreen() || *options.screenshotAdAt <= 0.0));
            };
            step.present = [&] {
                if (renderer.drawing) window->Present();
            };
            session.Frame(std::move(step));
            if (due) {
                std::string why;
                if (!window->Screenshot(options.screenshot, &why))
                    throw SessionError("--screenshot " + options.screenshot + ": " + why);
                shot = true;
                break;
            }
        } else {
            FrameStep step = FrameStep::RealTime(elapsed, pumped.TakeQueued());
            step.present = [&] { window->Present(); };
            session.Frame(std::move(step));
        }
        if (!mixing.joinable() && soundProblem.empty() && engine.GetTime().realTicks >= 1)
            mixing = MixSoundsInBackground();
    }
    session.WriteRecording();
    // A run that ended before its picture (the script's end, or a quit) says so.
    if (screenshot && !shot) {
        char at[64];
        std::snprintf(at, sizeof at, "the run ended at %.2f s, before --at %.2f", engine.GetTime().time,
                      options.screenshotAt);
        throw SessionError("--screenshot " + options.screenshot + ": " + at);
    }
    if (!options.reportFile.empty()) {
        // What drawing cost: the last frame's draw calls and triangles, and the most triangles of
        // any frame drawn.
        nlohmann::json report = session.Report();
        const RenderStats& frameStats = renderer.Stats();
        report["render"] = {{"drawCalls", frameStats.drawCalls},
                            {"triangles", frameStats.triangles},
                            {"mostTriangles", renderer.MostTriangles()}};
        session.WriteReport(report);
    }
    return session.Finish(0);
}

}  // namespace salvo

extern "C" int SalvoWindowMain(const salvo::Options& options) {
    return salvo::RunWindowLoop(options);
}

// salvo in a browser: the page's address holds the command line's options, and the browser's
// animation frames drive the game (no blocking loop, no threads).
#include <SDL.h>
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_plan.h"
#include "app/session.h"
#include "core/game_state.h"
#include "core/main_controller.h"
#include "core/sound_clips.h"
#include "platform/entity.h"
#include "platform/gl/renderer.h"
#include "platform/input.h"
#include "platform/openal/openal_audio.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/sdl/window.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/vibration.h"
#include "platform/web/lifecycle.h"
#include "platform/web/page.h"
#include "platform/web/replay.h"

namespace salvo {
namespace {

// The canvas takes the device's pixel ratio up to 3 (a phone's densest screens): the UI is drawn
// that sharp, and the world too while the frames keep the display's pace; when they run long the
// world is drawn at a part of that resolution (GlRenderer::SetAdaptiveScale). Where the frames run
// long whatever the world's scale, what every pixel of the canvas costs (clearing it, the UI, the
// browser's compositing) is what they pay: the canvas goes down to twice the reference density for
// the rest of the visit.
constexpr double kMaxPixelRatio = 3.0;
constexpr double kSlowPixelRatio = 2.0;

struct WebRun {
    Options options;
    bool fixedStep = false;  // dt in the address: every frame steps that much game time
    std::unique_ptr<Window> window;
    std::unique_ptr<Session> session;
    Input pumped;  // the page's events since the last frame that ran the game
    double last = 0.0;
    bool lastingStore = false;  // the store is kept in the page's lasting storage
    bool askedToKeep = false;   // the browser was asked to keep the saves
    bool left = false;          // the player chose 退出: the page is on its way elsewhere
    bool firstDrawn = false;
    bool soundsMixed = false;
    bool realSound = false;
    GlRenderer* renderer = nullptr;
    double pixelRatio = kMaxPixelRatio;
    uint64_t persistedCommits = 0;
    double workSeconds = 0.0;  // the module's own time in the frames since SalvoFrameWork last asked
    int workFrames = 0;
    std::string report;
};

WebRun* run = nullptr;

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Once the player has won a level the saves are worth keeping: the browser is asked once not to
// clear them when it runs short of room (it may refuse, which changes nothing for the player).
void AskToKeepSavesAfterWin(WebRun& r) {
    if (r.askedToKeep || !r.lastingStore || !MainController::instance ||
        MainController::instance->GameState() != GameState::Levelwin)
        return;
    r.askedToKeep = true;
    web::AskToKeepStorage();
}

// Sizes the canvas to the page (rotation, resizing); true when it changed.
bool FitCanvas(WebRun& r) {
    const glm::ivec2 wanted = web::WantedCanvasSize(r.pixelRatio);
    int w = 0, h = 0;
    SDL_GetWindowSize(r.window->Handle(), &w, &h);
    if (wanted.x <= 0 || wanted.y <= 0 || (wanted.x == w && wanted.y == h)) return false;
    SDL_SetWindowSize(r.window->Handle(), wanted.x, wanted.y);
    return true;
}

void Frame() {
    WebRun& r = *run;
    Engine& engine = r.session->GetEngine();
    // Hidden, sideways, without its GL context, left or handed to another page, the game stands
    // still (the page stopped its sound and saved in the event itself); on return the time away is
    // not played, and a context that came back empty is filled again first. Turned sideways, the
    // picture standing still is drawn again, pillarboxed, under the page's hint.
    const web::FrameGate gate = web::TakeFrameGate();
    if (r.left) return;
    if (!gate.play) {
        if (gate.drawStill && FitCanvas(r)) {
            engine.Draw();
            r.window->Present();
        }
        return;
    }
    if (gate.resumed) r.last = Now();
    if (gate.contextRestored)
        if (auto* renderer = engine.FindSubsystem<GlRenderer>()) renderer->RebuildAfterContextLoss();
    if (r.pixelRatio > kSlowPixelRatio && r.renderer && r.renderer->FramesLongAtAnyScale())
        r.pixelRatio = kSlowPixelRatio;
    FitCanvas(r);

    // The page's touches, keys and back button reach the game through the session's feed, as the
    // window's do: a recording writes them down, and a replay takes none of them.
    for (int n = web::TakeBackPresses(); n > 0; --n) r.pumped.Back();
    r.window->PumpEvents(r.pumped);
    const double now = Now();
    const double elapsed = now - r.last;
    // With fps=N the page plays as a phone that manages only N frames a second.
    if (r.options.fps > 0 && elapsed < 1.0 / r.options.fps - 1e-3) return;
    r.last = now;
    // A test holds the game at a game time to look at that frame (the one a native --screenshot
    // --at takes).
    if (engine.GetTime().gameTicks >= engine.TicksFor(web::HoldAt())) return;
    // With dt in the address every animation frame is one tick of that length, whatever the
    // browser's pace: the frames of a native fixed-step run.
    FrameStep step = r.fixedStep ? FrameStep::OneTick() : FrameStep::RealTime(elapsed);
    step.input = r.pumped.TakeQueued();
    step.present = [&r] { r.window->Present(); };
    r.session->Frame(std::move(step));
    r.workSeconds += Now() - now;
    ++r.workFrames;
    if (!r.firstDrawn && engine.GetTime().realTicks >= 1) {
        r.firstDrawn = true;
        web::MarkFirstFrame();
    }
    // The clips are mixed once the first frame is up (a desktop mixes them on a worker while it
    // loads; the page has no threads and must not hold back its first picture).
    if (!r.soundsMixed && r.realSound) MixSounds();
    r.soundsMixed = true;
    // Every commit of the store is written to lasting storage at the end of its frame.
    PrefStore& prefs = engine.Prefs();
    if (prefs.Commits() != r.persistedCommits) {
        r.persistedCommits = prefs.Commits();
        if (r.lastingStore) web::PersistStorage();
    }
    AskToKeepSavesAfterWin(r);
    if (r.session->Over()) {
        r.left = true;
        if (r.options.inputFile.empty()) {
            // The player chose 退出: the page goes back where it came from, or to its start.
            web::LeaveGame();
        } else {
            // A replay that ended stays on its last picture, and says how to watch it again.
            web::ReplayEnded();
        }
    }
}

// The sound device, or silence (said on standard error); `real` says which.
std::unique_ptr<AudioBackend> OpenSound(bool& real) {
    try {
        auto device = std::make_unique<OpenALAudio>();
        real = true;
        return device;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salvo: %s; playing without sound\n", e.what());
        real = false;
        return std::make_unique<NullAudio>();
    }
}

int Start() {
    std::string error;
    const std::vector<std::string> args = QueryArguments(web::PageQuery());
    auto options = ParseOptions(args, error, web::IsTestPage() ? Host::TestPage : Host::Browser);
    if (!options) {
        web::ShowError("salvo: " + error);
        return 2;
    }
    if (options->help) {
        web::ShowError(UsageText());
        return 0;
    }
    // A recording the address names was fetched from the page's own site into its files before
    // main ran (or could not be, and the page says why).
    if (!options->inputFile.empty()) {
        if (const std::string problem = web::ReplayProblem(); !problem.empty()) {
            web::ShowError("salvo: --input " + options->inputFile + ": " + problem);
            return 2;
        }
        options->inputName = options->inputFile;
        options->inputFile = web::kReplayFile;
    }
    auto given = [&args](const char* flag) {
        return std::any_of(args.begin(), args.end(),
                           [flag](const std::string& a) { return a.rfind(flag, 0) == 0; });
    };
    RunPlan plan = PlanRun(*options, RunHost::Page);
    // The store lives in the page's lasting folder; where the browser refuses storage, the game
    // plays on from memory (the page has said so). A replay keeps its own store in memory, and
    // never touches the player's.
    const bool lasting = plan.options.prefsPath.empty() && web::StorageLoaded();
    if (plan.options.prefsPath.empty())
        plan.options.prefsPath =
            lasting ? std::string(web::kStorageFolder) + "/prefs.sqlite" : PrefStore::kInMemory;
    // The run lives as long as the page: the browser's frames call into it until it closes.
    run = new WebRun();
    run->options = plan.options;
    run->lastingStore = lasting;
    run->fixedStep = given("--dt=");
    Font::Default();
    StartVideo();
    std::unique_ptr<AudioBackend> sound = OpenSound(run->realSound);
    try {
        run->session = std::make_unique<Session>(std::move(plan), std::move(sound));
    } catch (const SessionError& e) {
        if (!lasting || !e.StoreUnusable()) throw;
        // A store in the lasting folder that cannot be read (damaged, another program's): the
        // page says so and asks what to do (its 重新开始 is what the desktop's advice to move the
        // file aside would do), then starts again (SalvoStartAgain).
        const std::string line = e.what();
        web::ShowDamagedStore(line.substr(0, line.find("; the file was left")));
        delete run;
        run = nullptr;
        return 0;
    }
    // A recording is saved as a download: 设置's 保存录像 (salvoRecording() gives it too).
    run->session->SetRecordingSave([](const std::string& text) { web::DownloadRecording(text); });
    Engine& engine = run->session->GetEngine();
    engine.GetVibration().SetMotor(web::Vibrate);

    WindowOptions windowOptions;
    const glm::ivec2 size = web::WantedCanvasSize(kMaxPixelRatio);
    windowOptions.width = std::max(size.x, 90);
    windowOptions.height = std::max(size.y, 160);
    // The page sizes the canvas itself, and the browser's frames pace it.
    windowOptions.resizable = false;
    windowOptions.highDpi = false;
    windowOptions.vsync = false;
    windowOptions.samples = options->msaa.value_or(kChooseSamples);
    run->window = std::make_unique<Window>(windowOptions);
    auto renderer = std::make_unique<GlRenderer>(*run->window);
    run->renderer = renderer.get();
    // A fixed step (dt in the address) is a test's or a tool's: its frames draw at full resolution.
    renderer->SetAdaptiveScale(!run->fixedStep);
    run->session->OpenFirstScene();
    PrepareGlyphs(engine, Font::Default());
    engine.AddSubsystem(std::move(renderer));
    run->last = Now();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

}  // namespace
}  // namespace salvo

// Saves what the store still holds in memory into its file (the page then writes the folder to
// lasting storage): called by the page when it is hidden, closed or handed to another page.
extern "C" EMSCRIPTEN_KEEPALIVE void SalvoSaveNow() {
    if (salvo::run && salvo::run->session) salvo::run->session->GetEngine().Prefs().Flush();
}

// Starts the game once more, after the page asked the player about a store it cannot read.
extern "C" EMSCRIPTEN_KEEPALIVE void SalvoStartAgain() {
    if (salvo::run) return;
    try {
        salvo::Start();
    } catch (const std::exception& e) {
        salvo::web::ShowError(std::string("salvo: ") + e.what());
    }
}

// The report that --report writes, as JSON text, for the page's salvoReport().
extern "C" EMSCRIPTEN_KEEPALIVE const char* SalvoReportJson() {
    if (!salvo::run || !salvo::run->session) return "null";
    salvo::run->report = salvo::run->session->Report().dump();
    return salvo::run->report.c_str();
}

// The recording of a run with record=1 in the address, as the JSON text --record writes, for the
// page's salvoRecording(); "null" for a run that does not record.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SalvoRecordingJson() {
    if (!salvo::run || !salvo::run->session || !salvo::run->session->Feed().Recording()) return "null";
    salvo::run->report = salvo::run->session->Feed().RecordingText();
    return salvo::run->report.c_str();
}

// The centre of the active UI entity at `path` in reference pixels (1080 x 1920, origin bottom
// left), as JSON "[x, y]", or "null": where a test or a tool taps to press it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SalvoElementCenter(const char* path) {
    if (!salvo::run || !salvo::run->session) return "null";
    salvo::Entity* target = salvo::run->session->GetEngine().Find(path);
    auto* rect = target ? target->GetComponent<salvo::RectTransform>() : nullptr;
    if (!rect || !target->ActiveInHierarchy()) return "null";
    const glm::vec2 at = rect->ScreenCenter();
    salvo::run->report = "[" + std::to_string(at.x) + "," + std::to_string(at.y) + "]";
    return salvo::run->report.c_str();
}

// The first draws of a generator seeded `seed`, as JSON {"ints": 10 draws from 0 to 999, "floats":
// then 10 from 0 to 1}: the browser suite checks them against the values the native tests pin.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SalvoRandomDraws(double seed) {
    static std::string text;
    salvo::Random random(static_cast<uint64_t>(seed));
    nlohmann::json draws = {{"ints", nlohmann::json::array()}, {"floats", nlohmann::json::array()}};
    for (int i = 0; i < 10; ++i) draws["ints"].push_back(random.Range(0, 1000));
    for (int i = 0; i < 10; ++i) draws["floats"].push_back(random.Value());
    text = draws.dump();
    return text.c_str();
}

// The bytes the module's allocator holds for the game now (its memory as the benchmarks watch it;
// the wasm memory itself only ever grows).
extern "C" EMSCRIPTEN_KEEPALIVE double SalvoHeapBytes() {
    return static_cast<double>(mallinfo().uordblks);
}

// The module's own time a frame (the game's ticks and the issue of its draw calls; the browser
// rasterises afterwards), in milliseconds, averaged over the frames since the last call.
extern "C" EMSCRIPTEN_KEEPALIVE double SalvoFrameWork() {
    if (!salvo::run || salvo::run->workFrames == 0) return 0.0;
    const double ms = 1000.0 * salvo::run->workSeconds / salvo::run->workFrames;
    salvo::run->workSeconds = 0.0;
    salvo::run->workFrames = 0;
    return ms;
}

// The scale the last frame's world was drawn at (1 at the canvas's full resolution), for the bench.
extern "C" EMSCRIPTEN_KEEPALIVE double SalvoWorldScale() {
    if (!salvo::run || !salvo::run->session) return 1.0;
    auto* renderer = salvo::run->session->GetEngine().FindSubsystem<salvo::GlRenderer>();
    return renderer ? renderer->WorldScale() : 1.0;
}

int main() {
    try {
        return salvo::Start();
    } catch (const std::exception& e) {
        salvo::web::ShowError(std::string("salvo: ") + e.what());
        return 2;
    }
}

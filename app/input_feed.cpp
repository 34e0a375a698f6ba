#include "app/input_feed.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/session.h"
#include "platform/simulated_ads.h"

namespace salvo {

SALVO_DEFINE_KIND(InputFeed);

namespace {

nlohmann::json Point(glm::vec2 p) {
    return nlohmann::json::array({p.x, p.y});
}

// A tick's time as the script writes it: to the microsecond where that still feeds the same tick
// (a script's event goes in at the first tick that has reached its time), exact otherwise.
double Stamp(double now) {
    const double rounded = std::round(now * 1e6) / 1e6;
    return rounded <= now + 1e-9 ? rounded : now;
}

bool IsMove(const InputEvent& e) {
    return e.kind == InputEvent::Kind::PointerMove || e.kind == InputEvent::Kind::TouchMove;
}

}  // namespace

void InputFeed::Host(std::deque<InputEvent> events) {
    for (const InputEvent& e : events) _host.push_back(e);
}

void InputFeed::Record(nlohmann::json run) {
    _run = std::move(run);
}

void InputFeed::BeforeInput() {
    // The script's clock is the run's own: game time plus the time the game stood still on a
    // question (time scale 0), so a script can answer the question and never waits on a stopped
    // clock. The clocks have already moved to the end of this tick.
    const double now = _engine.GetTime().realTime;
    _script.Feed(_engine, now, _staging);
    if (_script.End() && now >= *_script.End() - 1e-9) _engine.Quit();
    for (const InputEvent& e : _host) _staging.Push(e);
    _host.clear();
    Input& input = _engine.GetInput();
    for (const InputEvent& e : _staging.TakeQueued()) {
        if (_run) Note(e, now);
        input.Push(e);
    }
}

void InputFeed::Note(const InputEvent& e, double t) {
    // Within a tick, a move that another move of the same pointer follows changes nothing the
    // game reads (the snapshot keeps the last place and the whole travel): only the last is kept.
    if (IsMove(e) && _lastMove && _lastMoveAt == t && _lastMove->kind == e.kind &&
        _lastMove->finger == e.finger)
        _events.erase(_events.size() - 1);
    nlohmann::json j = {{"t", Stamp(t)}};
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            j["press"] = Point(e.position);
            break;
        case InputEvent::Kind::PointerUp:
            j["release"] = Point(e.position);
            break;
        case InputEvent::Kind::PointerMove:
            j["move"] = Point(e.position);
            break;
        case InputEvent::Kind::TouchDown:
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::TouchUp:
            j["touch"] = e.kind == InputEvent::Kind::TouchDown   ? "down"
                         : e.kind == InputEvent::Kind::TouchMove ? "move"
                                                                 : "up";
            j["finger"] = e.finger;
            j["at"] = Point(e.position);
            break;
        case InputEvent::Kind::Back:
            j["back"] = true;
            break;
    }
    _events.push_back(std::move(j));
    if (IsMove(e)) {
        _lastMove = e;
        _lastMoveAt = t;
    } else {
        _lastMove.reset();
    }
}

nlohmann::json InputFeed::Recording() const {
    nlohmann::json events = _events;
    events.push_back({{"t", Stamp(_engine.GetTime().realTime)}, {"end", true}});
    return {{"run", _run.value_or(nlohmann::json::object())}, {"events", std::move(events)}};
}

void InputFeed::WriteRecording(const std::string& file) const {
    const nlohmann::json recording = Recording();
    // One event a line: a recording stays readable, and a diff of two shows where they part.
    std::string text = "{\"run\": " + recording["run"].dump() + ",\n\"events\": [\n";
    const auto& events = recording["events"];
    for (size_t i = 0; i < events.size(); ++i)
        text += events[i].dump() + (i + 1 < events.size() ? ",\n" : "\n");
    text += "]}\n";
    std::ofstream out(file);
    if (!out || !(out << text) || !out.flush())
        throw SessionError("--record " + file + ": cannot be written");
    // Written all the same, so nothing is lost; but --input reads no more than this.
    if (events.size() > InputScript::kMaxEvents || text.size() > InputScript::kMaxBytes)
        std::fprintf(stderr,
                     "salvo: --record %s: %zu events in %zu bytes, more than the %zu events in %zu bytes "
                     "--input reads\n",
                     file.c_str(), events.size(), text.size(), InputScript::kMaxEvents,
                     InputScript::kMaxBytes);
}

Options ReplayOptions(const Options& options, const InputScript& script) {
    const auto& run = script.RecordedRun();
    if (!run) return options;
    Options o = options;
    o.scene = run->scene;
    o.seed = run->seed;
    o.dt = run->dt;
    o.autoplay = run->autoplay;
    o.botSkill = run->botSkill;
    o.ads = run->ads == "reward" ? "reward" : "close";
    o.prefs.assign(run->prefs.begin(), run->prefs.end());
    o.prefs.insert(o.prefs.end(), options.prefs.begin(), options.prefs.end());
    if (o.prefsPath.empty()) o.prefsPath = ":memory:";
    return o;
}

nlohmann::json RecordedRun(const Options& options, Engine& engine, int firstScene, const std::string& ads) {
    return {{"scene", std::to_string(firstScene)}, {"seed", options.seed},
            {"dt", engine.TickLength()},           {"autoplay", options.autoplay},
            {"bot-skill", options.botSkill},       {"ads", ads},
            {"prefs", engine.Prefs().All()}};
}

std::unique_ptr<AdService> AdsFor(const InputScript& script, bool window) {
    const auto& run = script.RecordedRun();
    const bool shown = run ? run->ads == "window" : window;
    if (!shown) return nullptr;
    return std::make_unique<SimulatedAdService>();
}

}  // namespace salvo

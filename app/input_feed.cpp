#include "app/input_feed.h"

#include <cstdio>
#include <fstream>

#include "app/session_error.h"
#include "platform/loop.h"
#include "platform/prefs.h"

namespace salvo {

SALVO_DEFINE_KIND(InputFeed);

namespace {

nlohmann::json Point(glm::vec2 p) {
    return nlohmann::json::array({p.x, p.y});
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
    // The script's clock is the run's own: its real ticks, which go on while the game stands
    // still on a question (time scale 0), so a script can answer the question and never waits on
    // a stopped clock. The counts have already moved to this tick.
    const int64_t now = _engine.GetTime().realTicks;
    _script.Feed(_engine, now, _staging);
    if (_script.EndTick() && now >= *_script.EndTick()) _engine.Quit();
    for (const InputEvent& e : _host) _staging.Push(e);
    _host.clear();
    Input& input = _engine.GetInput();
    for (const InputEvent& e : _staging.TakeQueued()) {
        if (_run) Note(e, now);
        input.Push(e);
    }
}

void InputFeed::Note(const InputEvent& e, int64_t tick) {
    // Within a tick, a move that another move of the same pointer follows changes nothing the
    // game reads (the snapshot keeps the last place and the whole travel): only the last is kept.
    if (IsMove(e) && _lastMove && _lastMoveAt == tick && _lastMove->kind == e.kind &&
        _lastMove->finger == e.finger)
        _events.erase(_events.size() - 1);
    nlohmann::json j = {{"tick", tick}};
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
        _lastMoveAt = tick;
    } else {
        _lastMove.reset();
    }
}

nlohmann::json InputFeed::RecordingSoFar() const {
    nlohmann::json events = _events;
    events.push_back({{"tick", _engine.GetTime().realTicks}, {"end", true}});
    return {{"run", _run.value_or(nlohmann::json::object())}, {"events", std::move(events)}};
}

std::string InputFeed::RecordingText() const {
    const nlohmann::json recording = RecordingSoFar();
    // One event a line: a recording stays readable, and a diff of two shows where they part.
    std::string text = "{\"run\": " + recording["run"].dump() + ",\n\"events\": [\n";
    const auto& events = recording["events"];
    for (size_t i = 0; i < events.size(); ++i)
        text += events[i].dump() + (i + 1 < events.size() ? ",\n" : "\n");
    return text + "]}\n";
}

void InputFeed::WriteRecording(const std::string& file) const {
    const std::string text = RecordingText();
    std::ofstream out(file);
    if (!out || !(out << text) || !out.flush())
        throw SessionError("--record " + file + ": cannot be written");
    // Written all the same, so nothing is lost; but --input reads no more than this.
    const size_t events = _events.size() + 1;
    if (events > InputScript::kMaxEvents || text.size() > InputScript::kMaxBytes)
        std::fprintf(stderr,
                     "salvo: --record %s: %zu events in %zu bytes, more than the %zu events in %zu bytes "
                     "--input reads\n",
                     file.c_str(), events, text.size(), InputScript::kMaxEvents, InputScript::kMaxBytes);
}

nlohmann::json RecordedRun(const Options& options, Engine& engine, int firstScene, const std::string& ads) {
    return {{"scene", std::to_string(firstScene)}, {"seed", options.seed},
            {"dt", engine.TickLength()},           {"autoplay", options.autoplay},
            {"bot-skill", options.botSkill},       {"ads", ads},
            {"prefs", engine.Prefs().All()}};
}

}  // namespace salvo

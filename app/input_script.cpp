#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/json_reader.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

namespace {

// A script may be long (a bot's whole run), but still loads in a moment.
constexpr JsonLimits kScriptLimits{4u << 20, 8, 100000};
constexpr size_t kMaxEvents = 100000;
constexpr int kMaxFinger = 9;
// Far beyond any screen, and far from the limits of a float.
constexpr double kMaxPixel = 1e6;

glm::vec2 ReadPoint(const nlohmann::json& value, const std::string& where) {
    auto pixel = [](const nlohmann::json& v) {
        return v.is_number() && std::abs(v.get<double>()) <= kMaxPixel;
    };
    if (!value.is_array() || value.size() != 2 || !pixel(value[0]) || !pixel(value[1]))
        throw InputScriptError(where + ": a position is [x, y] in screen pixels");
    return {value[0].get<float>(), value[1].get<float>()};
}

// The fields an event of each kind may have, beside "t".
struct EventShape {
    const char* key;
    std::initializer_list<const char*> fields;
};
constexpr EventShape kShapes[] = {
    {"press", {"t", "press"}},
    {"move", {"t", "move"}},
    {"release", {"t", "release"}},
    {"click", {"t", "click"}},
    {"touch", {"t", "touch", "finger", "at"}},
    {"back", {"t", "back"}},
};

}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    nlohmann::json doc;
    try {
        doc = ParseJson(text, source, kScriptLimits);
    } catch (const JsonError& e) {
        // Text that is not JSON is named by line and column; a key twice or a size past the
        // limits, by where it is.
        const std::string wrapped = "not valid JSON (";
        std::string reason = e.Reason();
        if (reason.rfind(wrapped, 0) == 0)
            reason = reason.substr(wrapped.size(), reason.size() - wrapped.size() - 1);
        bool atPosition = e.Field().rfind("line ", 0) == 0;
        throw InputScriptError(source + ": " + (atPosition ? "not JSON: " : "") +
                               (e.Field().empty() ? "" : e.Field() + ": ") + reason);
    }
    if (!doc.is_array()) throw InputScriptError(source + ": the script is a JSON list of events");
    if (doc.size() > kMaxEvents)
        throw InputScriptError(source + ": has " + std::to_string(doc.size()) + " events, more than the " +
                               std::to_string(kMaxEvents) + " a script may hold");
    InputScript script;
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& item = doc[i];
        std::string where = source + ": event " + std::to_string(i);
        if (!item.is_object()) throw InputScriptError(where + ": an event is an object");
        if (!item.contains("t")) throw InputScriptError(where + ": \"t\" (seconds of game time) is missing");
        if (!item["t"].is_number())
            throw InputScriptError(where + ": \"t\" is seconds of game time, not " + item["t"].dump());
        if (item["t"].get<double>() < 0)
            throw InputScriptError(where + ": \"t\" is " + item["t"].dump() + ", before the run starts");
        Event e;
        e.t = item["t"].get<double>();
        const EventShape* shape = nullptr;
        for (const EventShape& s : kShapes)
            if (!shape && item.contains(s.key)) shape = &s;
        if (!shape)
            throw InputScriptError(where + ": an event has press, move, release, click, touch or back");
        // One event does one thing: a second kind or a misspelt field is an error, not ignored.
        for (const auto& [key, value] : item.items()) {
            bool known = false;
            for (const char* f : shape->fields) known = known || key == f;
            if (known) continue;
            std::string list;
            for (const char* f : shape->fields) list += (list.empty() ? "" : ", ") + std::string(f);
            throw InputScriptError(where + ": unknown field \"" + key + "\" (a " + shape->key +
                                   " event has " + list + ")");
        }
        if (item.contains("press")) {
            e.kind = Event::Kind::Press;
            e.at = ReadPoint(item["press"], where);
        } else if (item.contains("move")) {
            e.kind = Event::Kind::Move;
            e.at = ReadPoint(item["move"], where);
        } else if (item.contains("release")) {
            e.kind = Event::Kind::Release;
            e.at = ReadPoint(item["release"], where);
        } else if (item.contains("click")) {
            if (!item["click"].is_string() || item["click"].get<std::string>().empty())
                throw InputScriptError(where + ": \"click\" names a UI entity by its path");
            e.kind = Event::Kind::Click;
            e.path = item["click"].get<std::string>();
        } else if (item.contains("touch")) {
            std::string phase = item["touch"].is_string() ? item["touch"].get<std::string>() : "";
            if (phase == "down")
                e.kind = Event::Kind::TouchDown;
            else if (phase == "move")
                e.kind = Event::Kind::TouchMove;
            else if (phase == "up")
                e.kind = Event::Kind::TouchUp;
            else
                throw InputScriptError(where + ": \"touch\" is down, move or up");
            if (!item.contains("at")) throw InputScriptError(where + ": a touch needs \"at\"");
            e.at = ReadPoint(item["at"], where);
            if (item.contains("finger")) {
                const auto& finger = item["finger"];
                if (!finger.is_number_integer() || finger.get<int64_t>() < 0 ||
                    finger.get<int64_t>() > kMaxFinger)
                    throw InputScriptError(where + ": \"finger\" is an integer from 0 to " +
                                           std::to_string(kMaxFinger));
                e.finger = item["finger"].get<int>();
            }
        } else {
            e.kind = Event::Kind::Back;
        }
        script._events.push_back(e);
    }
    std::stable_sort(script._events.begin(), script._events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return script;
}

InputScript InputScript::Load(const std::string& file) {
    std::string text;
    try {
        text = ReadJsonText(file, file, kScriptLimits);
    } catch (const JsonError& e) {
        throw InputScriptError(file + ": cannot read the input script: " + e.Reason());
    }
    return Parse(text, file);
}

void InputScript::Feed(Engine& engine, double now) {
    Feed(engine, now, engine.GetInput());
}

void InputScript::Feed(Engine& engine, double now, Input& input) {
    for (glm::vec2 p : _pendingRelease) input.PointerUp(p);
    _pendingRelease.clear();
    while (!_events.empty() && _events.front().t <= now + 1e-9) {
        Event e = _events.front();
        _events.pop_front();
        switch (e.kind) {
            case Event::Kind::Press:
                input.PointerDown(e.at);
                break;
            case Event::Kind::Move:
                input.PointerMove(e.at);
                break;
            case Event::Kind::Release:
                input.PointerUp(e.at);
                break;
            case Event::Kind::TouchDown:
                input.TouchDown(e.finger, e.at);
                break;
            case Event::Kind::TouchMove:
                input.TouchMove(e.finger, e.at);
                break;
            case Event::Kind::TouchUp:
                input.TouchUp(e.finger, e.at);
                break;
            case Event::Kind::Back:
                input.Back();
                break;
            case Event::Kind::Click: {
                Entity* target = engine.Find(e.path);
                auto* rect = target ? target->GetComponent<RectTransform>() : nullptr;
                if (!target || !target->ActiveInHierarchy() || !rect) {
                    engine.GetLog().Write("input: no active UI entity \"" + e.path + "\" to click");
                    break;
                }
                glm::vec2 at = rect->ScreenCenter();
                input.PointerDown(at);
                _pendingRelease.push_back(at);
                break;
            }
        }
    }
}

}  // namespace salvo

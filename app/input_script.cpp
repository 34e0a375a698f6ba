#include "app/input_script.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

namespace {

glm::vec2 ReadPoint(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw InputScriptError(where + ": a position is [x, y] in screen pixels");
    return {value[0].get<float>(), value[1].get<float>()};
}

}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw InputScriptError(source + ": not JSON: " + e.what());
    }
    if (!doc.is_array()) throw InputScriptError(source + ": the script is a JSON list of events");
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
                if (!item["finger"].is_number_integer())
                    throw InputScriptError(where + ": \"finger\" is an integer");
                e.finger = item["finger"].get<int>();
            }
        } else if (item.contains("back")) {
            e.kind = Event::Kind::Back;
        } else {
            throw InputScriptError(where + ": an event has press, move, release, click, touch or back");
        }
        script._events.push_back(e);
    }
    std::stable_sort(script._events.begin(), script._events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return script;
}

InputScript InputScript::Load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw InputScriptError(file + ": cannot read the input script");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file);
}

void InputScript::Feed(Engine& engine, double now) {
    Input& input = engine.GetInput();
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

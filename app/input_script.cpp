/*
 * Turns the JSON text of a script or recording into a time-ordered queue of events, then hands
 * them to the engine's input tick by tick. Parse checks the whole document and throws
 * InputScriptError at the first slip, so a run does not start on half a script; Load reads a file
 * and passes its text on. CountTicks then gives events in seconds their ticks, or checks ticks as
 * written, and must run before EndTick is read. Feed takes due events off the queue, so a script
 * plays once.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/options.h"
#include "platform/input.h"
#include "platform/json_reader.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ticks.h"
#include "platform/ui.h"

namespace salvo {

namespace {

constexpr JsonLimits kScriptLimits{InputScript::kMaxBytes, 8, InputScript::kMaxEvents};
constexpr size_t kMaxEvents = InputScript::kMaxEvents;
constexpr int kMaxFinger = 9;
// A position is a point of the screen, edges included: a finger cannot land beside it.
glm::vec2 ReadPoint(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw InputScriptError(where + ": a position is [x, y] in screen pixels");
    const double x = value[0].get<double>(), y = value[1].get<double>();
    // Compared as doubles, before narrowing to float, so a value a hair outside is not rounded
    // onto the edge. On the 1080 x 1920 screen [1080, 1920] passes and [1080.5, 0] does not.
    if (!(x >= 0 && x <= kScreenWidth && y >= 0 && y <= kScreenHeight))
        throw InputScriptError(where + ": the position " + value.dump() + " is outside the " +
                               std::to_string(static_cast<int>(kScreenWidth)) + " x " +
                               std::to_string(static_cast<int>(kScreenHeight)) + " screen");
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Every field an event may have, of any kind.
constexpr const char* kAllFields[] = {"t",     "tick",   "press", "move", "release", "click",
                                      "touch", "finger", "at",    "back", "end"};

// The fields an event of each kind may have, its time ("t" or "tick") among them.
struct EventShape {
    const char* key;
    std::initializer_list<const char*> fields;
};
// Parse takes the first row an event matches, so one with both "press" and "move" is read as a
// press, and "move" is then reported as its unknown field. A new kind needs a row here, its name
// in kAllFields and a branch in Parse.
constexpr EventShape kShapes[] = {
    {"press", {"t", "tick", "press"}},
    {"move", {"t", "tick", "move"}},
    {"release", {"t", "tick", "release"}},
    {"click", {"t", "tick", "click"}},
    {"touch", {"t", "tick", "touch", "finger", "at"}},
    {"back", {"t", "tick", "back"}},
    {"end", {"t", "tick", "end"}},
};
// The most ticks a script may name: its longest time at the shortest tick (CountTicks holds each
// to the script's time at the run's own tick).
constexpr int64_t kMostTicks = static_cast<int64_t>(InputScript::kMaxSeconds / Options::kMinDt);

// The "run" of a recording, every field checked as the command line checks the flag it stands
// for: a replay must not play another game than the one recorded, nor one the command line
// would refuse.
InputScript::Run ReadRun(const nlohmann::json& run, const std::string& source) {
    const std::string where = source + ": \"run\"";
    if (!run.is_object()) throw InputScriptError(where + " is an object of the recorded run's options");
    InputScript::Run r;
    // Scratch options that ApplyFlag fills; the converted values are copied from here into `r`.
    // CheckMode is not run on them, so fields are judged one by one.
    Options checked;
    // The field's value through the command line's own check of `flag`.
    auto apply = [&](const std::string& field, const char* flag, const std::optional<std::string>& value) {
        std::string error;
        if (!ApplyFlag(checked, flag, value, Host::Desktop, error))
            throw InputScriptError(where + ": \"" + field + "\": " + error);
    };
    for (const auto& entry : run.items()) {
        // Named, not bound: a lambda below reads the value, which clang 14 cannot capture from a
        // structured binding.
        const std::string& key = entry.key();
        const nlohmann::json& value = entry.value();
        const std::string field = where + ": \"" + key + "\"";
        auto text = [&](std::initializer_list<const char*> allowed) {
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string("\"") + a + "\"";
            if (value.is_string())
                for (const char* a : allowed)
                    if (value.get<std::string>() == a) return value.get<std::string>();
            throw InputScriptError(field + " is one of " + list + ", not " + value.dump());
        };
        if (key == "scene") {
            if (!value.is_string() || value.get<std::string>().empty())
                throw InputScriptError(field + " is a scene's build index or name, as text");
            r.scene = value.get<std::string>();
        } else if (key == "seed") {
            if (!value.is_number_unsigned()) throw InputScriptError(field + " is a whole number from 0");
            apply(key, "--seed", value.dump());
            r.seed = checked.seed;
        } else if (key == "dt") {
            if (!value.is_number()) throw InputScriptError(field + " is the tick length, in seconds");
            // The JSON library prints a double with enough digits to read back as the same double,
            // so the trip through text leaves the recorded tick length unchanged. ApplyFlag holds
            // it to the range from 1/1000 to 1.
            apply(key, "--dt", value.dump());
            r.dt = checked.dt;
        } else if (key == "autoplay") {
            // Has its own list because "" stands here for a run without a bot, while the
            // --autoplay flag refuses an empty value.
            r.autoplay = text({"", "decline", "watch", "replay"});
        } else if (key == "bot-skill") {
            if (!value.is_string()) throw InputScriptError(field + " is the bot's skill, as text");
            apply(key, "--bot-skill", value.get<std::string>());
            r.botSkill = checked.botSkill;
        } else if (key == "ads") {
            // "window" is a choice for recordings alone: --ads takes reward or close, so this
            // field cannot go through `apply`.
            r.ads = text({"close", "reward", "window"});
        } else if (key == "prefs") {
            if (!value.is_object()) throw InputScriptError(field + " is an object of stored values");
            for (const auto& [name, stored] : value.items()) {
                if (!stored.is_number_integer())
                    throw InputScriptError(field + ": \"" + name + "\" is a 32-bit integer");
                // --pref splits at the first '=', so an empty name or one holding '=' is refused:
                // "a=b" with 5 becomes "a=b=5", whose value part "b=5" is no number. The flag also
                // holds the number to 32 bits.
                apply(key, "--pref", name + "=" + stored.dump());
            }
            for (const auto& [name, stored] : checked.prefs) r.prefs[name] = stored;
        } else {
            throw InputScriptError(where + ": unknown field \"" + key +
                                   "\" (a run has scene, seed, dt, autoplay, bot-skill, ads, prefs)");
        }
    }
    // The scene is the one field that must be there. The others keep Run's defaults when absent,
    // such as seed 1 and a tick of 1/60 s.
    if (r.scene.empty()) throw InputScriptError(where + ": \"scene\" is missing");
    return r;
}

std::string TimeLimitText() {
    return "past the " + std::to_string(static_cast<int64_t>(InputScript::kMaxSeconds / 3600)) +
           " h a script may last";
}

}  // namespace

// Reads both forms with one loop, a recording being reduced to its list once its run is read. An
// empty list is a valid script with nothing to feed. Events in seconds leave here without their
// ticks, since the tick length is not known yet.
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
    InputScript script;
    script._source = source;
    if (doc.is_object()) {
        // A recording: its run, then its events.
        for (const auto& [key, value] : doc.items())
            if (key != "run" && key != "events")
                throw InputScriptError(source + ": unknown field \"" + key +
                                       "\" (a recording has run, events)");
        if (!doc.contains("run") || !doc.contains("events"))
            throw InputScriptError(source + ": a recording has \"run\" and \"events\"");
        script._run = ReadRun(doc["run"], source);
        // Moved out through a local because the list is part of the document it is about to
        // replace. From here on `doc` is the list of events in both forms.
        nlohmann::json events = std::move(doc["events"]);
        doc = std::move(events);
    }
    if (!doc.is_array())
        throw InputScriptError(source + ": the script is a JSON list of events, or a recording");
    if (doc.size() > kMaxEvents)
        throw InputScriptError(source + ": has " + std::to_string(doc.size()) + " events, more than the " +
                               std::to_string(kMaxEvents) + " a script may hold");
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& item = doc[i];
        std::string where = source + ": event " + std::to_string(i);
        if (!item.is_object()) throw InputScriptError(where + ": an event is an object");
        // Stays null when no kind matches, which is reported only after the field names are
        // checked, so that a misspelt "pres" is named instead of a missing kind.
        const EventShape* shape = nullptr;
        for (const EventShape& k : kShapes)
            if (!shape && item.contains(k.key)) shape = &k;
        // One event does one thing: a second kind or a misspelt field is an error, not ignored,
        // and it is named before anything it may have left missing.
        for (const auto& [key, value] : item.items()) {
            bool known = false;
            if (shape) {
                for (const char* f : shape->fields) known = known || key == f;
            } else {
                for (const char* f : kAllFields) known = known || key == f;
            }
            if (known) continue;
            std::string list;
            if (shape) {
                for (const char* f : shape->fields)
                    if (std::string_view(f) != "tick")
                        list += (list.empty() ? "" : ", ") +
                                std::string(std::string_view(f) == "t" ? "t or tick" : f);
            }
            throw InputScriptError(where + ": unknown field \"" + key + "\" (" +
                                   (shape ? "a " + std::string(shape->key) + " event has " + list
                                          : std::string("an event has t (or tick) and one of press, move, "
                                                        "release, click, touch, back or end")) +
                                   ")");
        }
        Event e;
        if (item.contains("t") && item.contains("tick"))
            throw InputScriptError(where + ": an event has \"t\" or \"tick\", not both");
        const bool inTicks = item.contains("tick");
        if (!inTicks && !item.contains("t"))
            throw InputScriptError(where + ": \"t\" (seconds of game time) is missing");
        // Event 0 sets the choice and later events must follow it. The order check below reads the
        // same field from an event and the one before it, so a mix would leave it nothing to
        // compare.
        if (i > 0 && inTicks != script._inTicks)
            throw InputScriptError(where + ": \"" + (inTicks ? "tick" : "t") + "\" where event 0 gives \"" +
                                   (inTicks ? "t" : "tick") +
                                   "\" (a script gives one or the other throughout)");
        script._inTicks = inTicks;
        const char* key = inTicks ? "tick" : "t";
        const nlohmann::json& when = item[key];
        if (inTicks) {
            // An unsigned number too large for int64_t turns negative in the conversion, so it is
            // refused here as well.
            if (!when.is_number_integer() || when.get<int64_t>() < 0)
                throw InputScriptError(where + ": \"tick\" is a tick's number, from 0, not " + when.dump());
            // A first bound that does not depend on the run's own tick, which is unknown here:
            // 86400 s at 1/1000 s gives 86,400,000 ticks. CountTicks applies the tighter one.
            if (when.get<int64_t>() > kMostTicks)
                throw InputScriptError(where + ": \"tick\" is " + when.dump() + ", " + TimeLimitText());
            e.tick = when.get<int64_t>();
        } else {
            if (!when.is_number())
                throw InputScriptError(where + ": \"t\" is seconds of game time, not " + when.dump());
            if (when.get<double>() < 0)
                throw InputScriptError(where + ": \"t\" is " + when.dump() + ", before the run starts");
            if (when.get<double>() > kMaxSeconds)
                throw InputScriptError(where + ": \"t\" is " + when.dump() + " s, " + TimeLimitText());
            e.t = when.get<double>();
        }
        // The place in the list as written, with the end event counted, so CountTicks can still
        // name the right event when the queue's own positions differ.
        e.index = i;
        // The list is the order things happen in: one out of place is a slip in the script, and
        // sorting it quietly would replay something else than was written.
        if (i > 0 &&
            (inTicks ? e.tick < doc[i - 1]["tick"].get<int64_t>() : e.t < doc[i - 1]["t"].get<double>()))
            throw InputScriptError(where + ": \"" + key + "\" is " + when.dump() + ", before event " +
                                   std::to_string(i - 1) + "'s " + doc[i - 1][key].dump() +
                                   " (events come in time order)");
        // Reached by an event whose fields are all known but name no kind, such as {"t": 1,
        // "finger": 0}.
        if (!shape)
            throw InputScriptError(where + ": an event has press, move, release, click, touch, back or end");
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
            // Without "finger" the touch belongs to finger 0, Event's default.
            if (item.contains("finger")) {
                const auto& finger = item["finger"];
                if (!finger.is_number_integer() || finger.get<int64_t>() < 0 ||
                    finger.get<int64_t>() > kMaxFinger)
                    throw InputScriptError(where + ": \"finger\" is an integer from 0 to " +
                                           std::to_string(kMaxFinger));
                e.finger = item["finger"].get<int>();
            }
        } else if (item.contains("back")) {
            // A press of Back is said with true; anything else is a slip, not a press.
            if (item["back"] != true) throw InputScriptError(where + ": \"back\" is true");
            e.kind = Event::Kind::Back;
        } else {
            if (item["end"] != true) throw InputScriptError(where + ": \"end\" is true");
            if (script._end) throw InputScriptError(where + ": the script has ended already");
            // Kept beside the queue: its kind is still the default Press, so Feed would play it as
            // a press at (0, 0) if it were pushed with the others. Done() and Remaining() do not
            // count it.
            script._end = e;
            continue;
        }
        script._events.push_back(e);
    }
    return script;
}

InputScript InputScript::Load(const std::string& file, const std::string& displayName) {
    const std::string& name = displayName.empty() ? file : displayName;
    std::string text;
    try {
        text = ReadJsonText(file, name, kScriptLimits);
    } catch (const JsonError& e) {
        throw InputScriptError(name + ": cannot read the input script: " + e.Reason());
    }
    return Parse(text, name);
}

// Seconds are recounted from `t`, not from an earlier tick, so a change of tick length does not
// round twice. A later time cannot land in an earlier tick, so the queue keeps the order Feed
// relies on.
void InputScript::CountTicks(double tickSeconds) {
    if (_countedWith == tickSeconds) return;
    _countedWith = tickSeconds;
    if (!_inTicks) {
        for (Event& e : _events) e.tick = TicksFor(e.t, tickSeconds);
        if (_end) _end->tick = TicksFor(_end->t, tickSeconds);
        return;
    }
    // Ticks are counted as written: at a long tick, a large number is a long time.
    const int64_t most = TicksFor(kMaxSeconds, tickSeconds);
    // Parse's bound was for the shortest tick, this one is for the run's. At a tick of 1 s a day
    // has 86400 ticks, so an event at tick 100000, which Parse lets through, is refused here.
    auto check = [&](const Event& e) {
        if (e.tick > most)
            throw InputScriptError(_source + ": event " + std::to_string(e.index) + ": \"tick\" is " +
                                   std::to_string(e.tick) + ", " + TimeLimitText() + " (" +
                                   std::to_string(most) + " ticks of this run)");
    };
    for (const Event& e : _events) check(e);
    if (_end) check(*_end);
}

void InputScript::Feed(Engine& engine, int64_t tick) {
    Feed(engine, tick, engine.GetInput());
}

// Meant to be called once a tick, with rising numbers: a second call in the same tick would
// already release the clicks of the first.
void InputScript::Feed(Engine& engine, int64_t tick, Input& input) {
    if (!_countedWith) CountTicks(engine.TickLength());
    // Last call's clicks are released before this tick's events, so a click in the very next tick
    // starts with the pointer up. A click at tick 60 is pressed by Feed(60) and released by
    // Feed(61).
    for (glm::vec2 p : _pendingRelease) input.PointerUp(p);
    _pendingRelease.clear();
    // Due means at or before this tick, so an event at tick 0, or at a tick that was passed over,
    // still goes in. The queue is in time order, so looking at its front is enough.
    while (!_events.empty() && _events.front().tick <= tick) {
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
                // Looked up when the click is due, not when the script loads, so the path may name
                // an entity the game makes during the run.
                Entity* target = engine.Find(e.path);
                auto* rect = target ? target->GetComponent<RectTransform>() : nullptr;
                // A click that finds no target is logged and dropped, and the run goes on. No
                // press is sent, so no release is queued.
                if (!target || !target->ActiveInHierarchy() || !rect) {
                    engine.GetLog().Write("input: no active UI entity \"" + e.path + "\" to click");
                    break;
                }
                // The point is fixed at the press: the release goes to the same place even if the
                // entity has moved by then.
                glm::vec2 at = rect->ScreenCenter();
                input.PointerDown(at);
                _pendingRelease.push_back(at);
                break;
            }
        }
    }
}

}  // namespace salvo

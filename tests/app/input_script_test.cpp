// Scripted input and recordings.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/input_feed.h"
#include "app/options.h"
#include "app/session.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "scenes/ui_builders.h"

namespace salvo {
namespace {

// Each text is parsed under the name "s.json" and must throw InputScriptError with a message that
// starts with that name. Parsing stops at the first error, so a case should hold a single mistake,
// or the message it expects depends on which check runs first. Events are counted from 0: in the
// list with times 1, 1 and 0.5, the third event is the one out of order, and the message calls it
// event 2.
TEST(InputScript, ParseErrorsNameTheSourceAndTheEvent) {
    struct Case {
        const char* json;
        // The start of the message, not all of it. An entry may stop early where the rest is the
        // JSON library's wording or a list of allowed fields, as "s.json: not JSON: " does.
        const char* error;
    };
    // Numbers are caught at different stages. 5e308 is above the largest double, about 1.8e308, so
    // reading the JSON fails, at column 21 counted from 1. 1e300 fits a double and gets as far as
    // the screen check. 3000000000 is a good whole number but is past 2147483647, the top of a
    // 32-bit integer. Tick 100000000000 is over the 24 h limit even at the shortest --dt of 1/1000
    // s: it would be 100000000 s against 86400 s.
    const Case cases[] = {
        {"[", "s.json: not JSON: "},
        {R"(5)", "s.json: the script is a JSON list of events, or a recording"},
        {R"({"t": 0})", "s.json: unknown field \"t\" (a recording has run, events)"},
        {R"({"run": {"scene": "2"}})", "s.json: a recording has \"run\" and \"events\""},
        {R"({"run": {"seed": 1}, "events": []})", "s.json: \"run\": \"scene\" is missing"},
        {R"({"run": {"scene": "2", "seed": -1}, "events": []})",
         "s.json: \"run\": \"seed\" is a whole number"},
        // A run's values go through the command line's own checks of the flags they stand for.
        {R"({"run": {"scene": "2", "dt": 0}, "events": []})",
         "s.json: \"run\": \"dt\": --dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not "
         "\"0\""},
        {R"({"run": {"scene": "2", "dt": 1e-300}, "events": []})",
         "s.json: \"run\": \"dt\": --dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not "
         "\"1e-300\""},
        {R"({"run": {"scene": "2", "dt": 0.00001}, "events": []})",
         "s.json: \"run\": \"dt\": --dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not "
         "\"1e-05\""},
        {R"({"run": {"scene": "2", "dt": -0.5}, "events": []})",
         "s.json: \"run\": \"dt\": --dt takes seconds"},
        {R"({"run": {"scene": "2", "bot-skill": "superb"}, "events": []})",
         "s.json: \"run\": \"bot-skill\": --bot-skill takes"},
        {R"({"run": {"scene": "2", "prefs": {"": 5}}, "events": []})",
         "s.json: \"run\": \"prefs\": --pref takes KEY=INT with a 32-bit integer, not \"=5\""},
        {R"({"run": {"scene": "2", "prefs": {"coin": 3000000000}}, "events": []})",
         "s.json: \"run\": \"prefs\": --pref takes KEY=INT with a 32-bit integer, not \"coin=3000000000\""},
        {R"({"run": {"scene": "2", "ads": "maybe"}, "events": []})",
         "s.json: \"run\": \"ads\" is one of \"close\", \"reward\", \"window\", not \"maybe\""},
        {R"({"run": {"scene": "2", "prefs": {"coin": 1.5}}, "events": []})",
         "s.json: \"run\": \"prefs\": \"coin\" is a 32-bit integer"},
        {R"({"run": {"scene": "2", "fps": 30}, "events": []})", "s.json: \"run\": unknown field \"fps\""},
        {R"([{"t": 1, "end": false}])", "s.json: event 0: \"end\" is true"},
        {R"([{"t": 1, "end": true}, {"t": 2, "end": true}])",
         "s.json: event 1: the script has ended already"},
        {R"([{"t": 0, "back": true}, 3])", "s.json: event 1: an event is an object"},
        {R"([{"press": [1, 2]}])", "s.json: event 0: \"t\" (seconds of game time) is missing"},
        {R"([{"t": "soon", "back": true}])", "s.json: event 0: \"t\" is seconds of game time, not \"soon\""},
        {R"([{"t": -1, "back": true}])", "s.json: event 0: \"t\" is -1, before the run starts"},
        // Back is pressed with true, and nothing else.
        {R"([{"t": 0, "back": false}])", "s.json: event 0: \"back\" is true"},
        {R"([{"t": 0, "back": 0}])", "s.json: event 0: \"back\" is true"},
        {R"([{"t": 0, "back": null}])", "s.json: event 0: \"back\" is true"},
        {R"([{"t": 0, "back": "no"}])", "s.json: event 0: \"back\" is true"},
        // A time past a day would make a run that never ends.
        {R"([{"t": 1e9, "end": true}])",
         "s.json: event 0: \"t\" is 1000000000.0 s, past the 24 h a script may last"},
        {R"([{"tick": 100000000000, "end": true}])",
         "s.json: event 0: \"tick\" is 100000000000, past the 24 h a script may last"},
        {R"([{"t": 0, "back": true}, {"t": 0, "move": [1, "2"]}])",
         "s.json: event 1: a position is [x, y] in screen pixels"},
        {R"([{"t": 0, "click": ""}])", "s.json: event 0: \"click\" names a UI entity by its path"},
        {R"([{"t": 0, "click": 5}])", "s.json: event 0: \"click\" names a UI entity by its path"},
        {R"([{"t": 0, "touch": "hold", "at": [1, 2]}])", "s.json: event 0: \"touch\" is down, move or up"},
        {R"([{"t": 0, "touch": "down"}])", "s.json: event 0: a touch needs \"at\""},
        {R"([{"t": 0, "touch": "up", "at": [1, 2], "finger": 0.5}])",
         "s.json: event 0: \"finger\" is an integer"},
        {R"([{"t": 0, "jump": true}])",
         "s.json: event 0: unknown field \"jump\" (an event has t (or tick) and one of press, move, release, "
         "click, touch, back or end)"},
        {R"([{"t": 0, "back": true}, {"t": 1, "pres": [1, 2]}])", "s.json: event 1: unknown field \"pres\""},
        {R"([{"time": 1, "back": true}])", "s.json: event 0: unknown field \"time\""},
        {R"([{"t": 0, "finger": 1}])",
         "s.json: event 0: an event has press, move, release, click, touch, back or end"},
        {R"([{"t": 1, "back": true}, {"t": 1, "back": true}, {"t": 0.5, "back": true}])",
         "s.json: event 2: \"t\" is 0.5, before event 1's 1 (events come in time order)"},
        {R"([{"t": 0, "press": [1081, 2]}])",
         "s.json: event 0: the position [1081,2] is outside the 1080 x 1920 screen"},
        {R"([{"t": 0, "back": true}, {"t": 0, "touch": "down", "at": [5, -1]}])",
         "s.json: event 1: the position [5,-1] is outside the 1080 x 1920 screen"},
        {R"([{"t": 1e999, "back": true}])",
         "s.json: not JSON: line 1, column 8: the number 1e999 is too large"},
        {R"([{"t": 0, "press": [5e308, 1]}])",
         "s.json: not JSON: line 1, column 21: the number 5e308 is too large"},
        {R"([{"t": 0, "t": 1, "back": true}])", "s.json: [0].t: is given twice"},
        {R"([{"t": 0, "press": [1, 2], "move": [3, 4]}])",
         "s.json: event 0: unknown field \"move\" (a press event has t or tick, press)"},
        {R"([{"t": 0, "touch": "up", "at": [1, 2], "fnger": 1}])",
         "s.json: event 0: unknown field \"fnger\" (a touch event has t or tick, touch, finger, at)"},
        {R"([{"t": 0, "touch": "up", "at": [1, 2], "finger": 12}])",
         "s.json: event 0: \"finger\" is an integer from 0 to 9"},
        {R"([{"t": 0, "press": [1e300, 2]}])", "s.json: event 0: the position [1e+300,2] is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // Returning from Parse at all is the failure here, so the next line reports it.
            // ADD_FAILURE lets the loop go on to the other cases, and the trace above says which
            // text was accepted.
            InputScript::Parse(c.json, "s.json");
            ADD_FAILURE() << "no error";
        } catch (const InputScriptError& e) {
            // rfind with position 0 can match only at the very start, so 0 means the message
            // begins with the expected text. A plain find would also accept the text further in.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// An event goes into the first tick at or after its time: at 1/60 s ticks, 0.1 s is tick 6.
TEST(InputScript, EventsAreFedInTimeOrderWhenDue) {
    Options o;
    o.prefsPath = ":memory:";
    Session session(o);
    Engine& engine = session.GetEngine();
    InputScript script = InputScript::Parse(
        R"([{"t": 0.1, "press": [10, 20]}, {"t": 0.3, "move": [20, 30]}, {"t": 0.5, "release": [30, 40]}])",
        "s.json");
    // Seconds become tick numbers with the engine's own tick length before the first feed: 0.1,
    // 0.3 and 0.5 s are ticks 6, 18 and 30. Feed then takes a tick number, and the Frame after it
    // is where the input shows, so the order is count, feed, frame.
    script.CountTicks(engine.TickLength());
    script.Feed(engine, 5);
    EXPECT_EQ(script.Remaining(), 3u) << "fed before its tick";
    script.Feed(engine, 6);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().GetMouseButtonDown());
    EXPECT_EQ(engine.GetInput().MousePosition(), glm::vec2(10, 20));
    EXPECT_EQ(script.Remaining(), 2u);
    // The jump from tick 6 to tick 36 leaves both the move of tick 18 and the release of tick 30
    // overdue. One Feed must hand over both, in order, so the frame ends at the release's position
    // (30, 40) and nothing remains.
    script.Feed(engine, 36);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().GetMouseButtonUp());
    EXPECT_EQ(engine.GetInput().MousePosition(), glm::vec2(30, 40));
    EXPECT_TRUE(script.Done());
}

// A script gives its times as seconds or as tick numbers, one or the other throughout; seconds
// are counted in the run's tick, from the seconds as written.
TEST(InputScript, TimesAreSecondsOrTicksAndSecondsBecomeTicksOnce) {
    InputScript ticks =
        InputScript::Parse(R"([{"tick": 3, "back": true}, {"tick": 7, "end": true}])", "s.json");
    ticks.CountTicks(1.0 / 30);
    EXPECT_EQ(ticks.EndTick(), 7) << "a tick's number is the tick whatever its length";
    InputScript seconds =
        InputScript::Parse(R"([{"t": 0.05, "back": true}, {"t": 0.3, "end": true}])", "s.json");
    // 0.3 s is a whole number of ticks at each of these lengths, so a rounding slip would show as
    // an end one tick off: 0.3 / 0.02 must give 15, not 16. The first length comes again at the
    // end to show that a recount starts from the written seconds, not from the ticks of the count
    // before.
    const std::pair<double, int64_t> counts[] = {{1.0 / 60, 18}, {1.0 / 30, 9}, {0.02, 15}, {1.0 / 60, 18}};
    for (auto [tick, end] : counts) {
        seconds.CountTicks(tick);
        EXPECT_EQ(seconds.EndTick(), end) << tick;
    }
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"([{"t": 1, "back": true}, {"tick": 90, "back": true}])",
         "s.json: event 1: \"tick\" where event 0 gives \"t\" (a script gives one or the other throughout)"},
        {R"([{"t": 1, "tick": 60, "back": true}])",
         "s.json: event 0: an event has \"t\" or \"tick\", not both"},
        {R"([{"tick": 1.5, "back": true}])", "s.json: event 0: \"tick\" is a tick's number, from 0, not 1.5"},
        {R"([{"tick": -1, "back": true}])", "s.json: event 0: \"tick\" is a tick's number, from 0, not -1"},
        {R"([{"tick": 5, "back": true}, {"tick": 4, "back": true}])",
         "s.json: event 1: \"tick\" is 4, before event 0's 5 (events come in time order)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            InputScript::Parse(c.json, "s.json");
            ADD_FAILURE() << "no error";
        } catch (const InputScriptError& e) {
            // These messages are compared whole, unlike the prefixes of the error table above, so
            // a change to the wording's tail breaks this test too.
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(InputScript, AClickPressesTheCentreOfTheElementAndReleasesItAFrameLater) {
    Options o;
    o.prefsPath = ":memory:";
    Session session(o);
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());
    int taps = 0, others = 0;
    {
        // The scope closes with the block, so building is over before the next frame runs. The
        // buttons' callbacks hold references to taps and others, which is why the counters are
        // declared outside it.
        Engine::BuildScope scope(engine);
        Scene& scene = engine.ActiveScene();
        Entity& canvas = ui::MakeCanvas(scene, "Overlay", 1000);
        // The panel is anchored off centre and shifted, and the button is anchored again inside
        // it. The click can land only if the centre is worked out through the parents; the second
        // button outside the panel would count a tap gone astray.
        Entity& panel = ui::Box(scene, canvas, "Panel", {0.3f, 0.7f}, {40, -20}, {500, 400});
        ui::MakeButton(scene, panel, "Tap", "go", {0.25f, 0.5f}, {0, 0}, {200, 120}, ui::kGreen,
                       [&] { ++taps; });
        ui::MakeButton(scene, canvas, "Other", "no", {0.7f, 0.2f}, {0, 0}, {200, 120}, ui::kRed,
                       [&] { ++others; });
    }
    engine.Frame();
    const glm::vec2 centre = engine.Find("Overlay/Panel/Tap")->GetComponent<RectTransform>()->ScreenCenter();

    InputScript script = InputScript::Parse(R"([{"t": 0, "click": "Overlay/Panel/Tap"}])", "s.json");
    // The click's time is 0, so it is already due at tick 2. One click event takes two feeds: this
    // one gives the press, and the script is not done until the feed for the next tick gives the
    // release. The button's callback runs on the release, so taps is still 0 after the first
    // frame.
    script.Feed(engine, 2);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().Raw().pressed);
    EXPECT_TRUE(engine.GetInput().PointerClaimed()) << "the button takes the press";
    EXPECT_EQ(engine.GetInput().MousePosition(), centre);
    EXPECT_FALSE(script.Done());
    EXPECT_EQ(taps, 0);
    script.Feed(engine, 3);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().Raw().released);
    EXPECT_EQ(engine.GetInput().MousePosition(), centre);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(others, 0);

    // A click on something hidden or absent presses nothing and says so.
    engine.Find("Overlay/Panel")->SetActive(false);
    // Only the parent panel was switched off, not the button itself, so this checks that the click
    // looks at the whole chain of parents. The message is expected as the last log line, so
    // nothing may log after it in this frame.
    InputScript hidden = InputScript::Parse(R"([{"t": 0, "click": "Overlay/Panel/Tap"}])", "s.json");
    hidden.Feed(engine, 6);
    engine.Frame();
    EXPECT_FALSE(engine.GetInput().Raw().pressed);
    EXPECT_EQ(engine.GetLog().Lines().back(), "input: no active UI entity \"Overlay/Panel/Tap\" to click");
}

// The window's events go in at the next tick and are written down with that tick's number (moves
// that a later move of the same tick replaces are left out); the recording, read back as a script,
// feeds the same events into the same ticks, and so does one of the seconds the game wrote before.
TEST(InputScript, ARecordingFeedsWhatTheRunReceivedIntoTheSameTicks) {
    // What one tick showed to the game. The defaulted comparison is exact, floats included, so two
    // runs are equal only when every tick agrees in number, buttons, position and mouse axis.
    struct Seen {
        int64_t tick;
        bool pressed, held, released;
        glm::vec2 position;
        float axisX;
        bool operator==(const Seen&) const = default;
    };
    // Plays `ticks` ticks, the window's events given before some of them, and notes what each
    // tick's input showed.
    auto play = [](InputScript script, bool host, nlohmann::json* recording) {
        Options o;
        o.prefsPath = ":memory:";
        o.record = true;
        // The script is put straight into the plan instead of being read from a file, so the live
        // run can pass an empty one and the replays a parsed one. All other options are the same
        // for each run, which leaves the input as the only difference.
        RunPlan plan = PlanRun(o, RunHost::Headless);
        plan.script = std::move(script);
        Session session(std::move(plan));
        Engine& engine = session.GetEngine();
        InputFeed& feed = session.Feed();
        std::vector<Seen> seen;
        for (int tick = 1; tick <= 12; ++tick) {
            // Host events are given before Frame, so they belong to the tick about to run and are
            // recorded with its number. In tick 5 the move to (160, 210) replaces the one to (120,
            // 200), while Back is kept beside it.
            if (host && tick == 3) feed.Host({{InputEvent::Kind::PointerDown, {100, 200}, 0}});
            if (host && tick == 5)
                feed.Host({{InputEvent::Kind::PointerMove, {120, 200}, 0},
                           {InputEvent::Kind::PointerMove, {160, 210}, 0},
                           {InputEvent::Kind::Back, {}, 0}});
            if (host && tick == 9) feed.Host({{InputEvent::Kind::PointerUp, {170, 210}, 0}});
            engine.Frame();
            const Input& in = engine.GetInput();
            seen.push_back({engine.GetTime().realTicks, in.GetMouseButtonDown(), in.GetMouseButton(),
                            in.GetMouseButtonUp(), in.MousePosition(), in.GetAxis("Mouse X")});
        }
        // Taken after the last tick, so the recording ends at tick 12, and copied out before the
        // session that owns the feed goes away.
        if (recording) *recording = feed.RecordingSoFar();
        return seen;
    };
    nlohmann::json recording;
    const std::vector<Seen> live = play(InputScript{}, true, &recording);
    const auto& events = recording["events"];
    ASSERT_EQ(events.size(), 5u) << events.dump();  // press, one move, back, release, end
    EXPECT_EQ(events[0]["press"], nlohmann::json::array({100.0, 200.0}));
    EXPECT_EQ(events[0]["tick"], 3);
    EXPECT_EQ(events[1]["move"], nlohmann::json::array({160.0, 210.0}));
    EXPECT_EQ(events[2]["back"], true);
    EXPECT_EQ(events[4]["end"], true);
    // The end is the last tick played, not the last input at tick 9, so a replay runs the three
    // quiet ticks as well.
    EXPECT_EQ(events[4]["tick"], 12);
    EXPECT_EQ(recording["run"]["scene"], "0");
    EXPECT_EQ(recording["run"]["seed"], 1);

    InputScript replay = InputScript::Parse(recording.dump(), "recording.json");
    // This must stop the test on failure, since the next line reads the recorded tick length
    // through it.
    ASSERT_TRUE(replay.RecordedRun());
    replay.CountTicks(replay.RecordedRun()->dt);
    EXPECT_EQ(replay.EndTick(), 12);
    EXPECT_EQ(play(replay, false, nullptr), live);

    // The same recording as the game wrote it in seconds: each tick's time, to the microsecond
    // where that still fell in the same tick, and the exact time otherwise.
    nlohmann::json inSeconds = recording;
    for (auto& e : inSeconds["events"]) {
        const double now = static_cast<double>(e["tick"].get<int64_t>()) / 60.0;
        const double rounded = std::round(now * 1e6) / 1e6;
        // Tick 5 is 0.083333 s when rounded, which times 60 is 4.99998 and still falls in tick 5.
        // Tick 7 would round up to 0.116667 s, or 7.00002 ticks, and slip into tick 8, so such a
        // tick keeps its exact time.
        e["t"] = rounded * 60.0 <= static_cast<double>(e["tick"].get<int64_t>()) ? rounded : now;
        // An event with both "t" and "tick" is refused, so the tick goes once the time has been
        // worked out from it.
        e.erase("tick");
    }
    EXPECT_EQ(play(InputScript::Parse(inSeconds.dump(), "old.json"), false, nullptr), live);
}

// Every host (the window, the page, headless) runs the session's one frame: the host's input goes
// through the feed, which writes it down for a recording; a scripted run takes only its script's.
TEST(InputScript, EveryHostsFrameFeedsItsInputThroughTheFeed) {
    const std::string script = ::testing::TempDir() + "/salvo-frame-script.json";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before a session opens it.
    std::ofstream(script) << R"([{"tick": 2, "back": true}])";
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "played");
        Options o;
        o.prefsPath = ":memory:";
        o.record = true;
        if (scripted) o.inputFile = script;
        Session session(o);
        session.OpenFirstScene();
        using K = InputEvent::Kind;
        // A real-time step of exactly one tick's length runs one tick, so the press is recorded at
        // tick 1 and the release below at tick 2.
        session.Frame(FrameStep::RealTime(Engine::kTick, {{K::PointerDown, {100, 200}, 0}}));
        FrameStep tick = FrameStep::OneTick();
        tick.input = {{K::PointerUp, {100, 200}, 0}};
        session.Frame(std::move(tick));
        const nlohmann::json events = session.Feed().RecordingSoFar()["events"];
        if (scripted) {
            // Only the script's Back and the end are recorded: the press and release that the host
            // gave in both frames must leave no trace. The size is asserted first because the next
            // line indexes the list.
            ASSERT_EQ(events.size(), 2u) << events.dump();
            EXPECT_EQ(events[0], (nlohmann::json{{"tick", 2}, {"back", true}}));
        } else {
            ASSERT_EQ(events.size(), 3u) << events.dump();
            EXPECT_EQ(events[0], (nlohmann::json{{"tick", 1}, {"press", {100.0, 200.0}}}));
            EXPECT_EQ(events[1], (nlohmann::json{{"tick", 2}, {"release", {100.0, 200.0}}}));
        }
        EXPECT_EQ(events.back(), (nlohmann::json{{"tick", 2}, {"end", true}}));
    }
    std::filesystem::remove(script);
}

// On Linux a folder can be opened like a file and fails only when read, so without a check of its
// own it would look like an empty or broken script. The message must begin with the path just as
// it was given.
TEST(InputScript, AFolderIsNotAScript) {
    try {
        InputScript::Load(::testing::TempDir());
        ADD_FAILURE() << "no error";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()),
                  ::testing::TempDir() + ": cannot read the input script: not a file (it is a folder)");
    }
}

}  // namespace
}  // namespace salvo

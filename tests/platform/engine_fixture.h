// Shared pieces of the engine tests: a journal of hook calls, a component that writes every hook
// it receives into it (and can run extra work in any hook), and a fixture owning one engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop.h"

namespace salvo::testing {

// Lines like "A.create", in the order they happened.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines so far, and a fresh start.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Writes "<name>.<hook>" for each hook; `on[hook]` runs after the line is written. Per-frame
// hooks (physics, frame, late) are written only when `ticks` is set.
class Recorder : public Component {
  public:
    SALVO_KIND(Recorder, Component);
    Recorder(Journal& journal, std::string name, bool ticks = true)
        : _journal(&journal), _name(std::move(name)), _ticks(ticks) {}

    std::map<std::string, std::function<void()>> on;

    void OnCreate() override { Hook("create", true); }
    void OnActivate() override { Hook("activate", true); }
    void OnFirstFrame() override { Hook("firstframe", true); }
    void OnPhysicsStep() override { Hook("physics", _ticks); }
    void OnFrame() override { Hook("frame", _ticks); }
    void OnLateFrame() override { Hook("late", _ticks); }
    void OnDeactivate() override { Hook("deactivate", true); }
    void OnDestroy() override { Hook("destroy", true); }

    const std::string& Name() const { return _name; }

  private:
    void Hook(const char* hook, bool write) {
        if (write) _journal->Add(_name + "." + hook);
        if (auto it = on.find(hook); it != on.end() && it->second) it->second();
    }
    Journal* _journal;
    std::string _name;
    bool _ticks;
};

class EngineTest : public ::testing::Test {
  protected:
    Journal journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;

    Scene& SceneNow() { return engine.ActiveScene(); }
    // `count` ticks of the engine's tick (Engine::kTick unless a test chose another).
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    // An entity of the active scene with one recorder named `name`, made in a build scope.
    Recorder& Make(const std::string& name, Entity* parent = nullptr, bool ticks = true) {
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity(name, parent);
        return e.AddComponent<Recorder>(journal, name, ticks);
    }
};

using Lines = std::vector<std::string>;

}  // namespace salvo::testing

// A real engine with the game's build list, for tests that open level scenes and play frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/game_controller.h"
#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "core/ui_controller.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "scenes/game_scenes.h"

namespace salvo::testing {

inline constexpr double kFrame = Engine::kTick;

// Opens a scene at once and runs its first frame.
inline void Open(Engine& engine, int buildIndex) {
    engine.LoadSceneNow(buildIndex);
    engine.Frame();
}

// Ticks until `seconds` of real time have passed: the ticks those seconds last.
inline void RunFor(Engine& engine, double seconds) {
    const int64_t end = engine.GetTime().realTicks + engine.TicksFor(seconds);
    while (engine.GetTime().realTicks < end) engine.Frame();
}

inline Entity& Must(Engine& engine, std::string_view path) {
    Entity* e = engine.Find(path);
    if (!e) {
        ADD_FAILURE() << "no entity " << path;
        std::abort();
    }
    return *e;
}

inline bool Active(Engine& engine, std::string_view path) {
    return Must(engine, path).ActiveInHierarchy();
}

inline size_t Interstitials(Engine& engine) {
    return engine.Ads().Calls().Count("interstitial");
}

// How often the clip of that name has been started.
inline int Played(Engine& engine, std::string_view clip) {
    int n = 0;
    for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History())
        if (p.clip == clip) ++n;
    return n;
}

class LevelTest : public ::testing::Test {
  protected:
    LevelTest() { RegisterGame(engine); }

    Engine engine;

    void OpenLevel(int buildIndex = kFirstLevelScene) { Open(engine, buildIndex); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    MainController& Main() { return *MainController::instance; }
    UIController& Hud() { return *UIController::instance; }
    PrefStore& Prefs() { return engine.Prefs(); }
    void Press() { engine.GetInput().PointerDown({540.0f, 700.0f}); }
};

}  // namespace salvo::testing

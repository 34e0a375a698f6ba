// A real engine with the game's build list, opened on the front end's scenes.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "tests/core/level_fixture.h"

namespace salvo::testing {

class FrontEndTest : public ::testing::Test {
  protected:
    FrontEndTest() { RegisterGame(engine); }

    Engine engine;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    // Taps the UI entity at `path` as a player would: a press on its centre, a release a frame later.
    void Tap(std::string_view path) {
        glm::vec2 at = Must(engine, path).GetComponent<RectTransform>()->ScreenCenter();
        engine.GetInput().PointerDown(at);
        engine.Frame();
        engine.GetInput().PointerUp(at);
        engine.Frame();
    }
    void Back() {
        engine.GetInput().Back();
        engine.Frame();
    }
    const std::string& SceneName() { return engine.ActiveScene().Name(); }
};

}  // namespace salvo::testing

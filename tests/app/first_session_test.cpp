// What a new player meets on the real scenes: the runner's start, Back over dialogs, leaving a
// level, the evolution screen's skip and the end screens.
#include <gtest/gtest.h>

#include <string>

#include "app/session.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "runner/player.h"

namespace salvo {
namespace {

constexpr double kFrame = 1.0 / 60.0;

Options SceneOptions(const char* scene) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = scene;
    return o;
}

class FirstSession : public ::testing::Test {
  protected:
    std::unique_ptr<Session> session;
    Engine* engine = nullptr;

    void Open(const char* scene) {
        session.reset();  // one engine at a time
        session = std::make_unique<Session>(SceneOptions(scene));
        engine = &session->GetEngine();
        engine->LoadSceneNow(session->FirstScene());
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kFrame);
    }
    Entity* Find(const std::string& path) { return engine->ActiveScene().Find(path); }
    // A tap on the centre of a UI entity of the active scene, lifted a frame later.
    void Tap(const std::string& path) {
        Entity* e = Find(path);
        ASSERT_NE(e, nullptr) << path;
        glm::vec2 at = e->GetComponent<RectTransform>()->ScreenCenter();
        engine->GetInput().PointerDown(at);
        Frames(1);
        engine->GetInput().PointerUp(at);
        Frames(1);
    }
    void Back() {
        engine->GetInput().Back();
        Frames(1);
    }
    bool Shown(const std::string& path) {
        Entity* e = Find(path);
        return e && e->ActiveInHierarchy();
    }
};

// The start panel says "hold and drag": a press that goes on to drag starts the run and steers at
// once, before the finger lifts; a plain tap starts it too.
TEST_F(FirstSession, ThePressThatDragsStartsTheRunnerAndSteersIt) {
    Open("levels");
    Player* player = engine->FindComponent<Player>();
    ASSERT_NE(player, nullptr);
    const float x0 = player->GetEntity().Position().x;
    engine->GetInput().PointerDown({540, 900});
    Frames(1);
    EXPECT_TRUE(player->gamerun);
    EXPECT_FALSE(Shown("Canvas/Swipe"));
    EXPECT_TRUE(Shown("Canvas/InGame"));
    for (int i = 1; i <= 10; ++i) {
        engine->GetInput().PointerMove({540.0f + 20.0f * static_cast<float>(i), 900});
        Frames(1);
    }
    EXPECT_GT(player->GetEntity().Position().x, x0 + 1.0f);
    engine->GetInput().PointerUp({740, 900});
    Frames(2);
    EXPECT_TRUE(player->gamerun);

    Open("levels");
    player = engine->FindComponent<Player>();
    engine->GetInput().PointerDown({540, 900});
    engine->GetInput().PointerUp({540, 900});
    Frames(2);
    EXPECT_TRUE(player->gamerun);
    EXPECT_EQ(player->GetEntity().Position().x, x0);
}

// Back closes the topmost dialog only: the clear-data question goes, and the quit question does not
// open behind it; the next Back asks about quitting, and one more keeps the player in the game.
TEST_F(FirstSession, BackClosesOnlyTheTopmostDialog) {
    Open("Main");
    Tap("Canvas/Links/Clean");
    Frames(1);
    ASSERT_NE(engine->PersistentScene().Find("ClearDataDialog"), nullptr);
    Back();
    Frames(1);
    EXPECT_EQ(engine->PersistentScene().Find("ClearDataDialog"), nullptr);
    EXPECT_FALSE(Shown("Canvas/QuitDialog"));
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    Back();
    EXPECT_TRUE(Shown("Canvas/QuitDialog"));
    Back();
    EXPECT_FALSE(Shown("Canvas/QuitDialog"));
    EXPECT_FALSE(engine->QuitRequested());
}

}  // namespace
}  // namespace salvo

// Before the run starts, level 2 as a player meets it: the army stands while the offer is open,
// and the tap that answers the offer is not also the tap that starts the run.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/session.h"
#include "core/main_controller.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace salvo {
namespace {

constexpr double kFrame = Engine::kTick;

class LevelStartTest : public ::testing::Test {
  protected:
    LevelStartTest() : session(MakeOptions()), engine(session.GetEngine()) {
        engine.LoadSceneNow(session.FirstScene());
    }
    static Options MakeOptions() {
        Options o;
        o.prefsPath = ":memory:";
        o.scene = "2";
        return o;
    }
    // The ticks `seconds` of game time last.
    void RunFor(double seconds) {
        const int64_t until = engine.GetTime().gameTicks + engine.TicksFor(seconds);
        while (engine.GetTime().gameTicks < until) engine.Frame();
    }
    GameState State() const { return MainController::instance->GameState(); }
    Entity& Find(const std::string& path) {
        Entity* e = engine.Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    // Where the army's head and each of its rows stand.
    std::vector<glm::vec3> ArmyPositions() {
        std::vector<glm::vec3> out;
        for (const Entity* part : Find("Army").Children()) out.push_back(part->Position());
        return out;
    }
    glm::vec2 CenterOf(const std::string& path) {
        return Find(path).GetComponent<RectTransform>()->ScreenCenter();
    }
    void Tap(glm::vec2 at) {
        engine.GetInput().PointerDown(at);
        engine.GetInput().PointerUp(at);
        engine.Frame();
    }

    Session session;
    Engine& engine;
};

TEST_F(LevelStartTest, TheArmyStandsWhileTheOfferIsOpenAndAfterItIsDeclined) {
    RunFor(1.0);
    ASSERT_EQ(State(), GameState::None);
    const std::vector<glm::vec3> before = ArmyPositions();
    const std::string money = Find("Canvas/HUD/Money/MoneyCountText").GetComponent<Label>()->Text();
    // A drag on the open screen, away from the offer's buttons, does not steer it either.
    Input& input = engine.GetInput();
    input.PointerDown({100, 1800});
    RunFor(0.1);
    input.PointerMove({1000, 1800});
    RunFor(0.1);
    input.PointerUp({1000, 1800});
    RunFor(240.0);
    EXPECT_EQ(State(), GameState::None);
    EXPECT_EQ(ArmyPositions(), before);

    Tap(CenterOf("Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton"));
    RunFor(240.0);
    EXPECT_EQ(State(), GameState::Create);
    EXPECT_EQ(ArmyPositions(), before);
    EXPECT_EQ(Find("Canvas/HUD/Money/MoneyCountText").GetComponent<Label>()->Text(), money);
}

TEST_F(LevelStartTest, AQuickTapOnNoThanksLeavesTheTutorialForTheNextTap) {
    RunFor(1.0);
    Tap(CenterOf("Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton"));
    RunFor(0.5);
    EXPECT_EQ(State(), GameState::Create);
    EXPECT_FALSE(Find("Canvas/PowerUpCanvas/DoubleBulletRvPanel").ActiveInHierarchy());
    EXPECT_TRUE(Find("Canvas/GameStartTutorial").ActiveInHierarchy());

    Tap({540, 560});
    RunFor(0.5);
    EXPECT_EQ(State(), GameState::Gameplay);
    EXPECT_FALSE(Find("Canvas/GameStartTutorial").ActiveInHierarchy());
}

}  // namespace
}  // namespace salvo

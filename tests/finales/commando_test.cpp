/*
 * Plays the commando finale through real pointer input and stepped frames, and checks when a shot
 * leaves, what it strikes, and when the second wave and the return to Gameplay come. Each test has
 * Make build the scene and enter Shooting; until then the commando pointer is null. A test then
 * taps a point worked out by ScreenOf or picked by hand, and steps simulated time past the delay.
 * Reading the state on both sides of a delay is what pins its length.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/burst.h"
#include "finales/commando_player_shooting.h"
#include "finales/finale_view.h"
#include "scenes/finale_builders.h"
#include "scenes/finale_props.h"
#include "tests/finales/finale_fixture.h"

namespace salvo::testing {
namespace {

class CommandoTest : public FinaleTest {
  protected:
    CommandoPlayerShooting* commando = nullptr;
    Entity* firing = nullptr;
    // The camera the commando's finale opens on enemies with, if the test gives it one.
    bool opensOnEnemies = false;

    // The fields are filled in before the state changes to Shooting. opensOnEnemies is read here,
    // so a test sets it first; waveSize is the number of places given to the second wave.
    void Make(int capacity, int waveSize = 2) {
        RegisterFinaleTemplates(engine);
        Scene& scene = engine.ActiveScene();
        Entity& env = scene.CreateEntity("Shooting Environment");
        Entity& figure = scene.CreateEntity("Commando", &env);
        figure.SetPosition({0.0f, 0.0f, 2.0f});
        commando = &figure.AddComponent<CommandoPlayerShooting>();
        commando->shotCapacity = capacity;
        commando->enemyPrefab = kCommandoEnemyTemplate;
        if (opensOnEnemies) commando->viewCamera = eye->GetEntity();
        firing = &scene.CreateEntity("Firing Point", &env);
        firing->SetPosition({2.0f, 0.0f, 2.0f});
        commando->playerShootPos = *firing;
        Entity& spawn = scene.CreateEntity("Spawn", &env);
        spawn.SetPosition({15.0f, 0.0f, 30.0f});
        commando->enemySpawnPos = spawn;
        for (int i = 0; i < waveSize; ++i) {
            Entity& place = scene.CreateEntity("Place", &env);
            place.SetPosition({-3.0f + 3.0f * static_cast<float>(i), 0.0f, 28.0f});
            commando->enemyShootPos.push_back(place.Handle());
        }
        SetState(GameState::Shooting);
        Frames(2);  // the rig has placed the main camera
    }
    // The point holds only for the camera as it stands now, so take it after the frames that move
    // the view.
    glm::vec2 ScreenOf(EnemyElement& e) {
        return glm::vec2(Camera::Main()->WorldToScreenPoint(e.GetEntity().Position()));
    }
    // A tap at a point; the pointer then stays there.
    void Tap(glm::vec2 p) {
        In().PointerMove(p);
        In().PointerDown(p);
        // A frame between press and release keeps them from arriving in the same step.
        Frames(1);
        In().PointerUp(p);
        Frames(1);
    }
    // Enemy() gives its enemies no parent, so having one marks those the wave brought in.
    int Spawned() {
        int n = 0;
        for (EnemyElement* e : engine.FindComponents<EnemyElement>()) n += e->GetEntity().Parent() != nullptr;
        return n;
    }
};

TEST_F(CommandoTest, TheShotGoesThroughThePointerHalfASecondAfterTheRelease) {
    Make(3);
    EnemyElement& enemy = Enemy(-3.0f, 20.0f);
    glm::vec3 cover = commando->GetEntity().Position();
    Tap({100.0f, 1800.0f});             // nothing there at the release...
    In().PointerMove(ScreenOf(enemy));  // ...but the finger is on the enemy when the shot goes
    // 0.3 s falls before the shot and 0.6 s in all falls after it, so the two checks bracket the
    // half second.
    Seconds(0.3);
    EXPECT_GT(commando->GetEntity().Position().x, cover.x + 1.0f);  // stepped out
    EXPECT_FALSE(enemy.IsDead());
    Seconds(0.3);
    EXPECT_TRUE(enemy.IsDead());
    EXPECT_TRUE(Logged("HEAD SHOT"));
    EXPECT_EQ(commando->_killCounter, 1);
    Seconds(1.0);
    EXPECT_NEAR(glm::length(commando->GetEntity().Position() - cover), 0.0f, 1e-3f);  // back in cover

    // The corpse stands a while longer; shooting it again counts nothing.
    Tap(ScreenOf(enemy));
    Seconds(0.8);
    EXPECT_EQ(commando->_killCounter, 1);
}

TEST_F(CommandoTest, AMissShowsAPuffWhereItLandsAndAHitShowsNone) {
    Make(3);
    Entity& wall = engine.ActiveScene().CreateEntity("Wall");
    wall.SetPosition({0.0f, 0.0f, 40.0f});
    wall.AddComponent<BoxCollider>().size = {200.0f, 200.0f, 1.0f};
    EnemyElement& enemy = Enemy(-3.0f, 20.0f);
    Tap(ScreenOf(enemy));
    Seconds(0.6);
    EXPECT_TRUE(enemy.IsDead());
    EXPECT_TRUE(engine.FindComponents<Burst>().empty());
    Tap({900.0f, 1500.0f});
    Seconds(0.6);
    ASSERT_EQ(engine.FindComponents<Burst>().size(), 1u);
    // The wall is 1 thick at z 40, so its near face is at 39.5 and the puff stands just in front.
    EXPECT_NEAR(engine.FindComponents<Burst>()[0]->GetEntity().Position().z, 39.4f, 0.1f);
}

TEST_F(CommandoTest, TheFinaleOpensOnItsEnemiesWhenNoneIsInView) {
    opensOnEnemies = true;
    // Placed before Make, which starts the opening; x 30 at z 10 is about 72 degrees off the rig's
    // forward axis.
    EnemyElement& enemy = Enemy(30.0f, 10.0f);  // far off to the right
    Make(1);
    EXPECT_TRUE(finale_view::InView(eye->GetEntity(), eye->fieldOfView,
                                    finale_view::AimPoint(enemy.GetEntity()),
                                    finale_view::kViewShare + 0.05f));
    // The shot goes through the main camera, which shows the turned view: a tap on the enemy kills.
    Tap(ScreenOf(enemy));
    Seconds(0.6);
    EXPECT_TRUE(enemy.IsDead());
}

struct Wave {
    int capacity;
    int waveAfter;  // the kill that sends the second wave; 0: none comes
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Wave.
void PrintTo(const Wave& w, std::ostream* out) {
    *out << "capacity " << w.capacity;
}

class SecondWave : public CommandoTest, public ::testing::WithParamInterface<Wave> {};

TEST_P(SecondWave, ComesAtHalfTheKillsAndGameplayFollowsTheLastKill) {
    const Wave& w = GetParam();
    Make(w.capacity, w.capacity);
    std::vector<EnemyElement*> first;
    for (int i = 0; i < w.capacity; ++i) first.push_back(&Enemy(-4.0f + 2.0f * static_cast<float>(i), 18.0f));
    for (int kill = 1; kill <= w.capacity; ++kill) {
        Tap(ScreenOf(*first[static_cast<size_t>(kill - 1)]));
        Seconds(0.6);
        ASSERT_EQ(commando->_killCounter, kill);
        Seconds(0.5);
        // The kill came about 0.6 s ago, too soon for its own wave, hence the strict comparison.
        // With waveAfter 2, kill 2 still sees nobody here but the full wave at the next check,
        // about 1.2 s after the kill.
        bool sent = w.waveAfter > 0 && kill > w.waveAfter;
        EXPECT_EQ(Spawned(), sent ? w.capacity : 0) << "the wave is sent a second after its kill";
        Seconds(0.6);
        EXPECT_EQ(Spawned(), kill >= w.waveAfter && w.waveAfter > 0 ? w.capacity : 0)
            << "after kill " << kill;
        EXPECT_EQ(State(), GameState::Shooting);
        if (kill < w.capacity) Seconds(0.5);
    }
    Seconds(0.4);  // 1.5 s after the last kill
    EXPECT_EQ(State(), GameState::Gameplay);
}

// The second number is half the capacity rounded down: 4 and 5 both give 2, and 1 gives 0, so no
// wave comes.
INSTANTIATE_TEST_SUITE_P(Capacities, SecondWave, ::testing::Values(Wave{4, 2}, Wave{5, 2}, Wave{1, 0}),
                         [](const ::testing::TestParamInfo<Wave>& p) {
                             // Test names must be unique and alphanumeric, so two entries with the
                             // same capacity would clash.
                             return "Capacity" + std::to_string(p.param.capacity);
                         });

}  // namespace
}  // namespace salvo::testing

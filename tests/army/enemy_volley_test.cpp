// The army's volley at enemy groups: one shot per listed enemy, the shooting loop, hits and the
// group's walk and fade.
#include <algorithm>
#include <string>

#include "tests/army/volley_fixture.h"

namespace salvo::testing::volley {
namespace {

bool LoopPlaying(EnemiesGroup& group) {
    return group._audioSource && group._audioSource->IsPlaying();
}

// Every listed enemy draws one shot whether or not it still stands, and every shot costs a
// bullet. The loop stops when the last entry is handed out as a target, or when none is left.
TEST_F(VolleyTest, AnEnemyVolleyShootsOncePerListedEnemy) {
    struct Case {
        int enemies, alreadyDown, hits, loopStopsAtShot;
    };
    const Case cases[] = {
        {4, 0, 4, 4},
        {4, 2, 2, 3},
        {3, 3, 0, 1},
    };
    float z = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.enemies << " enemies, " << c.alreadyDown << " down");
        const int shotsBefore = Fired();
        const int spentBefore = BulletsSpent();
        const size_t pulsesBefore = engine.GetVibration().Pulses().size();
        EnemiesGroup& group = PlaceGroup(c.enemies, z);
        for (int i = 0; i < c.alreadyDown; ++i) group._enemiesList[static_cast<size_t>(i)]->SetActive(false);
        Frames(1);
        ASSERT_EQ(shooter->_enemiesGroup.Get(), &group) << "the trigger met the group";
        EXPECT_TRUE(group.canMove);

        // Frame by frame: the loop plays until the shot that hands out the last target (or finds
        // none), and stops before that shot lands.
        int stoppedAt = 0;
        for (int frame = 0; frame < 40 && !stoppedAt; ++frame) {
            int fired = Fired() - shotsBefore;
            if (!LoopPlaying(group))
                stoppedAt = fired;
            else
                Frames(1);
        }
        EXPECT_EQ(stoppedAt, c.loopStopsAtShot);
        if (c.hits == c.enemies) {
            EXPECT_TRUE(group._enemiesList.back()->ActiveSelf()) << "the last target is still standing";
        }
        RunFor(c.enemies * 0.05 + 0.3);
        EXPECT_EQ(Fired() - shotsBefore, c.enemies);
        EXPECT_EQ(BulletsSpent() - spentBefore, c.enemies);
        int standing = 0, freed = 0;
        for (const Ref<Entity>& e : group._enemiesList) {
            standing += e && e->ActiveSelf();
            freed += !e;
        }
        EXPECT_EQ(standing, 0);
        EXPECT_EQ(freed, c.hits) << "a fallen enemy is freed; the group keeps its entry";
        EXPECT_EQ(static_cast<int>(engine.GetVibration().Pulses().size() - pulsesBefore), c.hits);
        for (size_t i = pulsesBefore; i < engine.GetVibration().Pulses().size(); ++i)
            EXPECT_EQ(engine.GetVibration().Pulses()[i].milliseconds, 20);
        EXPECT_EQ(ActiveProjectiles(), c.enemies - c.hits)
            << "a shot without a target stays where it was fired until it is spent";
        EXPECT_FLOAT_EQ(movement->moveSpeed, kArmySpeed);

        ClearShots();
        group.GetEntity().Parent()->SetActive(false);
        z += 6.0f;
    }
}

// The hit effect of an enemy leaves it, is left on in the world where the enemy fell, plays its
// "death" clip, and stays there after the enemy is freed.
TEST_F(VolleyTest, AHitEnemyLeavesItsHitEffectInTheWorld) {
    EnemiesGroup& group = PlaceGroup(1);
    const Ref<Entity> enemy = group._enemiesList[0];
    Entity& fx = *enemy->GetComponent<SmallEnemyElement>()->hitFx;
    EXPECT_FALSE(fx.ActiveSelf());
    const Ref<Entity> effect = fx.Handle();
    RunFor(0.3);
    EXPECT_FALSE(enemy) << "the fallen enemy is freed";
    EXPECT_TRUE(fx.ActiveInHierarchy());
    EXPECT_EQ(fx.Parent(), nullptr);
    EXPECT_EQ(fx.GetComponent<Animator>()->History(), std::vector<std::string>{"death"});
    // It stays in the world after its enemy is gone, for as long as the scene lasts.
    RunFor(5.0);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->ActiveInHierarchy());
}

// Muzzles are drawn among the first five (and none fire without muzzles): with no enemy left,
// every copy stays where it was fired.
TEST_F(VolleyTest, EnemyShotsLeaveFromTheFirstFiveMuzzles) {
    for (int points : {0, 3, 7}) {
        SCOPED_TRACE(::testing::Message() << points << " points");
        SetShootPoints(points);
        ClearShots();
        const int spentBefore = BulletsSpent();
        EnemiesGroup& group = PlaceGroup(12);
        for (const Ref<Entity>& e : group._enemiesList) e->SetActive(false);
        RunFor(12 * 0.05 + 0.2);
        EXPECT_EQ(ActiveProjectiles(), points > 0 ? 12 : 0);
        EXPECT_EQ(BulletsSpent() - spentBefore, points > 0 ? 12 : 0);
        EXPECT_FLOAT_EQ(movement->moveSpeed, kArmySpeed);
        const size_t usable = static_cast<size_t>(std::min(points, 5));
        for (glm::vec3 shot : Projectiles()) {
            bool fromUsable = false;
            for (size_t i = 0; i < usable; ++i)
                fromUsable |= glm::distance(shot, shooter->shootPoints[i]->Position()) < 1e-3f;
            EXPECT_TRUE(fromUsable) << "a shot left from x = " << shot.x;
        }
        // A shot that met nothing is spent all the same once its time is up.
        RunFor(VolleyShots::kLifeSeconds);
        EXPECT_TRUE(Projectiles().empty());
        group.GetEntity().Parent()->SetActive(false);
    }
}

// Once the army arrives the group walks toward it while its tower sinks at twice the speed; when
// the tower is 5 units down, the range marker grows and fades and the group goes 0.5 s later,
// freed with its tower and enemies; the marker is freed when its fade ends.
TEST_F(VolleyTest, TheGroupWalksItsTowerSinksAndItFadesOut) {
    const float speed = 1.5f;
    EnemiesGroup& group = PlaceGroup(2, 30.0f, speed);
    group.GetEntity().GetComponent<Collider>()->SetEnabled(false);
    Frames(1);
    const Ref<Entity> groupEntity = group.GetEntity().Handle();
    const Ref<Entity> tower = group.tower;
    const Ref<Entity> range = group.towerRange;
    const std::vector<Ref<Entity>> enemies = group._enemiesList;
    const glm::vec3 start = group.GetEntity().Position();
    const float rangeScale = range->LocalScale().x;
    const int64_t t0 = engine.GetTime().gameTicks;
    group.canMove = true;

    // Game ticks.
    int64_t sunkAt = -1, goneAt = -1;
    for (int frame = 0; frame < 200 && goneAt < 0; ++frame) {
        Frames(1);
        const int64_t now = engine.GetTime().gameTicks;
        if (!groupEntity) {
            goneAt = now;
            break;
        }
        if (sunkAt < 0 && tower->Position().y <= EnemiesGroup::kTowerSunkHeight) {
            sunkAt = now;
            EXPECT_NEAR(start.z - group.GetEntity().Position().z,
                        speed * static_cast<double>(now - t0) * kFrame, 1e-3)
                << "walking toward the army at its speed";
        }
    }
    ASSERT_GT(sunkAt, 0);
    ASSERT_GT(goneAt, 0);
    EXPECT_NEAR(static_cast<double>(sunkAt - t0) * kFrame, 5.0 / (2.0 * speed), kFrame)
        << "the tower sinks at twice the walking speed";
    // The fade's ticks, counted from the tick the tower sank in or the one after.
    EXPECT_NEAR(goneAt - sunkAt, engine.TicksFor(EnemiesGroup::kFadeSeconds), 1);
    EXPECT_FALSE(tower);
    for (const Ref<Entity>& enemy : enemies) EXPECT_FALSE(enemy);

    // The marker's tweens outlive the group: it is last seen nearly faded, at least twice its size.
    float lastScale = 0.0f, lastAlpha = 1.0f;
    int64_t freedAt = -1;
    for (int frame = 0; frame < 120 && freedAt < 0; ++frame) {
        lastScale = range->LocalScale().x;
        lastAlpha = range->GetComponent<SpriteRenderer>()->color.a;
        Frames(1);
        if (!range) freedAt = engine.GetTime().gameTicks;
    }
    ASSERT_GT(freedAt, 0);
    EXPECT_NEAR(freedAt - goneAt, engine.TicksFor(EnemiesGroup::kFadeSeconds), 1);
    EXPECT_GE(lastScale, 2.0f * rangeScale - 1e-3f);
    EXPECT_LT(lastAlpha, 0.05f);
}

}  // namespace
}  // namespace salvo::testing::volley

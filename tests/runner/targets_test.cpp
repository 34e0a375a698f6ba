// What the bullets hit: barrels, walls, enemies, the devil and the car; and how they fly.
#include "platform/animation.h"
#include "platform/render.h"
#include "runner/barrell_obstacle.h"
#include "runner/bullets.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/wall_obstacle.h"
#include "runner_fixture.h"

namespace salvo::testing {
namespace {

// Checks what a hit does to each kind of target and how bullets travel. The fixtures build a
// target by hand inside a BuildScope, run one frame, and then overwrite its hit count with a small
// one, because a devil or a car gets a large number of its own by then. Most tests strike the
// target's collider directly through `Shoot`, so no bullet has to fly; one test fires real bullets
// through a physics world instead. `CarTest` adds the finish, the countdown and the end of the
// run, which compete over who ends the run first.
class TargetsTest : public RunnerTest {
  protected:
    // A bullet's hit on `target`'s collider, as the bullets' sensor contact makes it.
    void Shoot(Entity& target) {
        Collider& c = *target.GetComponent<Collider>();
        ASSERT_TRUE(Bullets::takes_bullets(c));
        Bullets::strike(c);
    }

    // An obstacle root with its mesh (`Obstacle`), the tagged collider below it, its number and
    // three pieces.
    template <class T>
    T& Obstacle(const std::string& tag, int number) {
        // Declared outside the scope below so that it outlives it: the scope has to close before
        // the frame runs.
        T* component;
        {
            Engine::BuildScope scope(engine);
            Entity& root = SceneNow().CreateEntity("Root");
            component = &root.AddComponent<T>();
            Entity& body = SceneNow().CreateEntity("Obstacle", &root);
            Entity& collider = SceneNow().CreateEntity("Collider", &body);
            collider.SetTag(tag);
            collider.AddComponent<BoxCollider>().isTrigger = true;
            component->obstacle = body;
            component->text = SceneNow().CreateEntity("Number", &root).AddComponent<Label>();
            for (int i = 0; i < 3; ++i) {
                Entity& piece = SceneNow().CreateEntity("Piece", &root);
                piece.AddComponent<RigidBody>().isKinematic = true;
                // `if constexpr` is needed because each type has just one of the two lists; with a
                // plain `if` the other branch would not compile.
                if constexpr (std::is_same_v<T, BarrellObstacle>)
                    component->barrell_parts.push_back(piece);
                else
                    component->wall_parts.push_back(piece);
            }
        }
        // The number is set after the first frame, so the test's count holds whatever the
        // component's start did to it.
        Frames(1);
        component->number = number;
        return *component;
    }
};

// The tag picks the obstacle type and is also the name of the sound counted by `Played`, so the
// barrel's burst in the first pass does not count towards the wall's.
TEST_F(TargetsTest, BarrelsAndWallsBurstAtTheNthHitOnce) {
    Build(0);
    Frames(1);
    for (const char* tag : {"barrell", "wall"}) {
        bool barrel = std::string(tag) == "barrell";
        // The two obstacle types share only `Component` here, so both branches are cast to it.
        // Just the chosen branch runs, so each pass builds one obstacle.
        Component& obstacle = barrel ? static_cast<Component&>(Obstacle<BarrellObstacle>(tag, 3))
                                     : static_cast<Component&>(Obstacle<WallObstacle>(tag, 3));
        Entity& root = obstacle.GetEntity();
        Entity& collider = *root.Find("Obstacle/Collider");
        auto number = [&] {
            return barrel ? static_cast<BarrellObstacle&>(obstacle).number
                          : static_cast<WallObstacle&>(obstacle).number;
        };
        Shoot(collider);
        Shoot(collider);
        // Two hits take 3 to 1. The third hit finds 1 and bursts the obstacle without counting
        // down further, which is why the number is still 1 below.
        EXPECT_EQ(number(), 1) << tag;
        EXPECT_EQ(root.Find("Number")->GetComponent<Label>()->Text(), "1");
        EXPECT_EQ(Played(engine, tag), 0);
        Shoot(collider);
        EXPECT_EQ(number(), 1);
        EXPECT_FALSE(root.Find("Obstacle")->ActiveSelf());
        EXPECT_FALSE(root.Find("Number")->ActiveSelf());
        EXPECT_FALSE(root.Find("Piece")->GetComponent<RigidBody>()->isKinematic);
        // A burst obstacle takes no more hits and bursts once.
        Shoot(collider);
        EXPECT_EQ(Played(engine, tag), 1) << tag;
        RunFor(2.1);
        // `Find` returned the inactive "Obstacle" above, so null here means that the pieces have
        // left the root, not that they are merely hidden.
        EXPECT_EQ(root.Find("Piece"), nullptr);
    }
}

TEST_F(TargetsTest, AnEnemyPaysFiveOnce) {
    Build(0);
    Enemy* enemy;
    {
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity("Enemy");
        e.SetTag("enemy");
        e.AddComponent<RigidBody>().isKinematic = true;
        e.AddComponent<CapsuleCollider>().isTrigger = true;
        enemy = &e.AddComponent<Enemy>();
        enemy->enemy1 = SceneNow().CreateEntity("Alive", &e);
        Entity& dead = SceneNow().CreateEntity("Dead", &e);
        // The dead body and the coin start inactive, so the checks at the end can only pass if the
        // hit switched them on.
        dead.SetActive(false);
        enemy->enemy2 = dead;
        Entity& coin = SceneNow().CreateEntity("Coin", &e);
        enemy->money.push_back(coin.AddComponent<RigidBody>());
        coin.SetActive(false);
    }
    Frames(1);
    Entity& e = enemy->GetEntity();
    Shoot(e);
    // The first hit disables the collider, yet `Shoot` still asserts that it takes bullets. The
    // enemy itself has to ignore the second hit, or the coins would be 10 and the sound would play
    // twice.
    Shoot(e);
    EXPECT_EQ(GameManager::instance->getcoin(), 5);
    EXPECT_EQ(Played(engine, "enemy"), 1);
    EXPECT_FALSE(e.Find("Alive")->ActiveSelf());
    EXPECT_TRUE(e.Find("Dead")->ActiveSelf());
    EXPECT_TRUE(SceneNow().Find("Coin")->ActiveSelf());
    EXPECT_FALSE(e.GetComponent<CapsuleCollider>()->Enabled());
}

// The devil gets a number from 100 to 199 in its first frame. The test checks that range and then
// replaces it with 3, so that two hits leave the devil active and the third fells it.
TEST_F(TargetsTest, TheDevilFallsAtItsNthHit) {
    Build(0);
    DevilEnemy* devil;
    {
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity("Devil");
        e.SetTag("devil");
        e.AddComponent<RigidBody>().isKinematic = true;
        e.AddComponent<BoxCollider>().isTrigger = true;
        devil = &e.AddComponent<DevilEnemy>();
        devil->anim = e.AddComponent<Animator>();
    }
    Frames(1);
    EXPECT_GE(devil->number, 100);
    EXPECT_LE(devil->number, 199);
    devil->number = 3;
    Shoot(devil->GetEntity());
    Shoot(devil->GetEntity());
    EXPECT_TRUE(devil->active);
    Shoot(devil->GetEntity());
    EXPECT_FALSE(devil->active);
    // The whole history is compared, so an animation started by either of the first two hits would
    // fail the test as well.
    EXPECT_EQ(devil->anim->History(), std::vector<std::string>{"death"});
}

TEST_F(TargetsTest, BulletsFlyAlongZAreSpentOnTheFirstTargetTheyHitAndLastOnePointTwoSeconds) {
    // Nothing is struck by hand here: the contacts have to come from a physics world.
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    Build(0);
    Bullets* bullets;
    MeshInstances* look;
    WallObstacle* wall;
    {
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity("Bullets");
        look = &e.AddComponent<MeshInstances>();
        bullets = &e.AddComponent<Bullets>();
        bullets->look = *look;
        // A gate the bullets pass through, then a wall of 10 hits, both on the bullets' path.
        Entity& gate = SceneNow().CreateEntity("Door");
        gate.SetTag("opera");
        gate.SetPosition({0.0f, 0.0f, 5.0f});
        gate.AddComponent<BoxCollider>().isTrigger = true;
        Entity& root = SceneNow().CreateEntity("Wall");
        root.SetPosition({0.0f, 0.0f, 11.0f});
        wall = &root.AddComponent<WallObstacle>();
        Entity& body = SceneNow().CreateEntity("Obstacle", &root);
        Entity& collider = SceneNow().CreateEntity("Collider", &body);
        collider.SetTag("wall");
        collider.AddComponent<BoxCollider>().isTrigger = true;
        wall->obstacle = body;
        wall->text = SceneNow().CreateEntity("Number", &root).AddComponent<Label>();
    }
    Frames(1);
    wall->number = 10;
    // One straight at the wall, and one beside it that meets nothing.
    bullets->fire({0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 60.0f);
    // At x 5 this bullet is far outside the wall's box, so it is left to run out its time.
    bullets->fire({5.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 60.0f);
    Frames(1);
    ASSERT_EQ(bullets->in_flight().size(), 2u);
    // One tick is 1/60 s, so a speed of 60 moves a bullet exactly one unit a frame.
    EXPECT_FLOAT_EQ(bullets->in_flight()[0].z, 1.0f);
    // Drawn where they are, as the renderer asks for them.
    ASSERT_TRUE(look->source);
    look->source(look->copies);
    ASSERT_EQ(look->copies.size(), 2u);
    EXPECT_EQ(look->copies[0].position, bullets->in_flight()[0]);
    // A unit a tick: its sphere of 0.4 meets the wall's front (z 10.5) once it is past z 10.1, in
    // the eleventh tick.
    Frames(9);
    // Ten ticks have passed and the bullet is at z 10, its front at 10.4. It is already beyond the
    // gate at z 5, which did not use it up.
    EXPECT_EQ(wall->number, 10);
    Frames(1);
    EXPECT_EQ(wall->number, 9);
    EXPECT_EQ(bullets->in_flight().size(), 1u);
    // The other lasts 1.2 s from the tick after it was fired, 72 ticks.
    Frames(61);
    EXPECT_EQ(bullets->in_flight().size(), 1u);
    // Eleven ticks up to the wall hit and 61 more make 72, with the bullet still in flight; the
    // 73rd ends it.
    Frames(1);
    EXPECT_TRUE(bullets->in_flight().empty());
    look->source(look->copies);
    EXPECT_TRUE(look->copies.empty());
    // The gate and the wall still have their trigger colliders, so this counts the bullets' own
    // sensors. Both ways of ending, by a hit and by age, must remove the sensor.
    EXPECT_EQ(Physics().SensorCount(), 0u);
    bullets->fire({0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 60.0f);
    // No frame runs between firing and clearing, so the sensor has to go at once.
    bullets->clear_all();
    EXPECT_EQ(Physics().SensorCount(), 0u);
}

// Adds a car that flees from z 20 to an end point at z 70. At a speed of 10 that takes 5 s, the
// time the escape tests wait for.
class CarTest : public TargetsTest {
  protected:
    Car* car = nullptr;

    // A car with `parts` parts, ahead of the runner, its end point 50 further.
    void BuildCar(int parts) {
        Build(2);
        {
            Engine::BuildScope scope(engine);
            Entity& e = SceneNow().CreateEntity("Car");
            e.SetTag("car");
            e.SetLocalPosition({0.0f, 0.0f, 20.0f});
            e.AddComponent<BoxCollider>().isTrigger = true;
            car = &e.AddComponent<Car>();
            car->anim = e.AddComponent<Animator>();
            car->text = SceneNow().CreateEntity("Number", &e).AddComponent<Label>();
            for (int i = 0; i < parts; ++i) {
                Entity& part = SceneNow().CreateEntity("Part" + std::to_string(i), &e);
                auto& body = part.AddComponent<RigidBody>();
                body.isKinematic = true;
                car->car_parts.push_back(body);
            }
            Entity& end = SceneNow().CreateEntity("End");
            end.SetLocalPosition({0.0f, 0.0f, 70.0f});
            car->pos = end;
            car->speed = 10.0f;
        }
        // The player needs to know the car before the finish is touched, since that touch is what
        // sets it off.
        player->car_final = *car;
        Frames(1);
        EXPECT_GE(car->number, 140);
        EXPECT_LE(car->number, 219);
        player->gamerun = true;
    }
    // Which parts have come off, by index.
    std::string Off() const {
        std::string off;
        // A part is held while its body is kinematic and comes off when physics takes it over.
        for (const Ref<RigidBody>& p : car->car_parts) off += p->isKinematic ? '.' : 'x';
        return off;
    }
};

TEST_F(CarTest, HitsBeforeTheFinishAreSpentWithoutEffect) {
    BuildCar(3);
    int number = car->number;
    Shoot(car->GetEntity());
    EXPECT_EQ(car->number, number);
}

TEST_F(CarTest, PartsComeOffOverTheLastHitsAndTheCarExplodesAtOne) {
    BuildCar(3);
    // A large counter keeps the countdown from ending the run before the car does.
    player->counter = 1000;
    Touch(Tagged("finish"));
    EXPECT_EQ(car->anim->History(), std::vector<std::string>{"escape"});
    car->number = 5;
    std::vector<std::string> off;
    for (int i = 0; i < 5; ++i) {
        Shoot(car->GetEntity());
        off.push_back(Off());
    }
    // The part that comes off has an index one below the number before the hit. From 5 and 4 that
    // would be parts 4 and 3, which a car of three lacks; from 3 and 2 it is parts 2 and 1. The
    // hit at 1 explodes the car and frees the last.
    EXPECT_EQ(off, (std::vector<std::string>{"...", "...", "..x", ".xx", "xxx"}));
    EXPECT_FALSE(car->active);
    EXPECT_FALSE(player->gamerun);
    EXPECT_EQ(Played(engine, "car_explosion"), 1);
    EXPECT_EQ(car->anim->History().back(), "explosion");
    RunFor(3.1);
    EXPECT_TRUE(Showing(ui->winpanel));
}

TEST_F(CarTest, ACarWithMorePartsThanItsNumberLosesOneEveryHit) {
    BuildCar(6);
    player->counter = 1000;
    Touch(Tagged("finish"));
    // With six parts and a number of 3, the same rule starts at part 2, so parts 3 to 5 stay on.
    car->number = 3;
    Shoot(car->GetEntity());
    EXPECT_EQ(Off(), "..x...");
    Shoot(car->GetEntity());
    EXPECT_EQ(Off(), ".xx...");
}

TEST_F(CarTest, AnEscapeIsAWinAndAnEndedRunIgnoresTheCar) {
    BuildCar(0);
    player->counter = 100000;
    Touch(Tagged("finish"));
    // Just past the 5 s of the escape. The car's own animation is "lost", although the player
    // wins.
    RunFor(5.1);
    EXPECT_FALSE(car->active);
    EXPECT_EQ(car->anim->History().back(), "lost");
    EXPECT_FALSE(player->gamerun);
    EXPECT_TRUE(ui->Won());
    RunFor(3.1);
    EXPECT_TRUE(Showing(ui->winpanel));
    EXPECT_FALSE(Showing(ui->losepanel));
}

TEST_F(CarTest, TheCarCannotEndARunThatAlreadyEnded) {
    BuildCar(0);
    player->counter = 20;
    Touch(Tagged("finish"));
    RunFor(0.5);  // the countdown ends first
    EXPECT_FALSE(player->gamerun);
    // At 1 the next hit would explode the car if the run were still on.
    car->number = 1;
    Shoot(car->GetEntity());
    EXPECT_EQ(Played(engine, "car_explosion"), 0);
    // With the 0.5 s above this makes 5.5 s, enough for the car to reach its end: it drives on
    // after the run is over.
    RunFor(5.0);  // and the escape later does not win again
    EXPECT_TRUE(Showing(ui->winpanel));
    EXPECT_EQ(car->anim->History().back(), "lost");
}

}  // namespace
}  // namespace salvo::testing

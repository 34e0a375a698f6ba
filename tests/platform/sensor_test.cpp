// Swept sensors and collider groups: each must hear what the colliders they stand in for would
// have heard, in the same steps and the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/state_hash.h"

namespace salvo {
namespace {

constexpr int kTargetLayer = 3;
constexpr int kShotLayer = 4;
constexpr int kHiddenLayer = 5;

using Heard = std::tuple<int64_t, int, std::string>;  // step, shot, what it met

// How the shots of a run are made and moved.
enum class Kind {
    BodyTrigger,   // a trigger sphere on a dynamic body given a velocity (the reference)
    MovedTrigger,  // a trigger sphere moved by code each step (the reference)
    Sensor,        // a sensor given the same velocity
    MovedSensor,   // a sensor moved by code each step
    FollowSensor,  // a SphereSensor on an entity moved by code each step
};

struct Shot {
    int step;  // fired in the physics step of this number, before the world's step
    glm::vec3 from;
    glm::vec3 velocity;
    float radius;
};

class Shots;

// Writes down what a shot's entity hears, for the kinds that hear through their entity.
struct ShotEars : Component {
    SALVO_KIND(ShotEars, Component);
    Shots* shots = nullptr;
    int index = 0;
    void OnTriggerContact(Collider& other) override;
};
SALVO_DEFINE_KIND(ShotEars);

// Fires the shots at their steps and moves the ones moved by code; a shot is spent by the first
// thing it meets, and a gate named "Gate" is switched off by the first shot that meets it.
class Shots : public Component, public SensorListener {
  public:
    SALVO_KIND(Shots, Component);
    Kind kind = Kind::Sensor;
    // Whether what a shot meets is spent with it (its entity switched off).
    bool spendsTargets = false;
    std::vector<Shot> plan;
    std::vector<Heard> heard;
    std::vector<Entity*> entities;  // by shot, for the kinds with entities
    std::vector<SensorId> sensors;  // by shot, for the sensors

    void OnPhysicsStep() override {
        PhysicsWorld& world = Physics();
        const float dt = GetEngine().GetTime().fixedDeltaTime;
        for (size_t i = 0; i < entities.size(); ++i)
            if (Entity* e = entities[i]; e && e->ActiveSelf() && moved())
                e->SetPosition(e->Position() + plan[i].velocity * dt);
        if (kind == Kind::MovedSensor)
            for (size_t i = 0; i < sensors.size(); ++i)
                if (world.HasSensor(sensors[i]))
                    world.MoveSensor(sensors[i], world.SensorPosition(sensors[i]) + plan[i].velocity * dt);
        ++_step;
        for (size_t i = entities.size() + sensors.size(); i < plan.size() && plan[i].step == _step; ++i)
            Fire(i);
    }

    void OnSensorContact(SensorId id, Collider& other) override {
        for (size_t i = 0; i < sensors.size(); ++i)
            if (sensors[i] == id) Hit(static_cast<int>(i), other);
    }

    void Hit(int index, Collider& other) {
        heard.emplace_back(Physics().StepCount(), index, other.GetEntity().Name());
        if (other.GetEntity().Name() == "Gate") other.SetEnabled(false);
        if (spendsTargets) other.GetEntity().SetActive(false);
        if (kind == Kind::Sensor || kind == Kind::MovedSensor)
            Physics().RemoveSensor(sensors[static_cast<size_t>(index)]);
        else
            entities[static_cast<size_t>(index)]->SetActive(false);
    }

  private:
    bool moved() const { return kind == Kind::MovedTrigger || kind == Kind::FollowSensor; }

    void Fire(size_t i) {
        const Shot& shot = plan[i];
        PhysicsWorld& world = Physics();
        if (kind == Kind::Sensor || kind == Kind::MovedSensor) {
            SensorId id = world.AddSensor(shot.from, shot.radius, kShotLayer, *this);
            if (kind == Kind::Sensor) world.SetSensorVelocity(id, shot.velocity);
            sensors.push_back(id);
            return;
        }
        Engine::BuildScope scope(GetEngine());
        Entity& e = GetEntity().GetScene().CreateEntity("Shot" + std::to_string(i));
        e.SetPosition(shot.from);
        if (kind == Kind::FollowSensor) {
            auto& sensor = e.AddComponent<SphereSensor>();
            sensor.radius = shot.radius;
            sensor.layer = kShotLayer;
        } else {
            auto& sphere = e.AddComponent<SphereCollider>();
            sphere.isTrigger = true;
            sphere.radius = shot.radius;
            sphere.layer = kShotLayer;
        }
        auto& ears = e.AddComponent<ShotEars>();
        ears.shots = this;
        ears.index = static_cast<int>(i);
        entities.push_back(&e);
        if (kind == Kind::BodyTrigger) {
            auto& body = e.AddComponent<RigidBody>();
            body.useGravity = false;
            body.freezeRotation = true;
            body.SetVelocity(shot.velocity);
        }
    }

    int _step = 0;
};
SALVO_DEFINE_KIND(Shots);

void ShotEars::OnTriggerContact(Collider& other) {
    shots->Hit(index, other);
}

// Moves its entity along x by a fixed amount each step (a target that walks across the stream).
struct Walk : Component {
    SALVO_KIND(Walk, Component);
    glm::vec3 perStep{0.0f};
    void OnPhysicsStep() override { GetEntity().SetPosition(GetEntity().Position() + perStep); }
};
SALVO_DEFINE_KIND(Walk);

class SensorTest : public ::testing::Test {
  protected:
    SensorTest() {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        world = engine.FindSubsystem<PhysicsWorld>();
        for (int layer = 0; layer < kPhysicsLayerCount; ++layer)
            world->SetLayerCollision(kShotLayer, layer, layer == kTargetLayer);
    }
    Entity& Make(const std::string& name, glm::vec3 at) {
        Entity& e = engine.ActiveScene().CreateEntity(name);
        e.SetPosition(at);
        return e;
    }
    template <class T>
    T& Trigger(Entity& e, int layer = kTargetLayer) {
        T& c = e.AddComponent<T>();
        c.isTrigger = true;
        c.layer = layer;
        return c;
    }
    Engine engine;
    PhysicsWorld* world = nullptr;
};

// What each shot of a stream meets among targets of every shape, still and moving, in a run of
// `kind`.
std::vector<Heard> Stream(Kind kind) {
    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
    for (int layer = 0; layer < kPhysicsLayerCount; ++layer)
        world.SetLayerCollision(kShotLayer, layer, layer == kTargetLayer);
    Shots* shots;
    {
        Engine::BuildScope scope(engine);
        Scene& scene = engine.ActiveScene();
        auto make = [&](const char* name, glm::vec3 at) -> Entity& {
            Entity& e = scene.CreateEntity(name);
            e.SetPosition(at);
            return e;
        };
        auto trigger = [](auto& c, int layer = kTargetLayer) -> auto& {
            c.isTrigger = true;
            c.layer = layer;
            return c;
        };
        trigger(make("Box", {0.0f, 1.0f, 10.0f}).AddComponent<BoxCollider>()).size = {1.0f, 2.0f, 1.0f};
        trigger(make("Ball", {1.5f, 1.0f, 14.0f}).AddComponent<SphereCollider>()).radius = 0.5f;
        auto& pole = trigger(make("Pole", {-2.0f, 1.0f, 16.0f}).AddComponent<CapsuleCollider>());
        pole.radius = 0.3f;
        pole.height = 3.0f;
        trigger(make("Gate", {0.0f, 1.0f, 20.0f}).AddComponent<BoxCollider>()).size = {6.0f, 3.0f, 0.05f};
        Entity& turned = make("Turned", {-1.0f, 1.0f, 28.0f});
        turned.SetEulerAngles({0.0f, 40.0f, 25.0f});
        trigger(turned.AddComponent<BoxCollider>()).size = {1.5f, 0.6f, 0.8f};
        // A solid crate of two boxes on a kinematic body: one compound shape.
        Entity& crate = make("Crate", {2.0f, 1.0f, 24.0f});
        crate.AddComponent<RigidBody>().isKinematic = true;
        for (float dx : {-0.4f, 0.4f}) {
            auto& part = crate.AddComponent<BoxCollider>();
            part.size = glm::vec3(0.6f);
            part.center = {dx, 0.0f, 0.0f};
            part.layer = kTargetLayer;
        }
        Entity& walker = make("Walker", {-4.0f, 1.0f, 12.0f});
        trigger(walker.AddComponent<BoxCollider>()).size = {0.6f, 2.0f, 0.6f};
        walker.AddComponent<Walk>().perStep = {0.07f, 0.0f, 0.0f};
        // Falls through the stream on a dynamic body.
        Entity& faller = make("Faller", {-1.0f, 12.0f, 24.0f});
        faller.AddComponent<SphereCollider>().radius = 0.6f;
        faller.GetComponent<SphereCollider>()->layer = kTargetLayer;
        faller.AddComponent<RigidBody>();
        trigger(make("Hidden", {0.0f, 1.0f, 6.0f}).AddComponent<BoxCollider>(), kHiddenLayer).size =
            glm::vec3(4.0f);
        // Comes along z, from far off, to the last shot, which stands still where nothing is.
        Entity& comer = make("Comer", {8.0f, 1.0f, 52.0f});
        trigger(comer.AddComponent<BoxCollider>()).size = glm::vec3(0.5f);
        comer.AddComponent<Walk>().perStep = {0.0f, 0.0f, -0.06f};
        shots = &make("Gun", {0.0f, 0.0f, 0.0f}).AddComponent<Shots>();
    }
    shots->kind = kind;
    for (int i = 0; i < 48; ++i) {
        const float x = -2.2f + 0.3f * static_cast<float>((i * 7) % 16);
        const float speed = i % 5 == 0 ? 4.0f : 30.0f + 2.5f * static_cast<float>(i % 11);
        const glm::vec3 velocity{i % 3 == 0 ? 0.9f : 0.0f, 0.0f, speed};
        shots->plan.push_back({2 + i * 2, {x, 1.0f, 0.0f}, velocity, i % 2 ? 0.4f : 0.22f});
    }
    shots->plan.push_back({100, {8.0f, 1.0f, 40.0f}, glm::vec3(0.0f), 0.3f});
    for (int i = 0; i < 240; ++i) engine.Frame();
    return shots->heard;
}

TEST(SweptSensor, HearsWhatATriggerSphereMovedTheSameWayHears) {
    const std::vector<Heard> flown = Stream(Kind::BodyTrigger);
    const std::vector<Heard> moved = Stream(Kind::MovedTrigger);
    // Every shape is met, the gate once, and nothing on a layer the shots do not meet.
    for (const char* name : {"Box", "Ball", "Pole", "Gate", "Turned", "Crate", "Walker", "Faller", "Comer"})
        EXPECT_TRUE(std::any_of(flown.begin(), flown.end(), [&](const Heard& h) {
            return std::get<2>(h) == name;
        })) << name;
    EXPECT_EQ(
        std::count_if(flown.begin(), flown.end(), [](const Heard& h) { return std::get<2>(h) == "Gate"; }),
        1);
    EXPECT_TRUE(
        std::none_of(flown.begin(), flown.end(), [](const Heard& h) { return std::get<2>(h) == "Hidden"; }));
    EXPECT_EQ(Stream(Kind::Sensor), flown);
    EXPECT_EQ(Stream(Kind::MovedSensor), moved);
    EXPECT_EQ(Stream(Kind::FollowSensor), moved);
}

TEST_F(SensorTest, ASensorGivenAVelocityStandsWhereABodyGivenItStands) {
    Entity& e = Make("Body", {0.3f, 1.0f, -2.0f});
    auto& body = e.AddComponent<RigidBody>();
    body.useGravity = false;
    body.freezeRotation = true;
    engine.Frame();
    struct Deaf : SensorListener {
        void OnSensorContact(SensorId, Collider&) override {}
    } deaf;
    const glm::vec3 velocity{0.0f, 0.0f, 55.0f};
    body.AddImpulse(velocity);
    SensorId id = world->AddSensor(e.Position(), 0.4f, kShotLayer, deaf);
    world->SetSensorVelocity(id, velocity);
    for (int i = 0; i < 73; ++i) {
        engine.Frame();
        ASSERT_EQ(world->SensorPosition(id), e.Position()) << "step " << i;
    }
}

TEST_F(SensorTest, HandlesOutliveTheirSensorsAndBadValuesAreRefused) {
    struct Deaf : SensorListener {
        void OnSensorContact(SensorId, Collider&) override {}
    } deaf;
    SensorId first = world->AddSensor({1.0f, 0.0f, 0.0f}, 0.2f, kShotLayer, deaf);
    SensorId second = world->AddSensor({2.0f, 0.0f, 0.0f}, 0.2f, kShotLayer, deaf);
    world->RemoveSensor(first);
    SensorId third = world->AddSensor({3.0f, 0.0f, 0.0f}, 0.2f, kShotLayer, deaf);  // takes first's slot
    EXPECT_FALSE(world->HasSensor(first));
    world->MoveSensor(first, {9.0f, 9.0f, 9.0f});
    world->RemoveSensor(first);
    EXPECT_EQ(world->SensorPosition(third), glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(world->SensorCount(), 2u);
    // In the order they were made.
    auto states = world->SensorStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].first, world->SensorPosition(second));
    EXPECT_THROW(world->AddSensor({0.0f, 0.0f, 0.0f}, -1.0f, 0, deaf), std::invalid_argument);
    EXPECT_THROW(world->AddSensor({0.0f, 0.0f, 0.0f}, 1.0f, 32, deaf), std::out_of_range);
    EXPECT_THROW(world->MoveSensor(second, glm::vec3(std::nanf(""))), std::invalid_argument);
}

// A sensor has no body or entity, so the state hash must read it itself: two runs whose only
// shot flies a hair apart part at the first tick it moves, and the same run gives the same hashes.
TEST(SensorState, ASensorsFlightIsPartOfTheStateHash) {
    struct Deaf : SensorListener {
        void OnSensorContact(SensorId, Collider&) override {}
    };
    auto hashes = [](float speed) {
        Engine engine;
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        engine.AddSubsystem(std::make_unique<StateHash>(engine));
        Deaf deaf;
        PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
        world.SetSensorVelocity(world.AddSensor({0.0f, 0.0f, 0.0f}, 0.2f, kShotLayer, deaf),
                                {0.0f, 0.0f, speed});
        for (int i = 0; i < 10; ++i) engine.Frame();
        return engine.FindSubsystem<StateHash>()->PerTick();
    };
    const std::vector<uint32_t> run = hashes(60.0f);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(hashes(60.0f), run);
    EXPECT_EQ(StateHash::FirstDifference(run, hashes(std::nextafter(60.0f, 61.0f))), int64_t{1});
}

// A member of a crowd, switched off by the first collider that meets it, which it writes down.
struct Fall : Component {
    SALVO_KIND(Fall, Component);
    std::vector<Heard>* heard = nullptr;
    void OnTriggerContact(Collider& other) override {
        heard->emplace_back(Physics().StepCount(), -1, GetEntity().Name() + "/" + other.GetEntity().Name());
        GetEntity().SetActive(false);
    }
};
SALVO_DEFINE_KIND(Fall);

// What sensors and a trigger box flying through a marching crowd meet, with or without a group
// holding the crowd: a member is spent by the first thing that meets it.
std::vector<Heard> Crowd(bool grouped) {
    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
    for (int layer = 0; layer < kPhysicsLayerCount; ++layer)
        world.SetLayerCollision(kShotLayer, layer, layer == kTargetLayer);
    world.SetLayerCollision(kTargetLayer, kTargetLayer, false);
    Shots* shots;
    ColliderGroup* group = nullptr;
    std::vector<Heard> sweeper;
    {
        Engine::BuildScope scope(engine);
        Scene& scene = engine.ActiveScene();
        Entity& post = scene.CreateEntity("Post");
        post.SetPosition({0.0f, 0.0f, 18.0f});
        post.SetEulerAngles({0.0f, 180.0f, 0.0f});
        post.AddComponent<Walk>().perStep = {0.0f, 0.0f, -0.03f};
        Entity& tower = scene.CreateEntity("Tower", &post);
        tower.AddComponent<Walk>().perStep = {0.0f, -0.004f, 0.0f};
        if (grouped) tower.AddComponent<ColliderGroup>();
        for (int i = 0; i < 40; ++i) {
            Entity& e = scene.CreateEntity("E" + std::to_string(i), &tower);
            e.SetLocalPosition(
                {-2.4f + 0.6f * static_cast<float>(i % 8), 0.5f, 0.5f * static_cast<float>(i / 8)});
            auto& capsule = e.AddComponent<CapsuleCollider>();
            capsule.isTrigger = true;
            capsule.layer = kTargetLayer;
            capsule.radius = 0.3f;
            capsule.height = 1.0f;
            capsule.center = {0.0f, 0.5f, 0.0f};
            e.AddComponent<Fall>().heard = &sweeper;
        }
        // A box trigger (the army's head) that walks into the crowd from the side.
        Entity& head = scene.CreateEntity("Head");
        head.SetPosition({-6.0f, 1.0f, 15.5f});
        auto& box = head.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {0.8f, 1.0f, 0.8f};
        head.AddComponent<Walk>().perStep = {0.05f, 0.0f, 0.0f};
        shots = &scene.CreateEntity("Gun").AddComponent<Shots>();
        if (grouped) group = tower.GetComponent<ColliderGroup>();
    }
    if (group) {
        EXPECT_EQ(group->MemberCount(), 40u);
    }
    shots->kind = Kind::Sensor;
    shots->spendsTargets = true;
    for (int i = 0; i < 60; ++i) {
        const float x = -2.6f + 0.37f * static_cast<float>((i * 5) % 15);
        shots->plan.push_back(
            {2 + i * 3, {x, 0.9f, 0.0f}, {0.0f, 0.0f, 40.0f + static_cast<float>(i % 7)}, 0.25f});
    }
    for (int i = 0; i < 260; ++i) engine.Frame();
    std::vector<Heard> all = shots->heard;
    all.insert(all.end(), sweeper.begin(), sweeper.end());
    return all;
}

TEST(ColliderGroup, MembersMeetWhatTheyWouldMeetOnTheirOwn) {
    const std::vector<Heard> alone = Crowd(false);
    EXPECT_GT(std::count_if(alone.begin(), alone.end(), [](const Heard& h) { return std::get<1>(h) >= 0; }),
              15);
    EXPECT_TRUE(std::any_of(alone.begin(), alone.end(),
                            [](const Heard& h) { return std::get<2>(h).ends_with("/Head"); }));
    EXPECT_EQ(Crowd(true), alone);
}

TEST_F(SensorTest, AGroupTakesItsTriggersInAndGivesThemBack) {
    Entity& tower = Make("Tower", {0.0f, 0.0f, 0.0f});
    Entity* made;
    {
        Engine::BuildScope scope(engine);
        Entity& a = engine.ActiveScene().CreateEntity("A", &tower);
        Trigger<SphereCollider>(a).radius = 0.3f;
        Entity& solid = engine.ActiveScene().CreateEntity("Solid", &tower);
        solid.SetLocalPosition({5.0f, 0.0f, 0.0f});
        solid.AddComponent<BoxCollider>().layer = kTargetLayer;
        made = &a;
    }
    Entity& a = *made;
    engine.Frame();
    const size_t alone = world->ColliderCount();
    auto& group = tower.AddComponent<ColliderGroup>();  // after its members joined on their own
    EXPECT_EQ(group.MemberCount(), 1u);                 // the trigger, not the solid box
    EXPECT_EQ(world->ColliderCount(), alone - 1);
    Entity& b = engine.ActiveScene().CreateEntity("B", &tower);
    b.SetLocalPosition({2.0f, 0.0f, 0.0f});
    {
        Engine::BuildScope scope(engine);
        Trigger<SphereCollider>(b).radius = 0.3f;
    }
    EXPECT_EQ(group.MemberCount(), 2u);
    b.SetActive(false);
    EXPECT_EQ(group.MemberCount(), 1u);

    // Moved with the group, found by a ray and by a sensor.
    tower.SetPosition({0.0f, 0.0f, 5.0f});
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.entity, &a);
    struct Ears : SensorListener {
        std::vector<std::string> met;
        void OnSensorContact(SensorId, Collider& other) override { met.push_back(other.GetEntity().Name()); }
    } ears;
    world->AddSensor({0.0f, 0.0f, 5.2f}, 0.1f, kShotLayer, ears);
    engine.Frame();
    EXPECT_EQ(ears.met, std::vector<std::string>{"A"});

    group.SetEnabled(false);
    EXPECT_TRUE(a.GetComponent<Collider>()->InWorld());
    EXPECT_EQ(world->ColliderCount(), alone);
}

}  // namespace
}  // namespace salvo

/*
 * Runs a PhysicsWorld inside a real Engine and checks what it reports, frame by frame. The fixture
 * owns the engine, which owns the world; tests build entities with colliders and bodies, advance
 * with Step, and then read positions, contacts or ray hits. Small components such as Recorder sit
 * on those entities and write down the callbacks that the world sends during a step, so a test can
 * compare both what arrived and when. The order is mostly build, step, change something, step
 * again, because contacts begin and end inside a step, while ray casts and InContact also answer
 * between steps.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/loop.h"

namespace salvo {
namespace {

// Writes down every trigger contact its entity hears, with the world's step number.
struct Recorder : Component {
    SALVO_KIND(Recorder, Component);
    // The step number lets a test check that both sides heard the same contact in the same step,
    // and not only that each heard it at some time.
    struct Heard {
        int64_t step;
        Collider* other;
        // The name is copied when the callback runs, so it can still be read after the other
        // entity has been destroyed. The collider pointer beside it has no such protection and is
        // only compared, never followed.
        std::string otherName;
    };
    std::vector<Heard> heard;
    std::vector<Heard> left;  // exits
    void OnTriggerContact(Collider& other) override {
        heard.push_back({Physics().StepCount(), &other, other.GetEntity().Name()});
    }
    void OnTriggerExit(Collider& other) override {
        left.push_back({Physics().StepCount(), &other, other.GetEntity().Name()});
    }
    // Counts entries and not exits, over the whole life of the Recorder. A contact that ends and
    // starts again therefore counts twice, as the 80 after 40 pieces return shows further down.
    int CountFrom(const std::string& name) const {
        int n = 0;
        for (const Heard& h : heard) n += h.otherName == name;
        return n;
    }
};
SALVO_DEFINE_KIND(Recorder);

// Moves its entity by a fixed amount in each physics step, as game code moves an army's head.
struct Mover : Component {
    SALVO_KIND(Mover, Component);
    glm::vec3 perStep{0.0f};
    // Moving in the physics step callback, and not between frames, ties the distance to the step
    // count: after k steps the entity has moved k times perStep.
    void OnPhysicsStep() override { GetEntity().SetPosition(GetEntity().Position() + perStep); }
};
SALVO_DEFINE_KIND(Mover);

class PhysicsTest : public ::testing::Test {
  protected:
    // Ownership of the world goes to the engine, so the raw pointer is fetched back from it and
    // stays valid as long as the engine member does. Tests that need an engine without a world
    // cannot use this fixture and make their own.
    PhysicsTest() {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        world = engine.FindSubsystem<PhysicsWorld>();
    }

    Scene& S() { return engine.ActiveScene(); }
    // One frame is taken to be exactly one physics step. TriggerEntry asserts this by comparing
    // StepCount after each call, and the step numbers expected elsewhere rest on it.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    Entity& Make(const std::string& name, glm::vec3 position) {
        Entity& e = S().CreateEntity(name);
        e.SetPosition(position);
        return e;
    }
    // The size and the trigger flag are written after the component has been added, so the world
    // has to pick up the fields as they stand later. Returning the collider lets a caller set
    // more, such as its layer, in the same line.
    BoxCollider& AddBox(Entity& e, glm::vec3 size, bool trigger = false) {
        auto& box = e.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    SphereCollider& AddSphere(Entity& e, float radius, bool trigger = false) {
        auto& sphere = e.AddComponent<SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        return sphere;
    }
    // The box is 1 thick and centred at y = -0.5, so its top face lies at y = 0. A resting body's
    // centre height is then simply its half height, for example 0.25 for a box with edges of 0.5.
    // It has no RigidBody and so stays put.
    Entity& Ground() {
        Entity& g = Make("Ground", {0.0f, -0.5f, 0.0f});
        AddBox(g, {200.0f, 1.0f, 200.0f});
        return g;
    }

    Engine engine;
    PhysicsWorld* world = nullptr;
};

// ---- trigger contacts ----

struct MoverCase {
    // Used as the last part of the generated test's name, so it may hold only letters and digits
    // and must differ between the rows of one table.
    const char* name;
    bool kinematicBody;  // a kinematic RigidBody on the mover, or a bare collider moved by code
    bool moverTrigger;
    bool gateTrigger;
    bool gateKinematic = false;  // the gate has a kinematic RigidBody of its own
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its output,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const MoverCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerEntry : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

// The same crossing is run for every row of the table below: whatever mix of bodies and triggers
// the two sides have, the steps of entry and exit and the number of callbacks must not change.
TEST_P(TriggerEntry, EntersOnceAtTheStepOfFirstOverlapOnBothSidesAndExits) {
    const MoverCase& c = GetParam();
    Entity& gate = Make("Gate", {5.0f, 0.0f, 0.0f});
    AddBox(gate, {1.0f, 2.0f, 2.0f}, c.gateTrigger);
    if (c.gateKinematic) gate.AddComponent<RigidBody>().isKinematic = true;
    auto& gateEars = gate.AddComponent<Recorder>();

    Entity& head = Make("Head", {0.0f, 0.0f, 0.0f});
    AddSphere(head, 0.25f, c.moverTrigger);
    if (c.kinematicBody) head.AddComponent<RigidBody>().isKinematic = true;
    auto& headEars = head.AddComponent<Recorder>();
    // Both colliders spend a step in the world, apart from each other, before the Mover is added.
    // That makes start the count at which the head is still at x = 0, so k counts only steps that
    // moved it.
    Step();
    head.AddComponent<Mover>().perStep = {0.5f, 0.0f, 0.0f};
    int64_t start = world->StepCount();

    // After k steps the head is at x = 0.5 k; it first reaches the gate's face (x = 4.5) at k = 9
    // and leaves it behind after k = 11.
    for (int k = 1; k <= 16; ++k) {
        // The radius of 0.25 decides the steps. After step 8 the head spans 3.75 to 4.25 and the
        // gate begins at 4.5; after step 9 it spans 4.25 to 4.75 and overlaps. After step 11 it
        // still spans 5.25 to 5.75 against the gate's end at 5.5, and after step 12 it starts at
        // 5.75 and is clear.
        Step();
        ASSERT_EQ(world->StepCount(), start + k);
        EXPECT_EQ(world->InContact(*gate.GetComponent<Collider>(), *head.GetComponent<Collider>()),
                  k >= 9 && k <= 11)
            << "step " << k;
    }
    // The overlap lasts three steps but gives a single callback on each side: OnTriggerContact
    // reports the entry, not the stay. These are assertions that stop the test, because the next
    // lines index the first element.
    ASSERT_EQ(gateEars.heard.size(), 1u);
    ASSERT_EQ(headEars.heard.size(), 1u);
    EXPECT_EQ(gateEars.heard[0].step, start + 9);
    EXPECT_EQ(headEars.heard[0].step, start + 9);
    EXPECT_EQ(gateEars.heard[0].other, head.GetComponent<Collider>());
    EXPECT_EQ(headEars.heard[0].other, gate.GetComponent<Collider>());
    // Out again in the first step without overlap, once on each side.
    ASSERT_EQ(gateEars.left.size(), 1u);
    ASSERT_EQ(headEars.left.size(), 1u);
    EXPECT_EQ(gateEars.left[0].step, start + 12);
    EXPECT_EQ(headEars.left[0].step, start + 12);
    EXPECT_EQ(gateEars.left[0].other, head.GetComponent<Collider>());
    EXPECT_EQ(headEars.left[0].other, gate.GetComponent<Collider>());
}

TEST_F(PhysicsTest, AColliderLeavingTheWorldEndsItsContactsForTheOtherSideOnly) {
    struct Case {
        const char* how;
        std::function<void(Engine&, Entity& runner)> leave;
        // Decides how many exits the zone should hear. Disabling or deactivating leaves an entity
        // that can be passed to the callback; destroying it does not, and then the contact ends
        // without an exit call.
        bool named;  // the zone hears the exit (the runner still exists)
    };
    const Case cases[] = {
        {"deactivated", [](Engine&, Entity& r) { r.SetActive(false); }, true},
        {"collider disabled", [](Engine&, Entity& r) { r.GetComponent<Collider>()->SetEnabled(false); },
         true},
        {"destroyed", [](Engine& e, Entity& r) { e.DestroyImmediate(r); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Entity& zone = Make("Zone", {0.0f, 0.0f, 0.0f});
        AddBox(zone, glm::vec3(2.0f), true);
        auto& zoneEars = zone.AddComponent<Recorder>();
        Entity& runner = Make("Runner", {0.0f, 0.0f, 0.0f});
        AddSphere(runner, 0.3f);
        auto& runnerEars = runner.AddComponent<Recorder>();
        // The Ref turns false once its entity is destroyed. In that case the runnerEars reference
        // is dead as well, since its component went with the entity, so it may only be read after
        // this Ref has been tested.
        Ref<Entity> kept = runner;
        Step(2);
        ASSERT_EQ(zoneEars.heard.size(), 1u);
        // Called between steps, outside any callback. The two steps that follow give the world
        // time to deliver the exit, and would also show an exit delivered twice.
        c.leave(engine, runner);
        Step(2);
        EXPECT_EQ(zoneEars.left.size(), c.named ? 1u : 0u);
        if (kept) {
            EXPECT_TRUE(runnerEars.left.empty()) << "a collider out of the world hears nothing";
            engine.DestroyImmediate(*kept);
        }
        // The loop makes new entities at the same place in each pass, so the old zone must be gone
        // or the next runner would be heard by both zones.
        engine.DestroyImmediate(zone);
    }
}

// Each row has a trigger on at least one side, since two solid colliders give no trigger
// callbacks. Rows that leave out the last value get a gate without a body, and the last two rows
// give it a kinematic one.
INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerEntry,
    ::testing::Values(MoverCase{"BareColliderIntoTrigger", false, false, true},
                      MoverCase{"KinematicIntoTrigger", true, false, true},
                      MoverCase{"KinematicTriggerIntoTrigger", true, true, true},
                      MoverCase{"BareTriggerIntoTrigger", false, true, true},
                      MoverCase{"KinematicTriggerIntoSolid", true, true, false},
                      MoverCase{"KinematicIntoKinematicTrigger", true, false, true, true},
                      MoverCase{"KinematicTriggerIntoKinematic", true, true, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Two Recorders on the pickup show that a callback goes to each component of the entity and not
// just to the first that handles it.
TEST_F(PhysicsTest, ReentryFiresAgainAndEveryComponentOfBothEntitiesHears) {
    Entity& pickup = Make("Pickup", {0.0f, 0.0f, 0.0f});
    AddBox(pickup, glm::vec3(1.0f), true);
    auto& first = pickup.AddComponent<Recorder>();
    auto& second = pickup.AddComponent<Recorder>();
    Entity& runner = Make("Runner", {3.0f, 0.0f, 0.0f});
    AddSphere(runner, 0.3f);
    auto& runnerEars = runner.AddComponent<Recorder>();

    // One position per step. The pickup's half size of 0.5 plus the runner's radius of 0.3 gives a
    // reach of 0.8, so 0, 0.2 and -0.2 are inside and 3 and -3 are outside. The repeated 3 shows
    // that staying out adds nothing.
    const float path[] = {0.0f, 0.2f, 3.0f, 3.0f, -0.2f, -3.0f, 0.0f};
    for (float x : path) {
        runner.SetPosition({x, 0.0f, 0.0f});
        Step();
    }
    // In at 0 (stays in at 0.2), out at 3, in at -0.2, out at -3, in at 0: three entries.
    EXPECT_EQ(first.heard.size(), 3u);
    EXPECT_EQ(second.heard.size(), 3u);
    EXPECT_EQ(runnerEars.heard.size(), 3u);
}

// Nothing moves in this test, so each new entry can only come from switching a side off and on
// again. The counts 1, 2, 3 and 4 follow the first meeting, the head's collider, the gate's
// collider and the head's entity.
TEST_F(PhysicsTest, DisablingEndsTheContactAndSilencesItUntilEnabledAgain) {
    Entity& gate = Make("Gate", {0.0f, 0.0f, 0.0f});
    auto& gateBox = AddBox(gate, glm::vec3(2.0f), true);
    auto& gateEars = gate.AddComponent<Recorder>();
    Entity& head = Make("Head", {0.0f, 0.0f, 0.0f});
    auto& headSphere = AddSphere(head, 0.5f);
    head.AddComponent<RigidBody>().isKinematic = true;

    Step(3);
    EXPECT_EQ(gateEars.heard.size(), 1u);
    EXPECT_TRUE(world->InContact(gateBox, headSphere));

    headSphere.SetEnabled(false);
    // Read before any step: a disabled collider stops counting as touching at once, and does not
    // wait for the next step to update the contacts.
    EXPECT_FALSE(world->InContact(gateBox, headSphere));
    Step(3);
    EXPECT_EQ(gateEars.heard.size(), 1u);
    headSphere.SetEnabled(true);
    Step();
    EXPECT_EQ(gateEars.heard.size(), 2u);

    // The same from the trigger's side, and with the entity deactivated in place of the component.
    gateBox.SetEnabled(false);
    Step(2);
    gateBox.SetEnabled(true);
    Step();
    EXPECT_EQ(gateEars.heard.size(), 3u);
    head.SetActive(false);
    Step(2);
    EXPECT_EQ(gateEars.heard.size(), 3u);
    head.SetActive(true);
    Step();
    EXPECT_EQ(gateEars.heard.size(), 4u);
}

TEST_F(PhysicsTest, AContactOutlivesTheRebuildOfEitherSide) {
    // Changing a shape or what body a collider belongs to rebuilds its Bullet object and its pairs;
    // the colliders still overlap, so nothing ends and nothing enters again.
    struct Case {
        const char* how;
        // The change works on the live colliders between two steps, either by writing a field or
        // by adding a body, without any call that tells the world about it.
        std::function<void(SphereCollider& zone, BoxCollider& runner)> change;
    };
    const Case cases[] = {
        {"trigger grows", [](SphereCollider& zone, BoxCollider&) { zone.radius = 1.5f; }},
        {"solid side grows", [](SphereCollider&, BoxCollider& runner) { runner.size = glm::vec3(0.8f); }},
        {"solid side gets a body",
         [](SphereCollider&, BoxCollider& runner) {
             runner.GetEntity().AddComponent<RigidBody>().isKinematic = true;
         }},
        {"trigger gets a body",
         [](SphereCollider& zone, BoxCollider&) {
             zone.GetEntity().AddComponent<RigidBody>().isKinematic = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Entity& zone = Make("Zone", {0.0f, 0.0f, 0.0f});
        auto& sphere = AddSphere(zone, 1.0f, true);
        auto& ears = zone.AddComponent<Recorder>();
        // The box spans 0.3 to 0.7 in x and lies well inside the zone's radius of 1, so it
        // overlaps before and after each of the four changes. No exit or second entry can then be
        // blamed on the geometry.
        Entity& runner = Make("Runner", {0.5f, 0.0f, 0.0f});
        auto& box = AddBox(runner, glm::vec3(0.4f));
        Step(2);
        ASSERT_EQ(ears.heard.size(), 1u);
        c.change(sphere, box);
        Step(3);
        EXPECT_EQ(ears.heard.size(), 1u);
        EXPECT_TRUE(ears.left.empty());
        EXPECT_TRUE(world->InContact(sphere, box));
        // ... and the contact still ends when they part.
        runner.SetPosition({5.0f, 0.0f, 0.0f});
        Step(2);
        EXPECT_EQ(ears.left.size(), 1u);
        EXPECT_FALSE(world->InContact(sphere, box));
        engine.DestroyImmediate(zone);
        engine.DestroyImmediate(runner);
    }
}

TEST_F(PhysicsTest, ColliderOnAnInactiveEntityIsNotThere) {
    Entity& gate = Make("Gate", {0.0f, 0.0f, 0.0f});
    AddBox(gate, glm::vec3(2.0f), true);
    auto& gateEars = gate.AddComponent<Recorder>();
    Entity& holder = Make("Holder", {0.0f, 0.0f, 0.0f});
    holder.SetActive(false);
    // Hidden itself is never switched off; only its parent is. An entity under an inactive parent
    // must count as inactive too, and must join the world when the parent comes back.
    Entity& hidden = S().CreateEntity("Hidden", &holder);
    AddSphere(hidden, 0.5f);

    Step(3);
    EXPECT_TRUE(gateEars.heard.empty());
    RaycastHit hit;
    // The last argument leaves triggers out, so the gate at the same place cannot be hit. A hit
    // here could only be the hidden sphere.
    EXPECT_FALSE(world->Raycast({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, hit, PhysicsWorld::kUnlimited,
                                kAllLayers, false));

    holder.SetActive(true);
    Step();
    ASSERT_EQ(gateEars.heard.size(), 1u);
    EXPECT_EQ(gateEars.heard[0].otherName, "Hidden");
}

// Covers overlaps that exist from the moment a collider joins: no side ever moves, so contacts
// must not depend on a change of position.
TEST_F(PhysicsTest, CollidersThatAppearOnTopOfEachOtherMeetWithoutMoving) {
    Entity& crate = Make("Crate", {0.0f, 0.0f, 0.0f});
    AddBox(crate, glm::vec3(1.0f));
    auto& crateEars = crate.AddComponent<Recorder>();
    Step(2);

    // Spawned in place.
    Entity& zone = Make("Zone", {0.2f, 0.0f, 0.0f});
    AddBox(zone, glm::vec3(1.0f), true);
    Step();
    EXPECT_EQ(crateEars.CountFrom("Zone"), 1);

    // Enabled in place.
    Entity& mine = Make("Mine", {-0.2f, 0.0f, 0.0f});
    auto& mineSphere = AddSphere(mine, 0.3f, true);
    // Switched off before the first step, so the world never steps with this sphere enabled and
    // the crate must hear nothing of it until it is enabled below.
    mineSphere.SetEnabled(false);
    Step(2);
    EXPECT_EQ(crateEars.CountFrom("Mine"), 0);
    mineSphere.SetEnabled(true);
    Step();
    EXPECT_EQ(crateEars.CountFrom("Mine"), 1);
    Step(3);
    // Three more steps add nothing: the two entries are the zone and the mine, one each. The zone
    // and the mine overlap each other as well, but that is no business of the crate's Recorder.
    EXPECT_EQ(crateEars.heard.size(), 2u);
}

struct FastCase {
    const char* name;
    bool dynamicBody;  // moved by its own velocity, or by code
};

void PrintTo(const FastCase& c, std::ostream* os) {
    *os << c.name;
}

class FastThinGate : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

// A test of overlap at the end of each step would miss this crossing. The contact has to come from
// looking at the path covered in the step, and must still be reported once, for both ways of
// moving.
TEST_P(FastThinGate, SmallBulletCrossingInOneStepIsSeenOnce) {
    Entity& gate = Make("Gate", {0.0f, 1.0f, 10.05f});
    AddBox(gate, {3.0f, 2.0f, 0.1f}, true);
    auto& gateEars = gate.AddComponent<Recorder>();

    // 30 units/s is 0.6 a step: the bullet is never inside the 0.1-thick gate at a step's end.
    Entity& bullet = Make("Bullet", {0.0f, 1.0f, 9.7f});
    AddSphere(bullet, 0.05f);
    auto& bulletEars = bullet.AddComponent<Recorder>();
    // The bullet needs one step at rest in front of the gate so that the world has a place for it
    // to come from. The gate fills z from 10 to 10.1, and the bullet waits with its front at 9.75.
    Step();
    if (GetParam().dynamicBody) {
        auto& body = bullet.AddComponent<RigidBody>();
        // Without gravity the bullet stays at y = 1, the middle of the gate's height, and the only
        // motion to judge is along z.
        body.useGravity = false;
        body.mass = 0.01f;
        body.SetVelocity({0.0f, 0.0f, 30.0f});
    } else {
        // By code the centre goes from 9.7 to 10.3 in the first moved step, so the back of the
        // bullet is at 10.25 and already past the gate's far face at 10.1.
        bullet.AddComponent<Mover>().perStep = {0.0f, 0.0f, 0.6f};
    }
    Step(4);
    EXPECT_GT(bullet.Position().z, 11.0f);
    ASSERT_EQ(gateEars.heard.size(), 1u);
    EXPECT_EQ(bulletEars.heard.size(), 1u);
    // The entry was heard, yet no contact remains: a crossing found along the way must not leave
    // the pair marked as touching after the bullet has gone on.
    EXPECT_FALSE(world->InContact(*gate.GetComponent<Collider>(), *bullet.GetComponent<Collider>()));
}

INSTANTIATE_TEST_SUITE_P(Bullets, FastThinGate,
                         ::testing::Values(FastCase{"MovedByCode", false}, FastCase{"DynamicBody", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The counterpart of FastThinGate. The gate lies exactly on the line between the two places, but a
// jump of 100 units in one step has to be taken as a new placement and not as travel.
TEST_F(PhysicsTest, TeleportIsNotSweptThroughWhatLiesBetween) {
    Entity& gate = Make("Gate", {0.0f, 0.0f, 50.0f});
    AddBox(gate, {3.0f, 3.0f, 0.1f}, true);
    auto& gateEars = gate.AddComponent<Recorder>();
    Entity& bullet = Make("Bullet", {0.0f, 0.0f, 0.0f});
    AddSphere(bullet, 0.05f);
    Step();
    bullet.SetPosition({0.0f, 0.0f, 100.0f});  // back to a pool far away
    Step();
    EXPECT_TRUE(gateEars.heard.empty());
}

// Writes down the names of what it touches, in the order it hears them.
struct Order : Component {
    SALVO_KIND(Order, Component);
    // Has to be set before the first contact, because the callback uses it without a test. The
    // list belongs to the test.
    std::vector<std::string>* order = nullptr;
    void OnTriggerContact(Collider& other) override { order->push_back(other.GetEntity().Name()); }
};
SALVO_DEFINE_KIND(Order);

// The boxes are created as C, A, B, so sorting by name would give a different result. All three
// share one place, which rules out an order by distance as well.
TEST_F(PhysicsTest, ContactsOfOneStepArriveInCreationOrder) {
    std::vector<std::string> order;
    Entity& c = Make("C", {0.0f, 0.0f, 0.0f});
    AddBox(c, glm::vec3(1.0f), true);
    Entity& a = Make("A", {0.0f, 0.0f, 0.0f});
    AddBox(a, glm::vec3(1.0f), true);
    Entity& b = Make("B", {0.0f, 0.0f, 0.0f});
    AddBox(b, glm::vec3(1.0f), true);
    // The probe starts out of reach and is moved in later, so that its three contacts begin in the
    // same step and their order means something.
    Entity& probe = Make("Probe", {10.0f, 0.0f, 0.0f});
    AddSphere(probe, 0.2f);
    probe.AddComponent<Order>().order = &order;
    Step();
    probe.SetPosition({0.0f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));
}

// A coin that removes itself at once, and a gate that switches itself off after one use.
struct Vanish : Component {
    SALVO_KIND(Vanish, Component);
    // Destroys the entity, and with it this component, while the callback is still running.
    // Nothing of the component may be used after this call.
    void OnTriggerContact(Collider&) override { GetEngine().DestroyImmediate(GetEntity()); }
};
SALVO_DEFINE_KIND(Vanish);
struct OneUse : Component {
    SALVO_KIND(OneUse, Component);
    int uses = 0;
    void OnTriggerContact(Collider&) override {
        ++uses;
        // Disables the collider in the middle of the step's contact delivery. The world has to
        // look at the current state of both sides before each later callback and not at the list
        // it started with.
        GetComponent<Collider>()->SetEnabled(false);
    }
};
SALVO_DEFINE_KIND(OneUse);

TEST_F(PhysicsTest, HandlersMayDestroyOrDisableWhatTheyTouch) {
    // The other contacts of the same step must neither crash nor reach what is gone.
    Entity& coin = Make("Coin", {0.0f, 0.0f, 0.0f});
    AddSphere(coin, 0.5f, true);
    coin.AddComponent<Vanish>();
    Entity& gate = Make("Gate", {0.0f, 0.0f, 0.0f});
    AddBox(gate, glm::vec3(1.0f), true);
    auto& gateUse = gate.AddComponent<OneUse>();
    std::vector<Recorder*> runners;
    for (int i = 0; i < 3; ++i) {
        Entity& r = Make("Runner" + std::to_string(i), {10.0f + i, 0.0f, 0.0f});
        AddSphere(r, 0.2f);
        runners.push_back(&r.AddComponent<Recorder>());
    }
    // The coin and the gate overlap from the start, so the coin meets the gate and removes itself
    // here, while the runners are still at x = 10, 11 and 12. That leaves the gate unused for the
    // first runner.
    Step();
    // All three runners arrive in the same step, which puts three contacts with the gate into one
    // delivery. Only the first may get through, as contacts come in creation order.
    for (Recorder* r : runners) r->GetEntity().SetPosition({0.0f, 0.0f, 0.0f});
    Step(3);
    EXPECT_EQ(S().Find("Coin"), nullptr);
    EXPECT_EQ(gateUse.uses, 1);
    // The coin vanished on meeting the gate, before the gate heard of it; the first runner's
    // contact used the gate up (both sides of that contact still hear it), so the others' contacts
    // with it in the same step are dropped.
    for (Recorder* r : runners) EXPECT_EQ(r->CountFrom("Coin"), 0);
    EXPECT_EQ(runners[0]->CountFrom("Gate"), 1);
    EXPECT_EQ(runners[1]->CountFrom("Gate"), 0);
    EXPECT_EQ(runners[2]->CountFrom("Gate"), 0);
}

// Throws a resting piece from inside a contact (its body joins the world and is pushed at once),
// then switches the piece's own collider off.
struct ThrowAndDrop : Component {
    SALVO_KIND(ThrowAndDrop, Component);
    RigidBody* body = nullptr;
    Collider* drop = nullptr;
    void OnTriggerContact(Collider&) override {
        // The body pointer doubles as the mark that the work is still to be done. It is cleared at
        // the end, so a later contact does nothing and the test can see that the handler ran.
        if (!body) return;
        body->isKinematic = false;
        // The body joins the world here as a dynamic one, and only afterwards is the collider
        // switched off. That order is the point of the test: the collider is already part of a
        // live body when it has to leave.
        body->SetEnabled(true);
        body->SetVelocity({0.0f, 5.0f, 0.0f});
        drop->SetEnabled(false);
        body = nullptr;
    }
};
SALVO_DEFINE_KIND(ThrowAndDrop);

TEST_F(PhysicsTest, AColliderSwitchedOffInAContactAfterItsBodyJoinedIsForgotten) {
    Entity& piece = Make("Piece", {0.0f, 0.0f, 0.0f});
    BoxCollider& box = AddBox(piece, glm::vec3(1.0f), true);
    auto& body = piece.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    // With its body off at first, the piece is just a bare trigger box. The body enters only from
    // inside the callback, when the probe arrives.
    body.SetEnabled(false);
    auto& thrower = piece.AddComponent<ThrowAndDrop>();
    thrower.body = &body;
    thrower.drop = &box;
    Entity& probe = Make("Probe", {5.0f, 0.0f, 0.0f});
    AddSphere(probe, 0.3f, true);
    Step();
    probe.SetPosition({0.0f, 0.0f, 0.0f});
    Step(3);
    EXPECT_EQ(thrower.body, nullptr) << "the contact came";
    // The collider must be out of the world although the body it had just joined stays in and goes
    // on moving, which the last line checks by the piece's height.
    EXPECT_FALSE(box.InWorld());
    EXPECT_GT(piece.Position().y, 0.1f) << "the thrown piece flies";
}

TEST_F(PhysicsTest, TriggerFollowsItsParentAndReachesTheBodyEntity) {
    // A trigger on a child of a kinematic head: moving the head carries the child into the gate,
    // and the head's own components hear it too.
    Entity& gate = Make("Gate", {0.0f, 0.0f, 6.0f});
    AddBox(gate, {4.0f, 2.0f, 0.5f}, true);
    Entity& head = Make("Head", {0.0f, 0.0f, 0.0f});
    // The head has a body but no collider of its own. What it hears can therefore only come from
    // the child's collider, which belongs to the nearest body above it.
    head.AddComponent<RigidBody>().isKinematic = true;
    auto& headEars = head.AddComponent<Recorder>();
    Entity& nose = S().CreateEntity("Nose", &head);
    nose.SetLocalPosition({0.0f, 0.0f, 2.0f});
    AddSphere(nose, 0.2f, true);
    auto& noseEars = nose.AddComponent<Recorder>();
    Step(2);
    head.SetPosition({0.0f, 0.0f, 3.0f});  // the nose is at z = 5: short of the gate
    Step();
    EXPECT_TRUE(noseEars.heard.empty());
    // The gate spans z from 5.75 to 6.25. With the head at 3 the nose reaches 5.2 and misses; with
    // the head at 4 the nose is centred at 6, inside the gate.
    head.SetPosition({0.0f, 0.0f, 4.0f});
    Step();
    EXPECT_EQ(noseEars.heard.size(), 1u);
    EXPECT_EQ(headEars.heard.size(), 1u);
}

TEST_F(PhysicsTest, LayerMatrixKeepsLayersApartAndResetsWithTheScene) {
    world->SetLayerCollision(3, 4, false);
    // Set as (3, 4) and read as (4, 3): the matrix is symmetric, so the order of the two layers
    // does not matter. The pair (3, 3) shows that other entries keep their value.
    EXPECT_FALSE(world->LayerCollision(4, 3));
    EXPECT_TRUE(world->LayerCollision(3, 3));
    Entity& zone = Make("Zone", {0.0f, 0.0f, 0.0f});
    // The layer is written after the collider was added but before the first step, so no contact
    // is judged with the default layer.
    AddBox(zone, glm::vec3(2.0f), true).layer = 3;
    auto& zoneEars = zone.AddComponent<Recorder>();
    Entity& ghost = Make("Ghost", {0.0f, 0.0f, 0.0f});
    AddSphere(ghost, 0.5f).layer = 4;
    Entity& friendly = Make("Friend", {0.0f, 0.0f, 0.0f});
    AddSphere(friendly, 0.5f).layer = 5;
    Step(2);
    ASSERT_EQ(zoneEars.heard.size(), 1u);
    EXPECT_EQ(zoneEars.heard[0].otherName, "Friend");

    // Allowing the pair at run time lets the overlap in.
    world->SetLayerCollision(3, 4, true);
    Step();
    EXPECT_EQ(zoneEars.CountFrom("Ghost"), 1);

    world->SetLayerCollision(3, 4, false);
    // The hook is called directly, without really unloading the scene, to see the matrix go back
    // to letting all layers meet.
    world->SceneUnloading(S());
    EXPECT_TRUE(world->LayerCollision(3, 4));

    // Layers run from 0 to 31, one for each bit of the 32-bit mask used by the ray casts, so 32 is
    // the first index that is refused.
    EXPECT_THROW(world->SetLayerCollision(32, 0, false), std::out_of_range);
    Entity& bad = Make("Bad", {0.0f, 0.0f, 0.0f});
    // A bad layer in a collider's field raises another exception type than a bad index in the
    // matrix. The message has to name both the entity and the value, so that the culprit can be
    // found in a large scene.
    try {
        AddBox(bad, glm::vec3(1.0f)).layer = 40;
        Step();
        FAIL() << "a layer of 40 was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'Bad'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("layer 40"), std::string::npos) << e.what();
    }
    // The entity stays in the scene after the exception, so its layer is put back into the valid
    // range.
    bad.GetComponent<BoxCollider>()->layer = 0;
}

TEST_F(PhysicsTest, ScaledAndRotatedCollidersFollowTheirEntity) {
    Entity& zone = Make("Zone", {0.0f, 0.0f, 0.0f});
    AddBox(zone, glm::vec3(1.0f), true);
    auto& ears = zone.AddComponent<Recorder>();
    Entity& probe = Make("Probe", {2.0f, 0.0f, 0.0f});
    AddSphere(probe, 0.1f);
    Step(2);
    // The box reaches x = 0.5 and the probe starts at 1.9, so they are apart until the scale of 5
    // brings the face to 2.5.
    EXPECT_TRUE(ears.heard.empty());
    zone.SetLocalScale({5.0f, 1.0f, 1.0f});  // now reaches x = 2.5
    Step();
    EXPECT_EQ(ears.heard.size(), 1u);
    zone.SetEulerAngles({0.0f, 90.0f, 0.0f});  // the long side turns to z
    // This step lets the contact end: after the turn the box is only 0.5 deep in x and the probe
    // is still at x = 2. Without it the probe would go from one overlap to the next and no second
    // entry would be heard.
    Step();
    probe.SetPosition({0.0f, 0.0f, 2.0f});
    Step();
    EXPECT_EQ(ears.heard.size(), 2u);
    // A field changed at run time reshapes it too: a gate that narrows lets the probe out.
    zone.GetComponent<BoxCollider>()->size = {0.5f, 1.0f, 1.0f};
    Step();
    EXPECT_FALSE(world->InContact(*zone.GetComponent<Collider>(), *probe.GetComponent<Collider>()));
}

// Two resting colliders a hair inside and a hair outside touching: spheres, capsules and boxes,
// turned and not, edge-on, end-on and across corners.
struct ShapeAt {
    Collider::ShapeKind kind;
    glm::vec3 size;  // box: edges; sphere: x = radius; capsule: x = radius, y = height
    // The capsule's long axis as an index: 0 for x, 1 for y, 2 for z, before the entity's rotation
    // is applied. Boxes and spheres ignore it.
    int axis = 1;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};
};

struct TouchCase {
    const char* name;
    ShapeAt a, b;
    glm::vec3 apart;  // the way b is moved off its place for the hair outside
};

void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapesTouch : public PhysicsTest, public ::testing::WithParamInterface<TouchCase> {
  protected:
    // Turns a table row into an entity with the right collider. The position and the angles go on
    // the entity and not on the collider, so turned cases also test how the shape follows its
    // entity.
    Collider& Place(const std::string& name, const ShapeAt& s, bool trigger) {
        Entity& e = Make(name, s.position);
        e.SetEulerAngles(s.euler);
        Collider* c = nullptr;
        switch (s.kind) {
            case Collider::ShapeKind::Box:
                c = &AddBox(e, s.size, trigger);
                break;
            case Collider::ShapeKind::Sphere:
                c = &AddSphere(e, s.size.x, trigger);
                break;
            case Collider::ShapeKind::Capsule: {
                auto& capsule = e.AddComponent<CapsuleCollider>();
                capsule.radius = s.size.x;
                capsule.height = s.size.y;
                capsule.axis = s.axis;
                capsule.isTrigger = trigger;
                c = &capsule;
                break;
            }
        }
        return *c;
    }
};

TEST_P(ShapesTouch, AtTheirSurfacesAndNotAHairBeyond) {
    const TouchCase& c = GetParam();
    Collider& a = Place("A", c.a, true);
    Collider& b = Place("B", c.b, false);
    Step();
    EXPECT_TRUE(world->InContact(a, b)) << "a hair inside";
    // The new place is worked out from the table and not from where b is now. The offset is
    // usually twice the hair, which turns an overlap of 0.02 into a gap of 0.02.
    b.GetEntity().SetPosition(c.b.position + c.apart);
    Step();
    EXPECT_FALSE(world->InContact(a, b)) << "a hair outside";
}

using K = Collider::ShapeKind;
constexpr float kHair = 0.02f;
// For the unit box and a sphere of radius 0.5 this is about 0.839. The centre is then 0.339 past
// the corner in x and y, a distance of 0.48, and so touches; moved by another 0.04 each way it is
// about 0.537 away and clear. The bounding boxes still overlap there, so only an exact test tells
// the two apart.
const float kDiagonal = 0.5f + (0.5f - kHair) / std::sqrt(2.0f);  // a box corner's way, just short of r

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapesTouch,
    ::testing::Values(TouchCase{"SphereSphere",
                                {K::Sphere, {0.5f, 0, 0}},
                                {K::Sphere, {0.3f, 0, 0}, 1, {0.8f - kHair, 0, 0}},
                                {2 * kHair, 0, 0}},
                      TouchCase{"SphereCapsuleSide",
                                {K::Capsule, {0.3f, 2.0f, 0}},
                                {K::Sphere, {0.5f, 0, 0}, 1, {0, 0.5f, 0.8f - kHair}},
                                {0, 0, 2 * kHair}},
                      TouchCase{"SphereCapsuleCap",
                                {K::Capsule, {0.3f, 2.0f, 0}},
                                {K::Sphere, {0.5f, 0, 0}, 1, {0, 1.5f - kHair, 0}},
                                {0, 2 * kHair, 0}},
                      TouchCase{"CapsulesCrossed",
                                {K::Capsule, {0.3f, 2.0f, 0}, 0},
                                {K::Capsule, {0.2f, 3.0f, 0}, 2, {0.4f, 0.5f - kHair, 0.6f}},
                                {0, 2 * kHair, 0}},
                      TouchCase{"CapsulesEndToEndTurned",
                                {K::Capsule, {0.3f, 2.0f, 0}, 1, {0, 0, 0}, {0, 0, 90}},
                                {K::Capsule, {0.3f, 2.0f, 0}, 0, {-2.0f + kHair, 0, 0}},
                                {-2 * kHair, 0, 0}},
                      TouchCase{"SphereBoxFace",
                                {K::Box, {1, 1, 1}},
                                {K::Sphere, {0.5f, 0, 0}, 1, {0, 1.0f - kHair, 0}},
                                {0, 2 * kHair, 0}},
                      TouchCase{"SphereBoxCorner",
                                {K::Box, {1, 1, 1}},
                                {K::Sphere, {0.5f, 0, 0}, 1, {kDiagonal, kDiagonal, 0}},
                                {2 * kHair, 2 * kHair, 0}},
                      TouchCase{"SphereTurnedBox",
                                {K::Box, {2, 1, 1}, 1, {0, 0, 0}, {0, 90, 0}},
                                {K::Sphere, {0.25f, 0, 0}, 1, {0, 0, 1.25f - kHair}},
                                {0, 0, 2 * kHair}},
                      TouchCase{"CapsuleBesideBox",
                                {K::Box, {1, 1, 1}},
                                {K::Capsule, {0.3f, 2.0f, 0}, 2, {0.8f - kHair, 0, 0.4f}},
                                {2 * kHair, 0, 0}},
                      TouchCase{"CapsuleEndOnBox",
                                {K::Box, {1, 2, 1}},
                                {K::Capsule, {0.3f, 2.0f, 0}, 0, {1.5f - kHair, 0.2f, 0}},
                                {2 * kHair, 0, 0}},
                      TouchCase{"CapsuleThroughBoxAndOverIt",
                                {K::Box, {1, 1, 1}},
                                {K::Capsule, {0.1f, 4.0f, 0}, 0, {0, 0, 0}},
                                {0, 0.6f + kHair, 0}},
                      TouchCase{"TurnedCapsuleOverBox",
                                {K::Box, {2, 1, 2}},
                                {K::Capsule, {0.25f, 3.0f, 0}, 0, {0, 0.75f - kHair, 0}, {0, 45, 0}},
                                {0, 2 * kHair, 0}}),
    [](const ::testing::TestParamInfo<TouchCase>& param) { return std::string(param.param.name); });

// ---- rigid bodies ----

TEST_F(PhysicsTest, ImpulseArcLandsAndComesToRest) {
    Ground();
    Entity& ball = Make("Ball", {0.0f, 0.5f, 0.0f});
    // Friction turns the slide into rolling after the landing, and the angular drag set below
    // wears the rolling down. Both are needed for the ball to be nearly still at the end.
    AddSphere(ball, 0.5f).friction = 1.0f;
    auto& body = ball.AddComponent<RigidBody>();
    body.mass = 2.0f;
    body.angularDrag = 2.0f;
    Step(10);
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f);

    body.AddImpulse({4.0f, 10.0f, 0.0f});  // 2 units/s sideways, 5 up
    // Read without a step in between: the impulse divided by the mass of 2 shows in the velocity
    // at once.
    EXPECT_NEAR(body.Velocity().y, 5.0f, 1e-4f);
    float apex = 0.0f;
    bool landed = false;
    for (int i = 0; i < 300; ++i) {
        Step();
        apex = std::max(apex, ball.Position().y);
        // The first steps are left out so that the ball's start near the ground cannot pass for a
        // landing.
        if (i > 10 && ball.Position().y < 0.52f) landed = true;
    }
    // The highest point is the start height plus v²/2g: 25 / 19.62 is about 1.27, so the ball's
    // centre should top out near 1.77.
    EXPECT_NEAR(apex, 0.5f + 25.0f / (2.0f * 9.81f), 0.1f);
    EXPECT_TRUE(landed);
    // About 1 s of flight at 2 units/s, then rolling that dies down.
    EXPECT_GT(ball.Position().x, 1.8f);
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(body.Velocity()), 0.1f);
}

TEST_F(PhysicsTest, KinematicBodyHoldsItsPlaceUntilItTurnsDynamic) {
    Ground();
    Entity& figure = Make("Figure", {0.0f, 5.0f, 0.0f});
    auto& capsule = figure.AddComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    auto& body = figure.AddComponent<RigidBody>();
    body.isKinematic = true;
    // Keeps the capsule upright when it lands. Standing, its centre rests at half its height, 0.9,
    // which is what the end of the test expects; lying down it would be at its radius, 0.3.
    body.freezeRotation = true;
    Step(20);
    EXPECT_FLOAT_EQ(figure.Position().y, 5.0f);

    // Writing the field is enough. The world has to notice the change at a following step and let
    // the body fall.
    body.isKinematic = false;
    Step(150);
    EXPECT_NEAR(figure.Position().y, 0.9f, 0.03f);
    EXPECT_NEAR(figure.Position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, BodyAddedAtRunTimeFallsAndMovingItByCodeTeleports) {
    Ground();
    Entity& figure = Make("Figure", {0.0f, 3.0f, 0.0f});
    AddBox(figure, glm::vec3(1.0f));
    Step(10);
    EXPECT_FLOAT_EQ(figure.Position().y, 3.0f);

    // Until now the box was a bare collider, which stays where it is put. Adding a body while the
    // world is running turns the same collider into one that falls.
    figure.AddComponent<RigidBody>();
    Step(5);
    EXPECT_LT(figure.Position().y, 3.0f);
    // The body is in the middle of a fall when it is moved. The new place has to win over the one
    // the simulation holds: after one step x is still 10 and y has lost less than 0.5.
    figure.SetPosition({10.0f, 8.0f, 0.0f});
    Step();
    EXPECT_NEAR(figure.Position().x, 10.0f, 1e-3f);
    EXPECT_GT(figure.Position().y, 7.5f);
    Step(150);
    EXPECT_NEAR(figure.Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, SleepingBodiesFallWhenWhatTheyRestOnLeaves) {
    Ground();
    Entity& shelf = Make("Shelf", {0.0f, 1.0f, 0.0f});
    AddBox(shelf, {6.0f, 0.2f, 2.0f});
    std::vector<Entity*> onShelf;
    for (int i = 0; i < 3; ++i) {
        // The shelf's top face is at 1.1 and the boxes are 0.25 in half height, so at 1.35 they
        // start exactly at rest and can fall asleep.
        Entity& box = Make("OnShelf", {-2.0f + 2.0f * static_cast<float>(i), 1.35f, 0.0f});
        AddBox(box, glm::vec3(0.5f));
        box.AddComponent<RigidBody>();
        onShelf.push_back(&box);
    }
    Entity& lower = Make("Lower", {5.0f, 0.25f, 0.0f});
    AddBox(lower, glm::vec3(0.5f));
    lower.AddComponent<RigidBody>();
    Entity& upper = Make("Upper", {5.0f, 0.75f, 0.0f});
    AddBox(upper, glm::vec3(0.5f));
    auto& upperBody = upper.AddComponent<RigidBody>();
    Step(200);
    // Without sleeping bodies the rest would prove nothing, so the test stops here if they are
    // awake. A sleeping body is not simulated, and would hang in the air if nobody woke it.
    ASSERT_TRUE(upperBody.IsSleeping());
    for (Entity* box : onShelf) ASSERT_TRUE(box->GetComponent<RigidBody>()->IsSleeping());

    // A static support and a dynamic one leave: what rested on each wakes and lands below.
    shelf.SetActive(false);
    lower.SetActive(false);
    Step(100);
    for (Entity* box : onShelf) EXPECT_NEAR(box->Position().y, 0.25f, 0.03f);
    EXPECT_NEAR(upper.Position().y, 0.25f, 0.03f);
}

TEST_F(PhysicsTest, PiecesLeavingAndComingBackInAnyOrderKeepTheirContactsStraight) {
    // Many resting pieces share the ground; each has a trigger zone that touches it. Taking them
    // out in a scrambled order and back again must end and start every contact exactly once.
    Entity& ground = Ground();
    auto& heard = ground.AddComponent<Recorder>();
    std::vector<Entity*> pieces;
    for (int i = 0; i < 40; ++i) {
        // A grid of 8 by 5 at a spacing of 1.5, so no piece or zone reaches its neighbour. Each
        // zone is a sphere of 0.3 centred 0.2 above the ground and thus dips 0.1 into it while its
        // piece rests.
        Entity& piece =
            Make("Piece", {static_cast<float>(i % 8) * 1.5f, 0.2f, static_cast<float>(i / 8) * 1.5f});
        AddBox(piece, glm::vec3(0.4f));
        piece.AddComponent<RigidBody>();
        Entity& zone = S().CreateEntity("Zone", &piece);
        AddSphere(zone, 0.3f, true);
        pieces.push_back(&piece);
    }
    Step(150);
    EXPECT_EQ(heard.CountFrom("Zone"), 40);
    EXPECT_TRUE(heard.left.empty());

    std::vector<Entity*> order = pieces;
    // Only swaps are made, so the list stays a permutation and each piece still leaves exactly
    // once. The order is scrambled but the same in each run.
    for (size_t i = 0; i < order.size(); ++i) std::swap(order[i], order[(i * 17 + 5) % order.size()]);
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->SetActive(false);
        if (i % 7 == 0) Step();  // some leave in one step together, some alone
    }
    Step();
    EXPECT_EQ(heard.left.size(), 40u);

    for (Entity* piece : pieces) piece->SetActive(true);
    Step(5);
    // The count is cumulative: 40 entries from the first time and 40 from the return.
    EXPECT_EQ(heard.CountFrom("Zone"), 80);
    // The ground itself leaves last: every zone hears it go, once.
    std::vector<Recorder*> zones;
    // The Recorders are added only now, so they have not seen the earlier exits, and the one exit
    // each of them holds must be the ground's.
    for (Entity* piece : pieces) zones.push_back(&piece->Children().front()->AddComponent<Recorder>());
    ground.SetActive(false);
    Step();
    for (Recorder* zone : zones) EXPECT_EQ(zone->left.size(), 1u);
    for (Entity* piece : pieces) EXPECT_LT(piece->Position().y, 0.2f);  // nothing holds them up now
}

// The sensor is a child of the falling crate, so it has no motion of its own: its contacts depend
// on the simulated body carrying it along.
TEST_F(PhysicsTest, TriggerRidingAFallingBodyMeetsWhatItFallsInto) {
    Ground();
    Entity& zone = Make("Zone", {0.0f, 0.6f, 0.0f});  // clear of the ground
    AddBox(zone, {3.0f, 1.0f, 3.0f}, true);
    auto& zoneEars = zone.AddComponent<Recorder>();
    Entity& crate = Make("Crate", {0.0f, 6.0f, 0.0f});
    AddBox(crate, glm::vec3(1.0f));
    crate.AddComponent<RigidBody>();
    auto& crateEars = crate.AddComponent<Recorder>();
    Entity& sensor = S().CreateEntity("Sensor", &crate);
    sensor.SetLocalPosition({0.0f, -1.0f, 0.0f});
    AddSphere(sensor, 0.2f, true);
    Step(30);  // 0.6 s: the crate has fallen about 1.8, its sensor is still above the zone (top 1.1)
    EXPECT_TRUE(zoneEars.heard.empty());
    Step(60);
    EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);
    // The crate itself and its sensor each met the zone once; the body's entity hears both.
    EXPECT_EQ(zoneEars.CountFrom("Crate"), 1);
    EXPECT_EQ(zoneEars.CountFrom("Sensor"), 1);
    // One for the crate's own box and one for the child's sphere. The sensor sinks into the ground
    // as well when the crate lands, which is why only contacts with the zone are counted.
    EXPECT_EQ(crateEars.CountFrom("Zone"), 2);
}

TEST_F(PhysicsTest, TriggerTurnedSolidStopsWhatFalls) {
    Entity& shelf = Make("Shelf", {0.0f, 0.0f, 0.0f});
    auto& shelfBox = AddBox(shelf, {4.0f, 0.5f, 4.0f}, true);
    auto& shelfEars = shelf.AddComponent<Recorder>();
    // The return type is written out because a lambda would otherwise return the Entity by value
    // and not the one in the scene.
    auto drop = [&](const std::string& name) -> Entity& {
        Entity& ball = Make(name, {0.0f, 2.0f, 0.0f});
        AddSphere(ball, 0.25f);
        ball.AddComponent<RigidBody>();
        return ball;
    };
    Entity& first = drop("First");
    Step(60);
    EXPECT_LT(first.Position().y, -2.0f);  // fell through the trigger
    EXPECT_EQ(shelfEars.CountFrom("First"), 1);

    // The flag is flipped on a live collider, without taking it out of the world. From here on the
    // shelf has to push back, and since both sides are then solid, the second ball causes no
    // trigger callback.
    shelfBox.isTrigger = false;
    Entity& second = drop("Second");
    Step(60);
    EXPECT_NEAR(second.Position().y, 0.5f, 0.03f);  // rests on the top face (0.25) plus its radius
    EXPECT_EQ(shelfEars.CountFrom("Second"), 0);
}

TEST_F(PhysicsTest, ConstantForceAccelerates) {
    Entity& rocket = Make("Rocket", {0.0f, 0.0f, 0.0f});
    AddSphere(rocket, 0.2f);
    auto& body = rocket.AddComponent<RigidBody>();
    body.mass = 2.0f;
    body.useGravity = false;
    // A force of 4 on a mass of 2 is an acceleration of 2. It is set once and has to act in each
    // step, unlike an impulse, which acts once. With gravity off, z is the only direction in which
    // speed builds up.
    rocket.AddComponent<ConstantForce>().force = {0.0f, 0.0f, 4.0f};
    Step(60);
    EXPECT_NEAR(body.Velocity().z, 2.0f, 0.01f);  // 2 units/s² for 1 s
}

// Made without the fixture, because that would add a world. The components must then keep their
// own values and tolerate being stepped, switched and destroyed with nothing behind them.
TEST(PhysicsNoWorld, CollidersAndBodiesDoNothing) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Loose");
    auto& box = e.AddComponent<BoxCollider>();
    auto& body = e.AddComponent<RigidBody>();
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    body.AddImpulse({1.0f, 0.0f, 0.0f});
    // The set speed of 1 plus an impulse of 1 on a body of default mass 1 gives 2, so the body
    // does this sum itself when there is no world.
    EXPECT_EQ(body.Velocity(), glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(box.InWorld());
    EXPECT_EQ(FindPhysics(), nullptr);
    for (int i = 0; i < 5; ++i) engine.Frame();
    box.SetEnabled(false);
    box.SetEnabled(true);
    engine.DestroyImmediate(e);
}

TEST(PhysicsLateWorld, CollidersMadeBeforeTheWorldJoinIt) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Early");
    e.AddComponent<SphereCollider>();
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    RaycastHit hit;
    // No frame has run since the world was added, so the sphere that was there first must be found
    // by the ray without waiting for a step.
    ASSERT_TRUE(Physics().Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.entity, &e);
}

// ---- ray casts ----

class RaycastTest : public PhysicsTest {
  protected:
    // On the z axis the front faces lie at 1.5 for the zone, 4.5 for near, 9.5 for far and 4995
    // for the distant box. The side sphere is off that line at x = 4, on a layer of its own for
    // the mask cases. No step is run, so the queries have to see colliders that were only just
    // made.
    RaycastTest() {
        near = &AddBox(Make("Near", {0.0f, 0.0f, 5.0f}), glm::vec3(1.0f));
        far = &AddBox(Make("Far", {0.0f, 0.0f, 10.0f}), glm::vec3(1.0f));
        zone = &AddBox(Make("Zone", {0.0f, 0.0f, 2.0f}), glm::vec3(1.0f), true);
        side = &AddSphere(Make("Side", {4.0f, 0.0f, 0.0f}), 1.0f);
        side->layer = 6;
        Entity& distant = Make("Distant", {0.0f, 0.0f, 5000.0f});
        AddBox(distant, glm::vec3(10.0f));
    }
    BoxCollider* near;
    BoxCollider* far;
    BoxCollider* zone;
    SphereCollider* side;
};

TEST_F(RaycastTest, Table) {
    struct Case {
        const char* what;
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
        uint32_t mask;
        bool triggers;
        const char* expect;  // entity name, or null for no hit
        float distance;
        glm::vec3 normal;
    };
    const float inf = PhysicsWorld::kUnlimited;
    // The trigger row passes a direction of length 2 and still expects 1.5: distances are in world
    // units and not in multiples of the direction. The short row needs 1.0 to reach the face and
    // is given 0.9. The far row goes from 4000 to 4995, which is 995.
    const Case cases[] = {
        {"nearest of two", {0, 0, 3.5f}, {0, 0, 1}, inf, kAllLayers, true, "Near", 1.0f, {0, 0, -1}},
        {"trigger first when asked", {0, 0, 0}, {0, 0, 2}, inf, kAllLayers, true, "Zone", 1.5f, {0, 0, -1}},
        {"trigger skipped", {0, 0, 0}, {0, 0, 1}, inf, kAllLayers, false, "Near", 4.5f, {0, 0, -1}},
        {"from behind", {0, 0, 20}, {0, 0, -1}, inf, kAllLayers, true, "Far", 9.5f, {0, 0, 1}},
        {"too short", {0, 0, 3.5f}, {0, 0, 1}, 0.9f, kAllLayers, true, nullptr, 0, {}},
        {"masked layer", {0, 0, 0}, {1, 0, 0}, inf, ~(1u << 6), true, nullptr, 0, {}},
        {"layer in mask", {0, 0, 0}, {1, 0, 0}, inf, 1u << 6, true, "Side", 3.0f, {-1, 0, 0}},
        {"nothing there", {0, 0, 0}, {0, 1, 0}, inf, kAllLayers, true, nullptr, 0, {}},
        {"unlimited reaches far",
         {0, 0, 4000},
         {0, 0, 1},
         inf,
         kAllLayers,
         true,
         "Distant",
         995.0f,
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = world->Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        if (!c.expect) {
            EXPECT_FALSE(got);
            // A case that expects no hit has nothing more to compare, and the contents of hit are
            // not looked at after a miss.
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.entity->Name(), c.expect);
        EXPECT_EQ(hit.collider, hit.entity->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3f);
    }
}

// The ray starts at z = 3.5, beyond the zone's back face at 2.5, so the trigger plays no part in
// the first two casts. Near's new front face is at 6.5, hence the distance of 3.
TEST_F(RaycastTest, DisabledAndMovedCollidersAreSeenAsTheyAreNow) {
    RaycastHit hit;
    near->SetEnabled(false);
    ASSERT_TRUE(world->Raycast({0, 0, 3.5f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity->Name(), "Far");
    near->SetEnabled(true);
    near->GetEntity().SetPosition({0.0f, 0.0f, 7.0f});  // moved by code, no step since
    ASSERT_TRUE(world->Raycast({0, 0, 3.5f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.entity->Name(), "Near");
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);

    auto all = world->RaycastAll({{0, 0, -1}, {0, 0, 1}});
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.entity->Name());
    // The hits are ordered by distance: near and far were created before the zone, yet the zone
    // comes first. It also shows that triggers are included when nothing is said about them.
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Near", "Far", "Distant"}));
    // A direction of length zero cannot be normalised, so it is refused with an exception and not
    // treated as a miss.
    EXPECT_THROW(world->Raycast({0, 0, 0}, {0, 0, 0}, hit), std::invalid_argument);
}

TEST_F(RaycastTest, ThroughTheMainCamera) {
    Entity& eye = Make("Eye", {0.0f, 0.0f, -10.0f});
    // ScreenRaycast takes no camera, so the tag is how it finds the one to cast from.
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<Camera>();
    // A target at the middle of the screen and one at its bottom-left corner.
    glm::vec3 cornerPoint = [&] {
        float depth = 30.0f;
        float halfH = depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
        float halfW = halfH * camera.screenSize.x / camera.screenSize.y;
        // Both sides are tried, and the one that lands in the left 5 percent of the screen is
        // kept, so the test does not assume which way world x runs on the screen. The factor 0.98
        // keeps the point just inside the edge.
        for (float sx : {-1.0f, 1.0f}) {
            glm::vec3 p = eye.Position() + glm::vec3(sx * halfW * 0.98f, -halfH * 0.98f, depth);
            glm::vec3 s = camera.WorldToScreenPoint(p);
            if (s.x < 0.05f * camera.screenSize.x) return p;
        }
        return glm::vec3(0.0f);
    }();
    // The zero vector means that neither side matched. A real result cannot be zero, as it lies 30
    // in front of a camera at z = -10, so at z = 20.
    ASSERT_NE(cornerPoint, glm::vec3(0.0f));
    Entity& cornerTarget = Make("Corner", cornerPoint);
    AddSphere(cornerTarget, 0.6f);

    RaycastHit hit;
    ASSERT_TRUE(world->ScreenRaycast(camera.screenSize * 0.5f, hit));
    EXPECT_EQ(hit.entity->Name(), "Zone");
    ASSERT_TRUE(
        world->ScreenRaycast(camera.screenSize * 0.5f, hit, PhysicsWorld::kUnlimited, kAllLayers, false));
    EXPECT_EQ(hit.entity->Name(), "Near");
    glm::vec3 cornerScreen = camera.WorldToScreenPoint(cornerPoint);
    ASSERT_TRUE(world->ScreenRaycast(glm::vec2(cornerScreen), hit));
    EXPECT_EQ(hit.entity->Name(), "Corner");
    // Screen coordinates start at the bottom left, so (1, 1) is right beside that corner, and the
    // target sphere is large enough to cover it.
    ASSERT_TRUE(world->ScreenRaycast({1.0f, 1.0f}, hit));
    EXPECT_EQ(hit.entity->Name(), "Corner");
}

TEST_F(RaycastTest, OverlapSphereFindsWhatItTouches) {
    // The query sphere spans z from 2.4 to 4.6. The zone ends at 2.5 and near begins at 4.5, so
    // both are touched by just 0.1. They are equally far from the centre, and near, which was
    // created first, is listed first.
    auto found = world->OverlapSphere({0.0f, 0.0f, 3.5f}, 1.1f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], near);
    EXPECT_EQ(found[1], zone);
    EXPECT_EQ(world->OverlapSphere({0.0f, 0.0f, 3.5f}, 1.1f, kAllLayers, false).size(), 1u);
}

}  // namespace
}  // namespace salvo

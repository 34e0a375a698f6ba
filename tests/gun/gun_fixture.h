// A small gun scene: the state machine, the sounds, the evolution year, a pool with a single and
// a split bullet template, and the gun (its shooter, its movement and its model). Tests call the
// components directly and step frames; those that need contacts add a physics world.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "gun/bullet_element.h"
#include "gun/bullet_pool.h"
#include "gun/evolution_controller.h"
#include "gun/gun_auto_shooter.h"
#include "gun/gun_movement.h"
#include "gun/shooter_gate_element.h"
#include "gun/split_bullet.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"

namespace salvo::testing {

// Length of one engine tick in seconds, for tests that reckon in time rather than in frames.
inline constexpr double kFrame = Engine::kTick;
inline constexpr const char* kShot = "Shot";
inline constexpr const char* kSplitShot = "Split Shot";

// A test calls Build() first, then StartGun() if it needs a moving gun, and after that steps
// frames and reads the components. Nothing moves on by itself: time passes only through
// engine.Frame(), which StartGun(), Frames() and Gate() call.
class GunTest : public ::testing::Test {
  protected:
    Engine engine;
    // These point into the engine's scene without owning anything, and stay null until Build()
    // fills them in.
    GunMovement* gun = nullptr;
    GunAutoShooter* shooter = nullptr;
    EvolutionController* evolution = nullptr;
    BulletPool* pool = nullptr;
    Label* yearLabel = nullptr;

    // The yaw turns the shot about the vertical axis, which lets the split template fan out its
    // children. At a moveSpeed of 30 a shot covers half a unit per tick, so 23 ticks take it 11.5
    // units.
    static Entity& BuildShot(Scene& s, const std::string& name, float yaw = 0.0f) {
        Entity& e = s.CreateEntity(name);
        e.SetLocalEulerAngles({0.0f, yaw, 0.0f});
        auto& bullet = e.AddComponent<BulletElement>();
        bullet.moveSpeed = 30.0f;
        e.AddComponent<SphereSensor>().radius = 0.15f;
        return e;
    }

    // Builds the scene and runs its first frame; the gun stands at the origin facing +z.
    void Build(bool physics = false) {
        if (physics) engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        engine.GetTemplates().Register(kShot, [](Scene& s) -> Entity& { return BuildShot(s, kShot); });
        engine.GetTemplates().Register(kSplitShot, [](Scene& s) -> Entity& {
            Entity& root = s.CreateEntity(kSplitShot);
            root.AddComponent<SplitBullet>();
            // The three children get yaws of -10, 0 and 10 degrees and x offsets of -0.3, 0 and
            // 0.3. The offset is set after the parenting, so it is measured from the root.
            for (int i = 0; i < 3; ++i) {
                Entity& child =
                    BuildShot(s, "Child " + std::to_string(i), -10.0f + 10.0f * static_cast<float>(i));
                child.SetParent(&root, false);
                child.SetLocalPosition({0.3f * static_cast<float>(i - 1), 0.0f, 0.0f});
            }
            return root;
        });
        Scene& scene = engine.ActiveScene();
        Engine::BuildScope scope(engine);
        scene.CreateEntity("GameManager").AddComponent<MainController>();
        BuildSounds(scene);
        evolution = &scene.CreateEntity("Evolution").AddComponent<EvolutionController>();
        pool = &scene.CreateEntity("BulletPool").AddComponent<BulletPool>();
        // These are template names, so they have to match the ones registered above. The same
        // names are the keys under which tests look up bulletPools.
        pool->bulletPrefabs = {kShot, kSplitShot};

        Entity& g = scene.CreateEntity("Gun");
        gun = &g.AddComponent<GunMovement>();
        // Sideways, one unit of the mouse axis moves the gun 30 × π/180, about 0.52 units.
        // Forward, a moveSpeed of 10 gives a sixth of a unit per tick.
        gun->xSpeed = 30.0f;
        gun->moveSpeed = 10.0f;
        shooter = &g.AddComponent<GunAutoShooter>();
        shooter->bulletPrefab = kShot;
        shooter->splitBulletPrefab = kSplitShot;
        auto& sensor = g.AddComponent<BoxCollider>();
        // The gun begins as a trigger on a kinematic body. Meeting a standing pillar clears both
        // flags, which a test can only see if they are set here.
        sensor.isTrigger = true;
        g.AddComponent<RigidBody>().isKinematic = true;
        Entity& model = scene.CreateEntity("Model", &g);
        // The model starts hidden because tests take its switching on as the sign that the gun has
        // started.
        model.SetActive(false);
        gun->currentGun = model;
        Entity& muzzle = scene.CreateEntity("Muzzle", &g);
        muzzle.SetLocalPosition({0.0f, 0.0f, 1.0f});
        shooter->shootPoint = muzzle;
        Entity& year = scene.CreateEntity("Year", &g);
        yearLabel = &year.AddComponent<Label>();
        shooter->yearIndicatorText = yearLabel;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    // Starts the gun and runs past its swing-in.
    void StartGun() {
        // The 24 frames make 0.4 s, a little more than the 0.35 s swing, so _canMove must be true
        // by then. A failed ASSERT here leaves only this helper and the calling test runs on, so
        // later failures in that test may stem from this one.
        engine.Frame();
        gun->StartMovement();
        Frames(24);  // 0.4 s
        ASSERT_TRUE(gun->_canMove);
    }
    // Reads through the static instance, so Build() must already have put a MainController in the
    // scene.
    GameState State() const { return MainController::instance->GameState(); }
    int Played(std::string_view clip) {
        int n = 0;
        // The cast holds only while the engine's audio is a NullAudio, whose history this counts.
        // Each comparison adds 0 or 1.
        for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History()) n += p.clip == clip;
        return n;
    }
    // An upgrade gate of a type and value, with its labels, through its first frame.
    ShooterGateElement& Gate(ShooterGateElement::ShooterGateType type, int value) {
        // The type, value and labels are all set before the frame runs, so the gate's first frame
        // finds them ready. Each call also moves the whole scene on by one tick, which matters to
        // a test that counts frames.
        Scene& scene = engine.ActiveScene();
        ShooterGateElement* gate = nullptr;
        {
            Engine::BuildScope scope(engine);
            Entity& e = scene.CreateEntity("Gate");
            gate = &e.AddComponent<ShooterGateElement>();
            gate->shooterGateType = type;
            gate->value = value;
            e.AddComponent<BoxCollider>().isTrigger = true;
            gate->valueText = &scene.CreateEntity("Value", &e).AddComponent<Label>();
            gate->gateTitleText = &scene.CreateEntity("Title", &e).AddComponent<Label>();
            gate->capsText = &scene.CreateEntity("Caps", &e).AddComponent<Label>();
            Entity& mask = scene.CreateEntity("Mask", &e);
            gate->splitMask = mask;
            Entity& visual = scene.CreateEntity("SplitVisual", &e);
            // Hidden at first, so that a test can see a 分裂 gate switch it on and a 范围 gate leave
            // it off.
            visual.SetActive(false);
            gate->splitVisual = visual;
        }
        engine.Frame();
        return *gate;
    }
};

}  // namespace salvo::testing

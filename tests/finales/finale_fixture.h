// A small finale scene with physics: the level's controllers, a camera rig tagged "ShootCam"
// looking along +z from the origin, a scope button on a canvas, and helpers that place enemies
// and tanks in front of it. Tests drive the real input and step frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_controller.h"
#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "finales/enemy_element.h"
#include "finales/tank_element.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "scenes/ui_builders.h"

namespace salvo::testing {

// The engine's tick. Tests multiply it into per-second rates to work out how far one frame should
// turn the view.
inline constexpr double kFrame = Engine::kTick;

// GoogleTest builds a new fixture for each test, so the constructor is the whole setup and no
// state carries over in these members. The raw pointers refer to entities and components of the
// engine's scene and own nothing.
class FinaleTest : public ::testing::Test {
  protected:
    Engine engine;
    Entity* rig = nullptr;
    VirtualCamera* eye = nullptr;
    Entity* button = nullptr;
    Entity* canvas = nullptr;

    FinaleTest() {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        engine.AddSubsystem(std::make_unique<CameraRig>());
        Scene& scene = engine.ActiveScene();
        {
            // The inner braces end this build scope before the first frame is stepped below.
            Engine::BuildScope build(engine);
            Entity& manager = scene.CreateEntity("GameManager");
            manager.AddComponent<MainController>();
            manager.AddComponent<GameController>();
            BuildSounds(scene);
            Entity& camera = scene.CreateEntity("Main Camera");
            camera.SetTag("MainCamera");
            camera.AddComponent<Camera>();
            rig = &scene.CreateEntity("ShootCam");
            // A shooter finds its rig by this tag when the finale starts; with the rig inactive it
            // logs that there is none and does nothing.
            rig->SetTag("ShootCam");
            // The lens is a child of the rig, so turning the rig turns the view with it.
            Entity& lens = scene.CreateEntity("Lens", rig);
            eye = &lens.AddComponent<VirtualCamera>();
            // The tests count on this as the unzoomed view: a zoom speed of 60 has it at 59 after
            // the press frame.
            eye->fieldOfView = 60.0f;
            canvas = &ui::MakeCanvas(scene, "Canvas");
            button = &ui::MakeButton(scene, *canvas, "ScopeButton", "", {0.5f, 0.15f}, {0, 0}, {300, 200},
                                     ui::kRed, nullptr)
                          .GetEntity();
            button->GetComponent<Button>()->passPressToGame = true;
        }
        // The controller's own first frame (which asks for None) is behind the tests.
        engine.Frame();
    }

    void SetState(GameState s) { MainController::instance->SetActionType(s); }
    GameState State() const { return MainController::instance->GameState(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    // Time here is simulated: the seconds become a whole number of ticks that run at once, with no
    // real waiting.
    void Seconds(double s) { Frames(static_cast<int>(engine.TicksFor(s))); }

    Input& In() { return engine.GetInput(); }
    glm::vec2 ButtonPoint() const { return button->GetComponent<RectTransform>()->ScreenCenter(); }

    // An enemy standing `distance` ahead of the rig at sideways offset x.
    EnemyElement& Enemy(float x, float distance, const std::string& name = "Enemy") {
        Entity& e = engine.ActiveScene().CreateEntity(name);
        e.SetPosition({x, 0.0f, distance});
        auto& c = e.AddComponent<BoxCollider>();
        // Centred on the rig's height, so a shot straight along +z strikes it. A hit switches the
        // collider off, which is how tests read a hit and why the next shot reaches an enemy
        // standing behind.
        c.size = {0.8f, 2.0f, 0.6f};
        auto& element = e.AddComponent<EnemyElement>();
        Entity& blood = engine.ActiveScene().CreateEntity("Blood", &e);
        // Starts hidden, so finding it active later shows that the death ran.
        blood.SetActive(false);
        element.bloodFx = blood;
        e.AddComponent<Animator>();
        return element;
    }

    // A tank on a short path across the view with a rider and two parts.
    TankElement& Tank(float distance) {
        Scene& scene = engine.ActiveScene();
        // This scope lasts until the return, so the parts, the rider and the tank's fields are all
        // in place when it ends.
        Engine::BuildScope build(engine);
        Entity& e = scene.CreateEntity("Tank");
        e.SetPosition({0.0f, 0.0f, distance});
        auto& tank = e.AddComponent<TankElement>();
        e.AddComponent<BoxCollider>().size = {2.0f, 1.5f, 3.0f};
        auto& follower = e.AddComponent<PathFollower>();
        // The path starts 0.2 left of the centre line, well inside the 1.0 half width of the
        // tank's box, so a centred shot strikes it. The far end at x 30 leaves road to cover, so
        // standing still after a hit means the tank was stopped.
        follower.path = std::make_shared<SplinePath>(
            std::vector<glm::vec3>{{-0.2f, 0.0f, distance}, {30.0f, 0.0f, distance}});
        follower.speed = 1.0f;
        for (int i = 0; i < 2; ++i) {
            Entity& part = scene.CreateEntity("Part", &e);
            part.SetLocalPosition({i ? 0.6f : -0.6f, 2.0f, 0.0f});
            // Collider off and body kinematic keep the part in place until the blast, which turns
            // the collider on and frees the body to be thrown.
            part.AddComponent<BoxCollider>().SetEnabled(false);
            part.AddComponent<RigidBody>().isKinematic = true;
            tank.blastObjects.push_back(part.Handle());
        }
        Entity& rider = scene.CreateEntity("Enemy", &e);
        // At height 3 the rider is well above the tank's box, whose top is at 0.75, so a level
        // shot meets the tank and not the rider.
        rider.SetLocalPosition({0.0f, 3.0f, 0.0f});
        // No rigid body is added here, because the blast is expected to give the rider one.
        rider.AddComponent<BoxCollider>();
        tank.presentEnemy = &rider.AddComponent<EnemyElement>();
        Entity& fx = scene.CreateEntity("Blast", &e);
        // The blast effect starts hidden and the arrow below starts shown; a hit swaps the two.
        fx.SetActive(false);
        tank.blastFx = fx;
        Entity& arrow = scene.CreateEntity("Arrow", &e);
        tank.arrowHelp = arrow;
        return tank;
    }

    // An angle difference in (-180, 180].
    static float Turn(float degrees) { return std::remainder(degrees, 360.0f); }

    int Played(std::string_view clip) {
        int n = 0;
        // The cast is unchecked, so the engine has to be running on NullAudio. The clip name must
        // match in full, and the count covers the whole history, not just the plays since the last
        // call.
        for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History()) n += p.clip == clip;
        return n;
    }
    bool Logged(std::string_view part) {
        // Matches part of a line, case included, anywhere in the log, so a message from earlier in
        // the test also counts.
        for (const std::string& l : engine.GetLog().Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace salvo::testing

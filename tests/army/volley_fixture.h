// A small army in an engine with a physics world: the army (bullet total, speed), its head with
// the volley trigger and muzzles, and helpers to place boxes and enemy groups in front of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "army/box_shootable_element.h"
#include "army/bullet_snake_movement.h"
#include "army/bullets_controller.h"
#include "army/bullets_snake_shooter.h"
#include "army/enemies_group.h"
#include "army/volley_shots.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vibration.h"
#include "scenes/level_data.h"
#include "scenes/volley_templates.h"

namespace salvo::testing::volley {

inline constexpr double kFrame = Engine::kTick;
inline constexpr int kStartBullets = 100;
inline constexpr float kArmySpeed = 10.0f;

class VolleyTest : public ::testing::Test {
  protected:
    VolleyTest() {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        RegisterVolleyTemplates(engine);
        {
            Engine::BuildScope scope(engine);
            Entity& army = S().CreateEntity("Army");
            controller = &army.AddComponent<BulletsController>();
            movement = &army.AddComponent<BulletSnakeMovement>();
            movement->moveSpeed = kArmySpeed;
            Entity& head = S().CreateEntity("Head", &army);
            shooter = &AddVolleyShooter(S(), head);
        }
        engine.Frame();
        controller->_totalBullets = kStartBullets;
    }

    Scene& S() { return engine.ActiveScene(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    void RunFor(double seconds) { Frames(static_cast<int>(engine.TicksFor(seconds))); }

    // Keeps the first `count` muzzles, or adds more across the army's front.
    void SetShootPoints(int count) {
        auto& points = shooter->shootPoints;
        while (static_cast<int>(points.size()) > count) points.pop_back();
        while (static_cast<int>(points.size()) < count) {
            Entity& p = S().CreateEntity("ExtraPoint", &shooter->GetEntity());
            p.SetLocalPosition({0.4f * static_cast<float>(points.size()), 0.6f, 0.9f});
            points.push_back(p);
        }
    }

    // A box straight ahead at `z`, facing the army; its "BoxShootable" collider stands at
    // `triggerZ` (where the army's trigger already overlaps it at 1).
    BoxShootableElement& PlaceBox(int health, float z = 12.0f, float triggerZ = 1.0f) {
        Engine::BuildScope scope(engine);
        Entity& box = BuildShootableBox(S(), health, z - triggerZ);
        box.SetPosition({0.0f, 0.0f, z});
        box.SetEulerAngles({0.0f, 180.0f, 0.0f});
        return *box.GetComponent<BoxShootableElement>();
    }

    // An enemy group straight ahead at `z` on a tower, facing the army, its trigger on the army.
    EnemiesGroup& PlaceGroup(int enemies, float z = 10.0f, float speed = 1.5f) {
        LevelEnemyGroup group;
        group.speed = speed;
        group.tower = LevelTower{4.0f};
        for (int i = 0; i < enemies; ++i)
            group.enemies.push_back({0.6f * static_cast<float>(i % 4) - 0.9f, 0.6f * (i / 4)});
        Engine::BuildScope scope(engine);
        Entity& post = BuildEnemyPost(S(), group, z - 1.0f);
        post.SetPosition({0.0f, 0.0f, z});
        post.SetEulerAngles({0.0f, 180.0f, 0.0f});
        return *post.Find("EnemiesGroup")->GetComponent<EnemiesGroup>();
    }

    // Where the shots in flight are.
    std::vector<glm::vec3> Projectiles() { return shooter->shots->InFlight(); }
    // Shots fired so far, spent ones included.
    int Fired() const { return shooter->shotsFired; }
    int ActiveProjectiles() { return static_cast<int>(Projectiles().size()); }
    // Spends every shot in flight.
    void ClearShots() {
        Entity& shots = shooter->shots->GetEntity();
        shots.SetActive(false);
        shots.SetActive(true);
    }
    int BulletsSpent() const { return kStartBullets - controller->_totalBullets; }
    NullAudio& Audio() { return static_cast<NullAudio&>(engine.Audio()); }

    Engine engine;
    BulletsController* controller = nullptr;
    BulletSnakeMovement* movement = nullptr;
    BulletsSnakeShooter* shooter = nullptr;
};

}  // namespace salvo::testing::volley

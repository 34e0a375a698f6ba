// What the game's benchmarks share: the frame step, and an engine set up as a headless run of the
// game has it.
#pragma once

#include <memory>

#include "core/main_controller.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "scenes/game_scenes.h"

namespace salvo::bench {

inline constexpr double kDt = Engine::kTick;

// The camera rig, the physics world and the game's scenes.
inline void SetUpGame(Engine& engine) {
    engine.AddSubsystem(std::make_unique<CameraRig>());
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    RegisterGame(engine);
}

// Frames until the loaded level is in play, 600 at most.
inline void PlayUntilGameplay(Engine& engine) {
    for (int i = 0; i < 600 && MainController::instance->GameState() != GameState::Gameplay; ++i)
        engine.Frame();
}

}  // namespace salvo::bench

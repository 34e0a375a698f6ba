// The level state, shared by every component of a level scene. Listeners compare states by
// number, so the numbers are part of the type.
#pragma once

#include <optional>
#include <string_view>

namespace salvo {

enum class GameState {
    None = 0,
    Create = 1,
    Gameplay = 2,
    BulletCollection = 3,
    Shooting = 4,
    FinishReached = 5,
    Levelwin = 6,
    Levelfail = 7,
};

const char* GameStateName(GameState state);
std::optional<GameState> ParseGameState(std::string_view name);

}  // namespace salvo

/*
 * Keeps the level's state and its names, with the public requests all ending in SetState, which
 * drops repeats and broadcasts the rest.
 */
#include "core/main_controller.h"

#include <array>
#include <string>

namespace salvo {

SALVO_DEFINE_KIND(MainController);

namespace {
// Indexed by the enum's number, so the order must match GameState.
constexpr std::array<const char*, 8> kNames = {"None",     "Create",        "Gameplay", "BulletCollection",
                                               "Shooting", "FinishReached", "Levelwin", "Levelfail"};
}

const char* GameStateName(GameState state) {
    auto i = static_cast<size_t>(state);
    return i < kNames.size() ? kNames[i] : "?";
}

std::optional<GameState> ParseGameState(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<GameState>(i);
    return std::nullopt;
}

Event<GameState, GameState> MainController::GameStateChanged;

void MainController::OnCreate() {
    ClaimInstance(this);
}

void MainController::OnFirstFrame() {
    CreateGame();
}

void MainController::CreateGame() {
    // Silent while the state is still None; a state set before the first frame is put back to
    // None.
    SetState(salvo::GameState::None);
}

void MainController::SetActionType(salvo::GameState _curState) {
    SetState(_curState);
}

void MainController::SetState(salvo::GameState state) {
    if (state == _gameState) return;
    salvo::GameState old = _gameState;
    // Stored before the broadcast, so a listener that reads GameState() sees the new state.
    _gameState = state;
    if (!GameStateChanged.Empty()) GameStateChanged.Invoke(state, old);
}

}  // namespace salvo

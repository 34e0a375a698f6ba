// The level's state machine: holds the current GameState and broadcasts every change.
#pragma once

#include "core/game_state.h"
#include "platform/entity.h"
#include "platform/event.h"

namespace salvo {

class MainController : public Component {
  public:
    // The controller of the running level; the later-created one wins. Empty outside a level.
    static MainController* instance;
    // (newState, oldState), in subscription order, inside SetActionType.
    static Event<salvo::GameState, salvo::GameState> GameStateChanged;

    ~MainController() override;

    salvo::GameState GameState() const { return _gameState; }
    // The one way to change the state. A request for the current state does nothing.
    void SetActionType(salvo::GameState _curState);
    // Requests None.
    void CreateGame();

    void OnCreate() override;
    void OnFirstFrame() override;

  private:
    void SetState(salvo::GameState state);
    salvo::GameState _gameState = salvo::GameState::None;
};

}  // namespace salvo

// The level's state machine (its `instance` is the running level's; empty outside a level): holds the current
// GameState and broadcasts every change.
#pragma once

#include "core/game_state.h"
#include "platform/entity.h"
#include "platform/event.h"
#include "platform/instance.h"

namespace salvo {

class MainController : public Component, public LatestInstance<MainController> {
  public:
    SALVO_KIND(MainController, Component);
    // (newState, oldState), in subscription order, inside SetActionType.
    static Event<salvo::GameState, salvo::GameState> GameStateChanged;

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

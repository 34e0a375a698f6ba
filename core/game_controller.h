// Level start and progression: the first tap starts the level; next and retry move between level
// scenes and keep the progress keys "level", "levelnumber" and "lastLevelPlayed". A won level
// keeps its progress from the moment it is won, however the player then leaves it.
#pragma once

#include "core/game_state.h"
#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class GameController : public Component, public LatestInstance<GameController> {
  public:
    SALVO_KIND(GameController, Component);
    bool _isGameStarted = false;

    void StartGame();
    // Goes to the next level once per scene load; a second call in the same scene does nothing.
    void On_NextButtonClicked();
    // Stores the progress next stores, and chooses the scene next opens, once per scene load:
    // done on reaching Levelwin, so that Back, the menu, or closing the game on the win screen
    // keeps the win. Next then only opens the chosen scene.
    void StoreProgress();
    void On_RetryButtonClicked();
    void On_ResetButtonPressed();
    // Waits `dur` seconds, then deactivates `go` (if it still exists). Start it on this controller.
    Routine DumpUnUsed(Ref<Entity> go, float dur);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

  private:
    void GameManager_GameStateChanged(GameState newState, GameState oldState);
    void ReloadCurrent();
    bool _nextRequested = false;
    int _nextScene = -1;  // the scene next opens, once the progress is stored
};

}  // namespace salvo

// Level start and progression: the first tap starts the level; next and retry move between level
// scenes and keep the progress keys "level", "levelnumber" and "lastLevelPlayed".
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
    void On_RetryButtonClicked();
    void On_ResetButtonPressed();
    // Waits `dur` seconds, then deactivates `go` (if it still exists). Start it on this controller.
    Routine DumpUnUsed(Ref<Entity> go, float dur);

    void OnCreate() override;
    void OnFrame() override;

  private:
    void ReloadCurrent();
    bool _nextRequested = false;
};

}  // namespace salvo

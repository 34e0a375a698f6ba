// The level's screen: mission number, money count, the canvases of each state, and the burst of
// coins that flies to the money counter when coins are claimed. Keeps "TotalMoney".
#pragma once

#include <vector>

#include "core/game_state.h"
#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace salvo {

class UIController : public Component, public LatestInstance<UIController> {
  public:
    SALVO_KIND(UIController, Component);
    Ref<Entity> HUD;
    Ref<Entity> gameStartTutorial;
    Ref<Entity> winCanvas, failCanvas;
    Ref<Entity> moneyIcon;
    Ref<Entity> canvas;
    Ref<Entity> gunEvolutionCanvas;
    Ref<Entity> fpsShootingCanvas;  // optional
    Ref<Entity> sniperPanel;        // optional
    Ref<Entity> powerUpCanvas;
    Label* missionText = nullptr;
    Label* moneyCountText = nullptr;
    // Optional: the fail screen's line that says what ended the run.
    Label* failReasonText = nullptr;
    Ref<Entity> moneyFxParent;
    Ref<Entity> centerParticleRect;
    Ref<Entity> moneyCountIcon;
    std::vector<Ref<Entity>> moneyParticlesRect;
    int _totalMoney = 0;

    // Adds val to the stored money (read afresh, so coins stored meanwhile by others are kept),
    // shows it and stores it.
    void UpdateMoneyCount(int val);
    Routine PlayCoinCollectionFx();
    void BackMainMenu();
    // Says on the fail screen what ended the run (a text of the level scenes' table).
    void ShowFailReason(const char* reason);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;

  private:
    void GameManager_GameStateChanged(GameState newState, GameState oldState);
    void ShowLater(Ref<Entity> screen, const char* placement);
    // Where each coin of the burst rests, taken before the first burst moves them.
    std::vector<glm::vec3> _coinHomes;
};

}  // namespace salvo

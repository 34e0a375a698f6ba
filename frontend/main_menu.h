// The main menu ("Main"): opens the level scenes at the stored progress or the pistol runner,
// hands the privacy policy and customer service to the ad service, shows the player's money and
// level, and asks before the Back key quits the game.
#pragma once

#include "platform/entity.h"
#include "platform/ui.h"

namespace salvo {

class Random;

class MainMenu : public Component {
  public:
    SALVO_KIND(MainMenu, Component);
    // The build index a stored "levelnumber" opens: below the first level scene, the first one;
    // up to the last, itself; beyond, a random one of the levels played in random order.
    static int LevelToOpen(int levelnumber, Random& random);

    // Optional: the money and the level shown on the menu, and the quit question of the Back key
    // (asked when nothing shown over the menu takes the key: a panel with a BackHandler closes).
    Label* moneyText = nullptr;
    Label* levelText = nullptr;
    Ref<Entity> quitDialog;

    void StartGame();
    void Start2();
    void OnClickYinsi();
    void OnClickKf();
    // Neither does anything.
    void Play();
    void OnClickAddDesk();
    // The quit question's buttons.
    void OnClickQuit();
    void OnClickStay();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    bool _leaving = false;
};

}  // namespace salvo

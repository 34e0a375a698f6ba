// The runner's screen: the start, in-game, win and lose panels and the shop; the level, count and
// coin labels; 5 coins per killed enemy; and the reloads for a retry or the next level.
#pragma once

#include <string>

#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class Label;

class UiManager : public Component, public LatestInstance<UiManager> {
  public:
    SALVO_KIND(UiManager, Component);
    Ref<Entity> winpanel, losepanel;
    // The in-game panel; also the parent of money flourishes.
    Ref<Entity> ingame;
    Ref<Entity> select_weapons;
    Ref<Entity> swipe;
    Ref<Label> level_nbr_txt, level_nbr_win_panel;
    Ref<Label> counter;
    // The count label's own font size and the width its text may take (reference pixels).
    float counter_font_size = 84.0f;
    float counter_width = 220.0f;
    Ref<Label> txt_mmoney;
    // A short money flourish on the in-game panel (a template name).
    std::string money_anim;
    // Optional, on the end panels: the coins this run earned, and on the lose panel what ended it.
    Ref<Label> win_coins_txt, lose_coins_txt, lose_reason_txt;

    // Starts the run: the scene's Player runs, the in-game panel replaces the start panel.
    void hide_swipe_panel();
    // The end of a run. A run ends once: only the first of these takes effect in a scene.
    void show_win();
    void show_lose();
    // The same, telling the player what ended the run (a text of the mode's table).
    void show_lose(const char* reason);
    // The lose panel at once, the in-game panel hidden. Nothing in the game calls it: it is there
    // for a control of the interface to bind.
    void show_lose_direct();
    void btn_weapons();
    void btn_retry();
    // Raises the level and reloads; acts once per scene load.
    void btn_next();
    // Shows the count on its badge, short and on one line (short_count).
    void counter_ui(int cnt);
    void instantiate_money_anim();
    void increase_money();

    // An ending has begun (win or lose).
    bool Ended() const { return _ended; }
    bool Won() const { return _won; }
    // Coins paid during this run (the enemies it shot).
    int CoinsEarned() const { return _coinsEarned; }

    void OnCreate() override { ClaimInstance(this); }
    void OnFirstFrame() override;

  private:
    Routine show_lose_panel();
    Routine show_win_panel();
    bool BeginEnding(bool won);
    bool _ended = false;
    bool _won = false;
    bool _leaving = false;
    int _coinsEarned = 0;
    void ShowCoinsEarned(const Ref<Label>& label);
};

}  // namespace salvo

/*
 * Switches the runner's panels and fills its labels as a run starts, ends and reloads. The endings
 * all pass through BeginEnding, which lets one through, and then open their panel at once or from
 * a routine that waits first. Earned coins go both to the GameManager and to a count for this run,
 * which the end panels read as they open, so coins paid during the wait are included. The two
 * reload buttons share one flag.
 */
#include "runner/ui_manager.h"

#include <string>

#include "core/money.h"
#include "platform/loop.h"
#include "platform/ui.h"
#include "runner/game_manager.h"
#include "runner/player.h"
#include "runner/runner_count.h"
#include "runner/texts.h"

namespace salvo {

SALVO_DEFINE_KIND(UiManager);

namespace {
// A reference that resolves to no label is skipped, so optional labels may stay unset.
void SetLabel(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.Get()) l->SetText(text);
}
}  // namespace

void UiManager::OnFirstFrame() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // Players see one more than the stored level: a stored 0 reads as 1. The saturating add keeps
    // the largest int from overflowing.
    std::string level =
        std::string(runner_text::kLevelPrefix) + std::to_string(SaturatingAdd(gm->getlevel(), 1));
    SetLabel(level_nbr_txt, level);
    SetLabel(level_nbr_win_panel, level);
    SetLabel(txt_mmoney, std::to_string(gm->getcoin()));
}

void UiManager::hide_swipe_panel() {
    if (Player* player = GetEngine().FindComponent<Player>()) player->gamerun = true;
    SetActive(ingame, true);
    SetActive(swipe, false);
}

// True for the first ending, false afterwards. The outcome is fixed here, before any wait, so a
// win reported during the two seconds before the lose panel changes nothing.
bool UiManager::BeginEnding(bool won) {
    if (_ended) return false;
    _ended = true;
    _won = won;
    return true;
}

void UiManager::show_win() {
    if (BeginEnding(true)) StartRoutine(show_win_panel());
}

void UiManager::show_lose() {
    if (BeginEnding(false)) StartRoutine(show_lose_panel());
}

void UiManager::show_lose(const char* reason) {
    if (!BeginEnding(false)) return;
    SetLabel(lose_reason_txt, reason);
    StartRoutine(show_lose_panel());
}

void UiManager::ShowCoinsEarned(const Ref<Label>& label) {
    SetLabel(label, runner_text::kCoinsEarnedPrefix + std::to_string(_coinsEarned));
}

void UiManager::show_lose_direct() {
    if (!BeginEnding(false)) return;
    ShowCoinsEarned(lose_coins_txt);
    SetActive(losepanel, true);
    SetActive(ingame, false);
}

Routine UiManager::show_lose_panel() {
    co_await Seconds(2.0);
    ShowCoinsEarned(lose_coins_txt);
    SetActive(losepanel, true);
    SetActive(ingame, false);
}

Routine UiManager::show_win_panel() {
    co_await Seconds(3.0);
    ShowCoinsEarned(win_coins_txt);
    SetActive(winpanel, true);
    SetActive(ingame, false);
}

void UiManager::btn_weapons() {
    SetActive(select_weapons, true);
    SetActive(swipe, false);
}

void UiManager::btn_retry() {
    if (_leaving) return;
    _leaving = true;
    GetEngine().LoadScene(GetEngine().ActiveScene().Name());
}

void UiManager::btn_next() {
    // Checked before the level is raised, so a second tap cannot skip a level.
    if (_leaving) return;
    _leaving = true;
    if (GameManager* gm = GameManager::instance) gm->setLevel(SaturatingAdd(gm->getlevel(), 1));
    GetEngine().LoadScene(GetEngine().ActiveScene().Name());
}

void UiManager::counter_ui(int cnt) {
    Label* label = counter.Get();
    if (!label) return;
    std::string text = short_count(cnt);
    // On one line whatever the count: the text shrinks when even its short form outgrows the badge.
    label->wrap = false;
    // Scaled from the base size, not from the label's current size, so repeated updates do not
    // shrink the text further and a shorter count grows back.
    label->fontSize = counter_font_size * count_fit(text, counter_font_size, counter_width);
    label->SetText(std::move(text));
}

void UiManager::instantiate_money_anim() {
    Entity* parent = ingame.Get();
    if (!parent || money_anim.empty()) return;
    if (Entity* copy = GetEngine().Spawn(money_anim, parent->Position(), glm::quat(1, 0, 0, 0), parent))
        Destroy(*copy, 2.0f);
}

void UiManager::increase_money() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->add_coins(5);
    _coinsEarned += 5;
    SetLabel(txt_mmoney, std::to_string(gm->getcoin()));
}

}  // namespace salvo

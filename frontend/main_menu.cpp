#include "frontend/main_menu.h"

#include <string>

#include "core/scene_indices.h"
#include "frontend/texts.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/random.h"

namespace salvo {

SALVO_DEFINE_KIND(MainMenu);

int MainMenu::LevelToOpen(int levelnumber, Random& random) {
    // A stored 0, 1 or a negative value would open the start scene or the menu as a level.
    if (levelnumber < kFirstLevelScene) return kFirstLevelScene;
    if (levelnumber <= kLastLevelScene) return levelnumber;
    // The last level scene is never drawn.
    return random.Range(kFirstLevelScene, kLastLevelScene);
}

void MainMenu::OnFirstFrame() {
    Engine& engine = GetEngine();
    LogLine(std::to_string(engine.Build().Count()) + frontend_texts::kSceneCountWord);
    if (moneyText) moneyText->SetText(std::to_string(engine.Prefs().GetInt("TotalMoney", 0)));
    if (levelText) {
        // The mission number the level's HUD will show.
        int level = engine.Prefs().GetInt("level", 1);
        levelText->SetText(frontend_texts::kLevelPrefix + std::to_string(level) +
                           frontend_texts::kLevelSuffix);
    }
    SetActive(quitDialog, false);
}

void MainMenu::OnFrame() {
    // A panel, page or ad shown over the menu takes Back first (the quit question too: Back again
    // while it asks means "stay"); only a Back nothing took asks about quitting.
    if (!GetEngine().GetInput().BackPressed()) return;
    SetActive(quitDialog, true);
}

void MainMenu::StartGame() {
    // One load per menu: a double tap must not queue a second scene.
    if (_leaving) return;
    _leaving = true;
    Engine& engine = GetEngine();
    engine.LoadScene(LevelToOpen(engine.Prefs().GetInt("levelnumber", kFirstLevelScene), engine.GetRandom()));
}

void MainMenu::Start2() {
    if (_leaving) return;
    _leaving = true;
    GetEngine().LoadScene(kRunnerSceneName);
}

void MainMenu::OnClickYinsi() {
    GetEngine().Ads().OpenPrivacyPolicy();
}

void MainMenu::OnClickKf() {
    GetEngine().Ads().OpenCustomerService();
}

void MainMenu::Play() {}

void MainMenu::OnClickAddDesk() {}

void MainMenu::OnClickQuit() {
    GetEngine().Quit();
}

void MainMenu::OnClickStay() {
    SetActive(quitDialog, false);
}

}  // namespace salvo

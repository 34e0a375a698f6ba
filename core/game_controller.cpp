/*
 * Turns taps and button calls into level state changes and scene loads. A press during Create
 * moves the level to Gameplay; the Levelwin broadcast stores the progress and picks the next
 * scene, which the next button then opens. The flags and the chosen scene last as long as this
 * component, so each step happens once.
 */
#include "core/game_controller.h"

#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "core/sounds_controller.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/random.h"

namespace salvo {

SALVO_DEFINE_KIND(GameController);

void GameController::OnCreate() {
    ClaimInstance(this);
}

void GameController::OnActivate() {
    MainController::GameStateChanged.Subscribe(
        this, [this](GameState n, GameState o) { GameManager_GameStateChanged(n, o); });
}

void GameController::OnDeactivate() {
    // The event is static and its handler captures this controller, so the subscription must not
    // outlive it.
    MainController::GameStateChanged.Unsubscribe(this);
}

void GameController::GameManager_GameStateChanged(GameState newState, GameState) {
    if (newState == GameState::Levelwin) StoreProgress();
}

void GameController::OnFrame() {
    if (!GetEngine().GetInput().GetMouseButtonDown(0)) return;
    if (MainController::instance && MainController::instance->GameState() == GameState::Create) StartGame();
}

void GameController::StartGame() {
    if (_isGameStarted) return;
    _isGameStarted = true;
    if (MainController::instance) MainController::instance->SetActionType(GameState::Gameplay);
}

void GameController::On_NextButtonClicked() {
    if (_nextRequested) return;
    _nextRequested = true;
    // Does nothing if the win was already stored; otherwise it is what gives _nextScene a valid
    // index.
    StoreProgress();
    GetEngine().LoadScene(_nextScene);
    if (SoundsController::instance) SoundsController::instance->PlayClip(SoundsController::instance->click);
}

void GameController::StoreProgress() {
    if (_nextScene >= 0) return;
    Engine& engine = GetEngine();
    PrefStore& prefs = engine.Prefs();
    int current = engine.ActiveScene().BuildIndex();
    int level = prefs.GetInt("level", kFirstLevelScene);
    // The progress keys move together: one commit, so a crash never leaves them apart.
    PrefChange progress;
    // Tests the level from before this win. At 15 the next scene is current + 1 and the key
    // becomes 16; the win after that draws from scenes 2 to 15.
    if (level > kLastOrderedLevel) {
        _nextScene = engine.GetRandom().Range(kFirstLevelScene, kLastLevelScene);
        progress.Add("level", 1, kFirstLevelScene);
    } else {
        _nextScene = current + 1;
        progress.Add("level", 1, kFirstLevelScene).AtLeast("lastLevelPlayed", current, 0);
    }
    progress.Add("levelnumber", 1, kFirstLevelScene);
    prefs.Commit(progress);
}

void GameController::ReloadCurrent() {
    GetEngine().LoadScene(GetEngine().ActiveScene().BuildIndex());
    if (SoundsController::instance) SoundsController::instance->PlayClip(SoundsController::instance->click);
}

void GameController::On_RetryButtonClicked() {
    ReloadCurrent();
}

void GameController::On_ResetButtonPressed() {
    ReloadCurrent();
}

Routine GameController::DumpUnUsed(Ref<Entity> go, float dur) {
    co_await Seconds(dur);
    // The entity may be gone after the wait, so the reference is resolved only now.
    if (Entity* e = go.Get()) e->SetActive(false);
}

}  // namespace salvo

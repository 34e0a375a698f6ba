#include "frontend/back_to_menu.h"

#include "core/scene_indices.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(BackToMenu);

void BackToMenu::OnFrame() {
    if (GetEngine().GetInput().BackPressed()) Ask();
}

void BackToMenu::Ask() {
    if (_leaving || _asking) return;
    if (!question) {
        Confirm();
        return;
    }
    // The game's own clock stops: physics, routines, tweens and every timed step wait, while the
    // question's buttons, which answer to the finger and not to game time, still work.
    Time& time = GetEngine().GetTime();
    _timeScale = time.timeScale;
    time.timeScale = 0.0f;
    _asking = true;
    SetActive(question, true);
}

void BackToMenu::Resume() {
    if (!_asking) return;
    _asking = false;
    GetEngine().GetTime().timeScale = _timeScale;
    SetActive(question, false);
}

void BackToMenu::Cancel() {
    Resume();
}

void BackToMenu::Confirm() {
    if (_leaving) return;
    Resume();
    _leaving = true;
    GetEngine().LoadScene(kMainSceneName);
}

void BackToMenu::OnDestroy() {
    // A scene that goes while asking (the data cleared from elsewhere) must not leave the next one
    // stopped.
    Resume();
}

}  // namespace salvo

#include "frontend/back_to_menu.h"

#include "core/scene_indices.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

void BackToMenu::OnFrame() {
    if (_leaving || !GetEngine().GetInput().BackPressed()) return;
    _leaving = true;
    GetEngine().LoadScene(kMainSceneName);
}

}  // namespace salvo

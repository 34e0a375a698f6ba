#include "frontend/back_to_menu.h"

#include "frontend/scene_names.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

void BackToMenu::OnFrame() {
    if (_leaving || !GetEngine().GetInput().BackPressed()) return;
    _leaving = true;
    GetEngine().LoadScene(kMainSceneName);
}

}  // namespace salvo

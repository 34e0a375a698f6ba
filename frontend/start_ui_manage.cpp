#include "frontend/start_ui_manage.h"

#include "core/scene_indices.h"
#include "frontend/constant_data.h"
#include "frontend/game_settings.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(StartUiManage);

void StartUiManage::OnFirstFrame() {
    // A restart after the data was cleared comes back here: the switches return to their defaults.
    GameSettings::Apply(GetEngine());
    if (AgreeContent) AgreeContent->SetText(ConstantData::AgreeString);
    SetActive(AgreeForm, true);
    SetActive(SplashForm, false);
}

void StartUiManage::OnClickAgree() {
    // A second tap during the splash must not schedule a second load.
    if (_agreed) return;
    _agreed = true;
    SetActive(AgreeForm, false);
    SetActive(SplashForm, true);
    Invoke([this] { EnterGame(); }, kSplashSeconds);
}

void StartUiManage::OnClickRefuse() {
    SetActive(RefusedNotice, true);
}

void StartUiManage::EnterGame() {
    GetEngine().LoadScene(kMainSceneName);
}

}  // namespace salvo

#include "frontend/settings_panel.h"

#include <string>

#include "frontend/game_settings.h"
#include "frontend/texts.h"
#include "platform/loop.h"

namespace salvo {

namespace {
void Show(Label* label, Image* knob, const char* name, bool on, glm::vec4 onColor, glm::vec4 offColor) {
    namespace t = frontend_texts;
    if (label) label->SetText(std::string(name) + "：" + (on ? t::kOn : t::kOff));
    if (knob) knob->color = on ? onColor : offColor;
}
}  // namespace

void SettingsPanel::OnActivate() {
    Refresh();
}

void SettingsPanel::OnClickSound() {
    GameSettings::SetSoundOn(GetEngine(), !GameSettings::SoundOn(GetEngine()));
    Refresh();
}

void SettingsPanel::OnClickVibration() {
    GameSettings::SetVibrationOn(GetEngine(), !GameSettings::VibrationOn(GetEngine()));
    Refresh();
}

void SettingsPanel::Open() {
    GetEntity().SetActive(true);
}

void SettingsPanel::Close() {
    GetEntity().SetActive(false);
}

void SettingsPanel::Refresh() {
    Show(soundText, soundSwitch, frontend_texts::kSound, GameSettings::SoundOn(GetEngine()), onColor,
         offColor);
    Show(vibrationText, vibrationSwitch, frontend_texts::kVibration, GameSettings::VibrationOn(GetEngine()),
         onColor, offColor);
}

}  // namespace salvo

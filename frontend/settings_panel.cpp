/*
 * Paints two switches from the stored settings and flips them on a tap. The panel keeps no copy of
 * either state: a click writes the negated value through GameSettings, then Refresh reads both
 * back, so activation and clicks share one path to the screen.
 */
#include "frontend/settings_panel.h"

#include <string>

#include "frontend/game_settings.h"
#include "frontend/texts.h"
#include "platform/loop.h"
#include "platform/recording_saver.h"

namespace salvo {

SALVO_DEFINE_KIND(SettingsPanel);

// Label, track and knob may each be missing and are then skipped. With knobTravel 50 the knob sits
// at x 50 when on and -50 when off.
void SettingsPanel::Show(Label* label, Image* track, const Ref<Entity>& knob, const char* name, bool on) {
    namespace t = frontend_texts;
    if (label) label->SetText(std::string(name) + "：" + (on ? t::kOn : t::kOff));
    if (track) track->color = on ? onColor : offColor;
    if (auto* rt = knob ? knob->GetComponent<RectTransform>() : nullptr)
        rt->SetAnchoredPosition({on ? knobTravel : -knobTravel, 0.0f});
}

void SettingsPanel::OnActivate() {
    // Only the button: the rest of the panel stands where it stands in every run, so that a
    // recording's taps land on the same things when it is replayed.
    SetActive(saveRecordingButton, GetEngine().FindSubsystem<RecordingSaver>() != nullptr);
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

void SettingsPanel::OnClickSaveRecording() {
    // Looked up again on each tap; where the run has no recorder, the tap does nothing.
    if (auto* saver = GetEngine().FindSubsystem<RecordingSaver>()) saver->Save();
}

void SettingsPanel::Open() {
    GetEntity().SetActive(true);
}

void SettingsPanel::Close() {
    GetEntity().SetActive(false);
}

void SettingsPanel::Refresh() {
    Show(soundText, soundSwitch, soundKnob, frontend_texts::kSound, GameSettings::SoundOn(GetEngine()));
    Show(vibrationText, vibrationSwitch, vibrationKnob, frontend_texts::kVibration,
         GameSettings::VibrationOn(GetEngine()));
}

}  // namespace salvo

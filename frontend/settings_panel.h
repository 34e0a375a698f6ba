// The menu's settings panel: a sound and a vibration switch, each showing its state, and, in a run
// that records its input, the button that saves the recording so far (保存录像).
#pragma once

#include "platform/entity.h"
#include "platform/ui.h"

namespace salvo {

class SettingsPanel : public Component {
  public:
    SALVO_KIND(SettingsPanel, Component);
    // The switches' captions ("音效：开"), their tracks, coloured by state, and their knobs, at the
    // right when on and at the left when off.
    Label* soundText = nullptr;
    Label* vibrationText = nullptr;
    Image* soundSwitch = nullptr;
    Image* vibrationSwitch = nullptr;
    Ref<Entity> soundKnob, vibrationKnob;
    Ref<Entity> saveRecordingButton;  // shown only where the run records
    float knobTravel = 50.0f;
    glm::vec4 onColor{0.2f, 0.78f, 0.35f, 1.0f};
    glm::vec4 offColor{0.55f, 0.57f, 0.62f, 1.0f};

    void OnActivate() override;
    void OnClickSound();
    void OnClickVibration();
    void OnClickSaveRecording();
    void Open();
    void Close();

  private:
    void Refresh();
    void Show(Label* label, Image* track, const Ref<Entity>& knob, const char* name, bool on);
};

}  // namespace salvo

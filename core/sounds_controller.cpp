#include "core/sounds_controller.h"

namespace salvo {

SoundsController* SoundsController::instance = nullptr;

SoundsController::~SoundsController() {
    if (instance == this) instance = nullptr;
}

void SoundsController::OnCreate() {
    instance = this;
}

void SoundsController::OnFirstFrame() {
    audioSource = GetComponent<SoundPlayer>();
}

void SoundsController::PlayClip(const ClipRef& clip) {
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

}  // namespace salvo

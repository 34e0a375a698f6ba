/*
 * Plays clips through the SoundPlayer found beside it on the first frame; PlayClip does nothing
 * without a player or with a null clip.
 */
#include "core/sounds_controller.h"

namespace salvo {

SALVO_DEFINE_KIND(SoundsController);

void SoundsController::OnCreate() {
    ClaimInstance(this);
}

void SoundsController::OnFirstFrame() {
    audioSource = GetComponent<SoundPlayer>();
}

void SoundsController::PlayClip(const ClipRef& clip) {
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

}  // namespace salvo

// Plays the level's one-shot clips for every other component.
#pragma once

#include "platform/audio.h"
#include "platform/entity.h"
#include "platform/instance.h"

namespace salvo {

class SoundsController : public Component, public LatestInstance<SoundsController> {
  public:
    SALVO_KIND(SoundsController, Component);
    SoundPlayer* audioSource = nullptr;
    ClipRef gateEnterPositive, gateEnterNegative, money, click, sniperShoot, commandoShoot, collision,
        bulletCollection;

    // Plays the clip once; clips overlap, a new one never cuts off one that plays.
    void PlayClip(const ClipRef& clip);

    void OnCreate() override;
    void OnFirstFrame() override;
};

}  // namespace salvo

#include "runner/sound_manager.h"

#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(SoundManager);

SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::OnCreate() {
    (void)adIsplay;
    if (instance && instance != this) {
        Destroy(GetEntity());
        return;
    }
    instance = this;
    GetEngine().KeepAcrossLoads(GetEntity());
    for (Sounds& entry : sounds) {
        auto& player = GetEntity().AddComponent<SoundPlayer>();
        player.clip = entry.clip;
        player.volume = entry.volume;
        player.pitch = entry.pitch;
        player.playOnActivate = false;
        entry.audio = &player;
    }
}

void SoundManager::Play(const std::string& name) {
    Sounds* entry = nullptr;
    for (Sounds& s : sounds)
        if (s.name == name) {
            entry = &s;
            break;
        }
    if (!entry || !entry->audio) return;
    if (still_pitch) {
        if (name == "collect_cube") {
            timer = 0.0f;
            entry->audio->pitch += 0.01f;
        }
    } else if (name == "collect_cube") {
        entry->audio->pitch = 1.0f;
        still_pitch = true;
    }
    entry->audio->Play();
}

void SoundManager::OnFrame() {
    if (timer <= 1.0f && still_pitch) {
        timer += GetEngine().GetTime().deltaTime;
    } else {
        timer = 0.0f;
        still_pitch = false;
    }
}

}  // namespace salvo

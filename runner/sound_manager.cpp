/*
 * Keeps one table of named sounds for the whole game and gives each entry its own SoundPlayer.
 * OnCreate claims `instance` and builds the players, and Play looks up a name and starts its
 * player. Play and OnFrame share the series state: Play starts or extends a series, OnFrame ends
 * it.
 */
#include "runner/sound_manager.h"

#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(SoundManager);

SoundManager::~SoundManager() {
    // A later copy being destroyed must not clear the pointer to the manager in use.
    if (instance == this) instance = nullptr;
}

void SoundManager::OnCreate() {
    (void)adIsplay;
    // The copy leaves before any players are made, so its entries keep a null `audio`.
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
            _seriesFrom = GetEngine().GetTime().gameTicks;
            entry->audio->pitch += 0.01f;
        }
    } else if (name == "collect_cube") {
        // A series starts at 1.0 whatever the entry's own pitch; the next plays use 1.01, then
        // 1.02.
        entry->audio->pitch = 1.0f;
        still_pitch = true;
        timer = 0.0f;
        _seriesFrom = GetEngine().GetTime().gameTicks;
    }
    entry->audio->Play();
}

void SoundManager::OnFrame() {
    const Engine& engine = GetEngine();
    const int64_t since = engine.GetTime().gameTicks - _seriesFrom;
    // The series holds while its last play is at most a second ago.
    if (still_pitch && since <= engine.TicksFor(1.0)) {
        timer = static_cast<float>(static_cast<double>(since) * engine.TickLength());
    } else {
        timer = 0.0f;
        still_pitch = false;
    }
}

}  // namespace salvo

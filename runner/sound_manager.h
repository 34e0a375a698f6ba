// The runner's named sounds. Lives across scene loads; a later copy removes itself. "collect_cube"
// rises in pitch by 0.01 a play while the plays come less than about a second apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/entity.h"

namespace salvo {

// One named sound of the table.
struct Sounds {
    std::string name;
    float volume = 1.0f;
    ClipRef clip;
    float pitch = 1.0f;
    // The player made for this entry when the manager is created.
    SoundPlayer* audio = nullptr;
};

class SoundManager : public Component {
  public:
    SALVO_KIND(SoundManager, Component);
    static inline SoundManager* instance = nullptr;
    ~SoundManager() override;

    std::vector<Sounds> sounds;
    // Seconds since the last "collect_cube" of a series (read from the game's ticks, never summed).
    float timer = 0.0f;
    // A "collect_cube" series is running.
    bool still_pitch = false;

    // Plays the first entry of that name; a name not in the table does nothing.
    void Play(const std::string& name);
    // Plays it on the table in use; without a table, nothing sounds.
    static void PlayIfLoaded(const std::string& name) {
        if (instance) instance->Play(name);
    }

    void OnCreate() override;
    void OnFrame() override;

  private:
    bool adIsplay = false;
    int64_t _seriesFrom = 0;  // the game tick of the series' last "collect_cube"
};

}  // namespace salvo

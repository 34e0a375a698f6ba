// The player's sound and vibration switches: kept in the preference store, and handed to the
// platform's sound and vibration, which every mode of the game plays through.
#pragma once

namespace salvo {

class Engine;

class GameSettings {
  public:
    GameSettings() = delete;

    // 1 on, 0 off; absent means on.
    static constexpr const char* kSoundKey = "settingsSound";
    static constexpr const char* kVibrationKey = "settingsVibration";

    static bool SoundOn(Engine& engine);
    static bool VibrationOn(Engine& engine);
    // Stores the switch and applies it at once.
    static void SetSoundOn(Engine& engine, bool on);
    static void SetVibrationOn(Engine& engine, bool on);
    // Hands the stored switches to the platform; reads only, so it writes nothing before consent.
    static void Apply(Engine& engine);
};

}  // namespace salvo

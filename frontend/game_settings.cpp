/*
 * Keeps each switch in the preferences and mirrors it into the engine's audio or vibration. The
 * setters update both sides; Apply only carries stored values over to the platform.
 */
#include "frontend/game_settings.h"

#include "platform/loop.h"
#include "platform/vibration.h"

namespace salvo {

bool GameSettings::SoundOn(Engine& engine) {
    // Any stored value except 0 reads as on.
    return engine.Prefs().GetInt(kSoundKey, 1) != 0;
}

bool GameSettings::VibrationOn(Engine& engine) {
    return engine.Prefs().GetInt(kVibrationKey, 1) != 0;
}

void GameSettings::SetSoundOn(Engine& engine, bool on) {
    engine.Prefs().SetInt(kSoundKey, on ? 1 : 0);
    engine.Audio().SetSoundOn(on);
}

void GameSettings::SetVibrationOn(Engine& engine, bool on) {
    engine.Prefs().SetInt(kVibrationKey, on ? 1 : 0);
    engine.GetVibration().SetOn(on);
}

void GameSettings::Apply(Engine& engine) {
    engine.Audio().SetSoundOn(SoundOn(engine));
    engine.GetVibration().SetOn(VibrationOn(engine));
}

}  // namespace salvo

// The sound and vibration switches of the menu's settings panel.
#include <gtest/gtest.h>

#include "core/sounds_controller.h"
#include "frontend/game_settings.h"
#include "platform/audio.h"
#include "platform/vibration.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

// Follows the sound and vibration switches from the menu's panel into the store, and from there to
// what a player hears and feels in a level. ClickAndShake does the probing for both tests and
// plays through SoundsController::instance, so a level is opened before it is called. The first
// test switches both off by tapping; the second starts from a stored value, which
// GameSettings::Apply carries to the engine.
std::string TextAt(Engine& engine, std::string_view path) {
    return Must(engine, path).GetComponent<Label>()->Text();
}

// Plays the level's click and a vibration; true for each that the player would notice: the click
// heard, and the vibration both shown and passed to the device's motor.
std::pair<bool, bool> ClickAndShake(Engine& engine) {
    SoundsController::instance->PlayClip(SoundsController::instance->click);
    std::vector<int> motor;
    engine.GetVibration().SetMotor([&motor](int ms) { motor.push_back(ms); });
    Vibrate(30);
    // The callback holds a reference to the local vector, so it must be taken off the engine
    // before this function returns.
    engine.GetVibration().SetMotor(nullptr);
    auto& audio = static_cast<NullAudio&>(engine.Audio());
    // The emptiness test comes first because back() on an empty history is undefined. A clip can
    // be in the history and yet not audible, so its name alone doesn't prove it was heard.
    bool heard =
        !audio.History().empty() && audio.History().back().clip == "click" && audio.History().back().audible;
    const bool shown = engine.GetVibration().IsVibrating(engine.GetTime().realTime);
    EXPECT_EQ(shown, motor == std::vector<int>{30});
    return {heard, shown};
}

TEST_F(FrontEndTest, TheSwitchesAreStoredAndSilenceSoundAndVibrationInTheLevels) {
    Open(engine, kMainScene);
    EXPECT_FALSE(Active(engine, "Canvas/SettingsPanel"));
    Tap("Canvas/SettingsButton");
    ASSERT_TRUE(Active(engine, "Canvas/SettingsPanel"));
    EXPECT_EQ(TextAt(engine, "Canvas/SettingsPanel/Panel/Sound/Text"), "音效：开");
    EXPECT_EQ(TextAt(engine, "Canvas/SettingsPanel/Panel/Vibration/Text"), "振动：开");
    Tap("Canvas/SettingsPanel/Panel/Sound/Switch");
    Tap("Canvas/SettingsPanel/Panel/Vibration/Switch");
    EXPECT_EQ(TextAt(engine, "Canvas/SettingsPanel/Panel/Sound/Text"), "音效：关");
    EXPECT_EQ(TextAt(engine, "Canvas/SettingsPanel/Panel/Vibration/Text"), "振动：关");
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine.Prefs().GetInt(GameSettings::kSoundKey, -1), 0);
    EXPECT_EQ(engine.Prefs().GetInt(GameSettings::kVibrationKey, -1), 0);
    Tap("Canvas/SettingsPanel/Panel/Close");
    EXPECT_FALSE(Active(engine, "Canvas/SettingsPanel"));

    Open(engine, kFirstLevelScene);
    EXPECT_EQ(ClickAndShake(engine), std::make_pair(false, false));
}

TEST(Settings, TheNextLaunchReadsTheSwitchesBackAndSwitchedOnBothAreFelt) {
    Engine next;
    RegisterGame(next);
    next.Prefs().SetInt(GameSettings::kSoundKey, 0);
    GameSettings::Apply(next);
    EXPECT_FALSE(next.Audio().SoundOn());
    // Only the sound key was stored, so this also shows that a missing vibration key counts as on.
    EXPECT_TRUE(next.GetVibration().On());
    GameSettings::SetSoundOn(next, true);
    Open(next, kFirstLevelScene);
    EXPECT_EQ(ClickAndShake(next), std::make_pair(true, true));
}

}  // namespace
}  // namespace salvo::testing

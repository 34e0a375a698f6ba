#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/synth.h"
#include "platform/vibration.h"
#include "tests/clip_measures.h"

namespace salvo {
namespace {

constexpr double kFrame = Engine::kTick;

// A clip of `seconds` of a constant non-zero level: only its length matters here.
ClipRef TestClip(std::string name, double seconds) {
    // The sample count sets the length: one second is 44100 samples, and zero seconds gives an
    // empty clip, which one test below relies on.
    return std::make_shared<AudioClip>(std::move(name), 44100,
                                       std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 1000));
}

// ---- the null backend on its own ----

// The null backend's clock is the engine's real tick: Update(tick) with ticks of 1/60 s.
void At(NullAudio& audio, int64_t tick) {
    audio.Update(tick, kFrame);
}

// A voice ends in the first tick at or after its length over its pitch, counted from the tick it
// started in.
TEST(NullAudio, OneShotLastsItsLengthOverPitch) {
    for (float pitch : {1.0f, 2.0f, 0.5f, 3.0f}) {
        SCOPED_TRACE(pitch);
        NullAudio audio;
        At(audio, 600);
        const auto voice = audio.Play(TestClip("a", 1.0), 1.0f, pitch, false);
        ASSERT_NE(voice, 0);
        const int64_t ends = 600 + static_cast<int64_t>(std::ceil(60.0 / pitch));  // 20, 30, 60 or 120 ticks
        At(audio, ends - 1);
        EXPECT_TRUE(audio.IsPlaying(voice));
        At(audio, ends);
        EXPECT_FALSE(audio.IsPlaying(voice));
        EXPECT_EQ(audio.PlayingCount(), 0);
    }
}

TEST(NullAudio, LoopPlaysUntilStopped) {
    NullAudio audio;
    const auto voice = audio.Play(TestClip("a", 0.1), 1.0f, 1.0f, true);
    At(audio, 6000);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_EQ(audio.PlayingCount(), 0);
}

TEST(NullAudio, ChangesWhilePlayingMoveTheEnd) {
    NullAudio audio;
    // Half a second in at normal speed, then double speed: the other half takes 0.25 s.
    const auto faster = audio.Play(TestClip("a", 1.0), 1.0f, 1.0f, false);
    At(audio, 30);
    audio.Set(faster, 1.0f, 2.0f, false);
    At(audio, 44);
    EXPECT_TRUE(audio.IsPlaying(faster));
    At(audio, 45);
    EXPECT_FALSE(audio.IsPlaying(faster));

    // A loop let go of 0.3 s into its third pass plays that pass out and ends.
    const auto loop = audio.Play(TestClip("b", 1.0), 1.0f, 1.0f, true);
    At(audio, 45 + 138);
    audio.Set(loop, 1.0f, 1.0f, false);
    At(audio, 45 + 179);
    EXPECT_TRUE(audio.IsPlaying(loop));
    At(audio, 45 + 180);
    EXPECT_FALSE(audio.IsPlaying(loop));

    // A voice that has ended is not brought back by turning looping on.
    audio.Set(faster, 1.0f, 1.0f, true);
    EXPECT_FALSE(audio.IsPlaying(faster));
}

TEST(NullAudio, HistoryKeepsThePlaysAndBadClipsAreTold) {
    NullAudio audio;
    At(audio, 120);
    audio.Play(TestClip("a", 1.0), 0.5f, 1.5f, true);
    EXPECT_EQ(audio.Play(nullptr, 1.0f, 1.0f, false), 0);
    EXPECT_EQ(audio.Play(TestClip("empty", 0.0), 1.0f, 1.0f, false), 0);
    ASSERT_EQ(audio.History().size(), 2u);
    const auto& first = audio.History()[0];
    EXPECT_EQ(first.clip, "a");
    EXPECT_FLOAT_EQ(first.volume, 0.5f);
    EXPECT_FLOAT_EQ(first.pitch, 1.5f);
    EXPECT_TRUE(first.loop);
    EXPECT_DOUBLE_EQ(first.at, 2.0);
    EXPECT_EQ(audio.History()[1].clip, "empty");

    auto broken = std::make_shared<AudioClip>(*TestClip("broken", 0.1));
    broken->sampleRate = 0;
    try {
        audio.Play(broken, 1.0f, 1.0f, false);
        FAIL() << "a clip without a sample rate played";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
    }
}

// What a long game asks of the sound and the motor is recorded, but only its last part: the
// records stay small however long the game runs, and still end with the latest requests.
TEST(Records, SoundsAndPulsesKeepTheLastOfALongGame) {
    NullAudio audio;
    const ClipRef clip = TestClip("coin", 0.1);
    const size_t plays = 5 * NullAudio::kKeptPlays + 3;
    for (size_t i = 0; i < plays; ++i) {
        audio.Update(static_cast<int64_t>(i), 1.0);
        audio.Play(clip, 1.0f, 1.0f, false);
    }
    EXPECT_GE(audio.History().size(), NullAudio::kKeptPlays);
    EXPECT_LE(audio.History().size(), 2 * NullAudio::kKeptPlays);
    EXPECT_DOUBLE_EQ(audio.History().back().at, static_cast<double>(plays - 1));

    Vibration motor;
    const size_t pulses = 5 * Vibration::kKeptPulses + 3;
    for (size_t i = 0; i < pulses; ++i) motor.Vibrate(20, static_cast<double>(i));
    EXPECT_LE(motor.Pulses().size(), 2 * Vibration::kKeptPulses);
    EXPECT_TRUE(motor.IsVibrating(static_cast<double>(pulses - 1) + 0.01)) << "the last pulse still runs";
    EXPECT_FALSE(motor.IsVibrating(static_cast<double>(pulses - 1) + 0.03));
}

// ---- the sound player on an entity ----

// Keeps every change pushed to a voice, on top of what the null backend does.
class SpyAudio : public NullAudio {
  public:
    struct Change {
        Voice voice;
        float volume, pitch;
        bool loop;
    };
    std::vector<Change> changes;
    // Recording comes on top of the real call: without passing it on, pitch and loop changes would
    // no longer move a voice's end.
    void Set(Voice voice, float volume, float pitch, bool loop) override {
        changes.push_back({voice, volume, pitch, loop});
        NullAudio::Set(voice, volume, pitch, loop);
    }
};

class SoundPlayerTest : public ::testing::Test {
  protected:
    // The cast holds because MakeServices puts a SpyAudio in. The engine must stay declared before
    // the reference, as members are initialised in that order and this one is taken from the
    // engine.
    SoundPlayerTest() : engine(MakeServices()), audio(static_cast<SpyAudio&>(engine.Audio())) {}

    static EngineServices MakeServices() {
        EngineServices services;
        services.audio = std::make_unique<SpyAudio>();
        return services;
    }
    SoundPlayer& NewPlayer(ClipRef clip, Entity* parent = nullptr) {
        Entity& e = engine.ActiveScene().CreateEntity("speaker", parent);
        auto& p = e.AddComponent<SoundPlayer>();
        p.clip = std::move(clip);
        return p;
    }
    void Run(double seconds) {
        for (int64_t n = engine.TicksFor(seconds); n > 0; --n) engine.Frame();
    }

    Engine engine;
    SpyAudio& audio;
};

TEST_F(SoundPlayerTest, PlayRestartsItsOwnSoundWhileOneShotsOverlap) {
    auto& p = NewPlayer(TestClip("main", 1.0));
    p.Play();
    Run(0.5);
    p.Play();  // the first voice stops, a new one starts
    EXPECT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.PlayingCount(), 1);
    Run(0.7);  // 1.2 s after the first start, 0.7 s after the restart
    EXPECT_TRUE(p.IsPlaying());
    // Now 1.1 s after the restart, so the one-second clip has run out.
    Run(0.4);
    EXPECT_FALSE(p.IsPlaying());

    p.volume = 0.8f;
    p.Play();
    // A one-shot's own volume is multiplied by the player's: 0.8 times 0.5 gives the 0.4 checked
    // below, and the shot without a volume plays at 0.8.
    p.PlayOneShot(TestClip("shot", 1.0), 0.5f);
    p.PlayOneShot(TestClip("shot", 1.0));
    EXPECT_EQ(audio.PlayingCount(), 3);
    EXPECT_FLOAT_EQ(audio.History().back().volume, 0.8f);
    EXPECT_FLOAT_EQ(audio.History()[audio.History().size() - 2].volume, 0.4f);
    EXPECT_FALSE(audio.History().back().loop);

    // Stop ends the player's own sound only, and IsPlaying speaks of that sound.
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(audio.PlayingCount(), 2);
}

TEST_F(SoundPlayerTest, PitchShortensThePlayingTime) {
    auto& p = NewPlayer(TestClip("main", 1.0));
    p.pitch = 2.0f;
    p.Play();
    // At double pitch the clip lasts 0.5 s, so it is checked at 0.45 and again at 0.55.
    Run(0.45);
    EXPECT_TRUE(p.IsPlaying());
    Run(0.1);
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(SoundPlayerTest, FieldChangesReachThePlayingSound) {
    auto& p = NewPlayer(TestClip("main", 1.0));
    p.loop = true;
    p.Play();
    Run(3.0);
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_TRUE(audio.changes.empty()) << "nothing changed, nothing is pushed";

    p.volume = 0.3f;
    p.pitch = 1.25f;
    // Both fields changed before this frame, and they reach the voice together in a single push.
    Run(kFrame);
    ASSERT_EQ(audio.changes.size(), 1u);
    EXPECT_FLOAT_EQ(audio.changes[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(audio.changes[0].pitch, 1.25f);
    EXPECT_TRUE(audio.changes[0].loop);

    // Letting go of the loop lets the current pass finish: at most one clip length / pitch.
    p.loop = false;
    Run(kFrame);
    EXPECT_EQ(audio.changes.size(), 2u);
    // At pitch 1.25 a pass takes 0.8 s, so 0.85 s is enough wherever in the pass the loop was let
    // go.
    Run(0.85);
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(SoundPlayerTest, NoClipOrInactivePlayerPlaysNothing) {
    auto& p = NewPlayer(nullptr);
    p.Play();
    EXPECT_FALSE(p.IsPlaying());
    p.clip = TestClip("main", 1.0);
    // First the component is off on an active entity, then it is on but the entity is inactive.
    // Either one is enough to keep Play from reaching the backend.
    p.SetEnabled(false);
    p.Play();
    p.PlayOneShot(p.clip);
    p.GetEntity().SetActive(false);
    p.SetEnabled(true);
    p.Play();
    EXPECT_TRUE(audio.History().empty());
}

TEST_F(SoundPlayerTest, DisablingDeactivatingOrDestroyingStopsEveryVoice) {
    enum class How { Disable, DeactivateSelf, DeactivateParent, Destroy };
    for (How how : {How::Disable, How::DeactivateSelf, How::DeactivateParent, How::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        Entity& parent = engine.ActiveScene().CreateEntity("parent");
        auto& p = NewPlayer(TestClip("main", 5.0), &parent);
        // The loop and the five-second shot could not end by themselves within these few frames,
        // so a count of 0 can only come from the action under test.
        p.loop = true;
        p.Play();
        p.PlayOneShot(TestClip("shot", 5.0));
        Run(kFrame);
        ASSERT_EQ(audio.PlayingCount(), 2);
        switch (how) {
            case How::Disable:
                p.SetEnabled(false);
                break;
            case How::DeactivateSelf:
                p.GetEntity().SetActive(false);
                break;
            case How::DeactivateParent:
                parent.SetActive(false);
                break;
            case How::Destroy:
                engine.Destroy(parent);
                break;
        }
        Run(kFrame);
        EXPECT_EQ(audio.PlayingCount(), 0);
        // The player went with its parent, so neither reference may be used from here on.
        if (how == How::Destroy) continue;
        EXPECT_FALSE(p.IsPlaying());
        // Takes the player along with its parent, leaving the scene ready for the next way of
        // stopping.
        engine.DestroyImmediate(parent);
    }
}

TEST_F(SoundPlayerTest, PlayOnActivatePlaysEachActivation) {
    SoundPlayer* p = nullptr;
    {
        // Activation waits until the scope closes, so the player already has its clip and flags
        // when it decides whether to play.
        Engine::BuildScope scope(engine);
        p = &NewPlayer(TestClip("music", 1.0));
        p->loop = true;
        p->playOnActivate = true;
    }
    EXPECT_TRUE(p->IsPlaying());
    p->GetEntity().SetActive(false);
    EXPECT_EQ(audio.PlayingCount(), 0);
    p->GetEntity().SetActive(true);
    EXPECT_TRUE(p->IsPlaying());
    // One play came from the scope closing and one from the entity being switched on again.
    EXPECT_EQ(audio.History().size(), 2u);
    EXPECT_TRUE(audio.History().back().loop);
}

// ---- clips made on first use ----

TEST(AudioClip, SamplesAreMadeOnceOnFirstUseAndNotForSilentPlay) {
    std::atomic<int> made{0};
    auto clip = std::make_shared<AudioClip>("lazy", 1000, 250, [&made] {
        ++made;
        return std::vector<int16_t>(250, 7);
    });
    EXPECT_FLOAT_EQ(clip->Length(), 0.25f) << "known before the samples exist";
    EXPECT_FALSE(clip->Made());

    NullAudio audio;
    At(audio, 0);
    AudioBackend::Voice v = audio.Play(clip, 1.0f, 1.0f, false);
    At(audio, 12);
    EXPECT_TRUE(audio.IsPlaying(v));
    At(audio, 18);
    EXPECT_FALSE(audio.IsPlaying(v));
    EXPECT_EQ(made, 0) << "the silent backend needs only the length";

    // Many first uses at once: one making, and all see the same samples.
    std::vector<std::thread> users;
    std::vector<const int16_t*> seen(4, nullptr);
    for (size_t i = 0; i < seen.size(); ++i) users.emplace_back([&, i] { seen[i] = clip->Samples().data(); });
    for (std::thread& t : users) t.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip->Made());
    for (const int16_t* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(AudioClip(*clip).Samples(), clip->Samples()) << "a copy has the samples";
}

// ---- the synthesiser ----

TEST(Synth, FinishScalesToThePeakAndStartsAndEndsAtSilence) {
    Synth s(0.3);
    s.Tone(0.0, 0.3, 440.0, 880.0, {{1.0, 1.0}, {2.0, 0.3}}, {0.002, 0.3, 0.1}, 3.0);
    s.Noise(0.05, 0.1, {0.001, 0.0, 0.03}, 3000.0, 500.0, 0.5, 7, 2);
    ClipRef clip = s.Finish("sweep", 0.7);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "sweep");
    EXPECT_EQ(clip->sampleRate, Synth::kRate);
    EXPECT_NEAR(clip->Length(), 0.3f, 1e-3f);
    EXPECT_NEAR(PeakOf(*clip), 0.7, 0.01);
    // Samples reach about 32767 at full scale, so 200 is well under one percent: near enough to
    // silence to start and stop without a click.
    EXPECT_LT(std::abs(clip->Samples().front()), 200);
    EXPECT_LT(std::abs(clip->Samples().back()), 200);
    // The glide from 440 Hz to 880 Hz shows in the rate of zero crossings.
    EXPECT_GT(CrossingRate(*clip, 0.22, 0.28), 1.5 * CrossingRate(*clip, 0.0, 0.04));
    // Fixed seeds: the same recipe makes the same samples.
    Synth again(0.3);
    // The same calls in the same order with the same arguments as above, because the comparison
    // below is sample for sample.
    again.Tone(0.0, 0.3, 440.0, 880.0, {{1.0, 1.0}, {2.0, 0.3}}, {0.002, 0.3, 0.1}, 3.0);
    again.Noise(0.05, 0.1, {0.001, 0.0, 0.03}, 3000.0, 500.0, 0.5, 7, 2);
    EXPECT_EQ(again.Finish("sweep", 0.7)->Samples(), clip->Samples());
}

}  // namespace
}  // namespace salvo

// Sound: clips, the backend that plays them, and the sound player component.
//
// A clip is mono 16-bit PCM. Every clip the game names is synthesised in code (synth.h), on first
// use.
// The backend is OpenAL in the window and a silent one that keeps time in headless runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/entity.h"

namespace salvo {

// A mono 16-bit clip. Its samples are either given or made on first use by a function (the
// game's synthesised sounds), so a clip that is never played costs nothing; its length is known
// either way. Making is thread-safe and happens once.
class AudioClip {
  public:
    using Maker = std::function<std::vector<int16_t>()>;

    std::string name;
    int sampleRate = 44100;

    AudioClip() = default;
    AudioClip(std::string clipName, int rate, std::vector<int16_t> samples);
    // `make` must return exactly `sampleCount` samples.
    AudioClip(std::string clipName, int rate, size_t sampleCount, Maker make);
    // A copy has the samples made.
    AudioClip(const AudioClip& other);
    AudioClip& operator=(const AudioClip&) = delete;

    // The samples, made now if they were not yet.
    const std::vector<int16_t>& Samples() const;
    size_t SampleCount() const { return _count; }
    bool Empty() const { return _count == 0; }
    // Whether the samples exist yet.
    bool Made() const { return _made.load(std::memory_order_acquire); }
    float Length() const { return sampleRate > 0 ? static_cast<float>(_count) / sampleRate : 0.0f; }

  private:
    size_t _count = 0;
    Maker _make;
    mutable std::vector<int16_t> _samples;
    mutable std::once_flag _once;
    mutable std::atomic<bool> _made{true};
};
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioBackend {
  public:
    using Voice = int;  // 0 is no voice
    virtual ~AudioBackend() = default;
    // Starts a voice of the clip. Returns 0 (no voice) for no clip or an empty one; throws
    // std::invalid_argument for a clip without a sample rate. Pitch scales speed and tone, so a
    // one-shot lasts Length() / pitch.
    virtual Voice Play(const ClipRef& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void Set(Voice voice, float volume, float pitch, bool loop) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
    // Called once a tick with the engine's real tick count and the tick's length: lets the
    // backend reclaim finished voices.
    virtual void Update(int64_t realTicks, double tickSeconds) {
        (void)realTicks;
        (void)tickSeconds;
    }
    // Silences (false) or restores (true) everything the backend plays, voices already playing
    // included: the game's sound switch. Sounds started while silenced play on unheard.
    void SetSoundOn(bool on) {
        _soundOn = on;
        SoundOnChanged(on);
    }
    bool SoundOn() const { return _soundOn; }
    // Holds (true) or resumes (false) every voice where it is, for while the game stands still
    // under a full-screen ad. Nothing is started, ended or reclaimed while held.
    virtual void SetPaused(bool paused) { (void)paused; }

  protected:
    virtual void SoundOnChanged(bool on) { (void)on; }

  private:
    bool _soundOn = true;
};

// Plays nothing but keeps track of what would be heard, and for how long, so tests and headless
// reports can tell restarts from overlaps. Its clock is the real tick last given to Update, so a
// voice started during a tick counts from that tick, and ends in the first tick at or after its
// length over its pitch; the engine's real ticks stand still while the game is held, and so do
// its voices.
class NullAudio : public AudioBackend {
  public:
    struct Played {
        std::string clip;
        float volume;
        float pitch;
        bool loop;
        double at;     // seconds of real time
        bool audible;  // false while the sound is switched off
    };
    Voice Play(const ClipRef& clip, float volume, float pitch, bool loop) override;
    void Stop(Voice voice) override;
    void Set(Voice voice, float volume, float pitch, bool loop) override;
    bool IsPlaying(Voice voice) const override;
    // Moves the clock on and forgets the voices that have ended.
    void Update(int64_t realTicks, double tickSeconds) override;
    // What was asked to play, oldest first: the last kKeptPlays at least, never twice as many.
    const std::vector<Played>& History() const { return _history; }
    static constexpr size_t kKeptPlays = 1024;
    int PlayingCount() const;

  private:
    struct Active {
        Voice voice;
        ClipRef clip;
        float volume, pitch;
        bool loop;
        int64_t since;    // the tick the pitch or looping last changed (or it started)
        double consumed;  // seconds of the clip heard up to `since`
        int64_t ends;     // the tick a voice that does not loop has been heard to its end by
    };
    bool Finished(const Active& a) const;
    // The tick a voice heard up to `consumed` at `since` ends by, at its pitch.
    int64_t EndOf(const Active& a) const;
    std::vector<Active> _active;
    std::vector<Played> _history;
    Voice _next = 1;
    int64_t _now = 0;
    double _tickSeconds = 1.0 / 60.0;
};

// A sound player on an entity. Play() restarts the player's own sound; PlayOneShot() overlaps
// earlier sounds. Deactivating the entity or disabling the player stops what it plays.
// Both plays do nothing without a clip or while the player is inactive or disabled; IsPlaying()
// speaks of the player's own sound only. Changes of volume, pitch and loop reach the playing
// sound in the late tick.
class SoundPlayer : public Component {
  public:
    SALVO_KIND(SoundPlayer, Component);
    ClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnActivate = false;

    void Play();
    void PlayOneShot(const ClipRef& oneShot, float volumeScale = 1.0f);
    void Stop();
    bool IsPlaying() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

  private:
    void StopAll();

    AudioBackend::Voice _voice = 0;
    std::vector<AudioBackend::Voice> _oneShots;
    // What the main voice was last given, to push changes of the fields while it plays.
    float _sentVolume = 1.0f, _sentPitch = 1.0f;
    bool _sentLoop = false;
};

}  // namespace salvo

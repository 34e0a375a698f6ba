// Sound through OpenAL Soft: the backend the window uses.
//
// Each clip is uploaded once to a buffer, kept for the backend's life. Voices play on a fixed pool
// of sources; when every source is busy, a new sound takes over the oldest one that does not loop
// (loops are kept: they stand for ongoing things the player would miss).
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"

namespace salvo {

class OpenALAudio : public AudioBackend {
  public:
    static constexpr int kDefaultSources = 32;

    // Opens the default output device. Throws std::runtime_error when no device opens or the
    // sources cannot be made.
    explicit OpenALAudio(int sources = kDefaultSources);
    ~OpenALAudio() override;
    OpenALAudio(const OpenALAudio&) = delete;
    OpenALAudio& operator=(const OpenALAudio&) = delete;

    // Starts a voice; 0 for no clip, an empty clip, or a full pool of loops. Throws
    // std::invalid_argument for a clip without a sample rate.
    Voice Play(const ClipRef& clip, float volume, float pitch, bool loop) override;
    void Stop(Voice voice) override;
    void Set(Voice voice, float volume, float pitch, bool loop) override;
    bool IsPlaying(Voice voice) const override;
    // Frees the sources whose voices have ended.
    void Update(int64_t realTicks, double tickSeconds) override;
    void SetPaused(bool paused) override;

    std::string DeviceName() const;
    int SourceCount() const;
    // Sources holding a voice that has not been reclaimed yet.
    int BusySources() const;
    // Clips uploaded so far.
    int BufferCount() const;
    // The listener's gain: 0 while the sound is switched off, else 1.
    float ListenerGain() const;

  protected:
    // The listener's gain silences every source at once, and brings back the loops unchanged.
    void SoundOnChanged(bool on) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace salvo

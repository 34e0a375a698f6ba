/*
 * Makes clip samples on demand, keeps a silent backend's account of which voices would still be
 * heard, and drives a backend from an entity's sound player. NullAudio gives a voice its end tick
 * when it starts and works it out again in Set, while Update moves the clock and drops voices past
 * their end. SoundPlayer holds one main voice and a list of one-shots; OnLateFrame compares the
 * fields with what was last sent, and deactivation or destruction stops both kinds.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/history.h"
#include "platform/loop.h"
#include "platform/ticks.h"

namespace salvo {

SALVO_DEFINE_KIND(SoundPlayer);
namespace {

// A pitch of zero would never end; negative volumes mean nothing.
float SafePitch(float pitch) {
    // NaN and infinity become normal speed; zero and negative pitches are raised to 0.01, which
    // also keeps the division in EndOf defined.
    return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 64.0f) : 1.0f;
}
float SafeVolume(float volume) {
    return std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

}  // namespace

// ---- AudioClip ----

AudioClip::AudioClip(std::string clipName, int rate, std::vector<int16_t> samples)
    : name(std::move(clipName)), sampleRate(rate), _count(samples.size()), _samples(std::move(samples)) {}

AudioClip::AudioClip(std::string clipName, int rate, size_t sampleCount, Maker make)
    : name(std::move(clipName)),
      sampleRate(rate),
      _count(sampleCount),
      _make(std::move(make)),
      _made(false) {}

AudioClip::AudioClip(const AudioClip& other)
    : name(other.name), sampleRate(other.sampleRate), _count(other._count), _samples(other.Samples()) {}

const std::vector<int16_t>& AudioClip::Samples() const {
    if (!Made()) {
        std::call_once(_once, [this] {
            _samples = _make();
            // A maker that disagrees with its declared length would make Length() lie.
            _samples.resize(_count, 0);
            // Pairs with the acquire load in Made(): a thread that reads true also sees the filled
            // samples and may skip call_once.
            _made.store(true, std::memory_order_release);
        });
    }
    return _samples;
}

// ---- NullAudio ----

bool NullAudio::Finished(const Active& a) const {
    if (a.clip->Length() <= 0.0f) return true;
    return !a.loop && _now >= a.ends;
}

int64_t NullAudio::EndOf(const Active& a) const {
    // A 2 s clip with 1 s heard at pitch 2 has 1 / 2 = 0.5 s of real time left, counted from
    // `since`.
    const double left = std::max(0.0, static_cast<double>(a.clip->Length()) - a.consumed);
    return a.since + TicksFor(left / a.pitch, _tickSeconds);
}

NullAudio::Voice NullAudio::Play(const ClipRef& clip, float volume, float pitch, bool loop) {
    if (!clip) return 0;
    if (clip->sampleRate <= 0)
        throw std::invalid_argument("NullAudio::Play: clip '" + clip->name + "' has sample rate " +
                                    std::to_string(clip->sampleRate));
    volume = SafeVolume(volume);
    pitch = SafePitch(pitch);
    // Logged after the clamps and before the empty check, so the history holds the values used,
    // and empty clips too.
    AppendKept(_history, {clip->name, volume, pitch, loop, static_cast<double>(_now) * _tickSeconds, SoundOn()},
               kKeptPlays);
    // An empty clip is asked for but never heard.
    if (clip->Empty()) return 0;
    const Voice voice = _next++;
    Active a{voice, clip, volume, pitch, loop, _now, 0.0, 0};
    a.ends = EndOf(a);
    _active.push_back(std::move(a));
    return voice;
}

void NullAudio::Stop(Voice voice) {
    std::erase_if(_active, [voice](const Active& a) { return a.voice == voice; });
}

void NullAudio::Set(Voice voice, float volume, float pitch, bool loop) {
    for (Active& a : _active) {
        if (a.voice != voice) continue;
        // A voice that has run out stays silent, as a stopped source would.
        if (Finished(a)) return;
        // Banks what was heard at the old pitch before the new one applies: 30 ticks of 1/60 s at
        // pitch 2 add 1 s of clip.
        a.consumed += static_cast<double>(_now - a.since) * _tickSeconds * a.pitch;
        // Keeps only the place within the current pass: 5 s into a looped 2 s clip becomes 1 s, so
        // turning looping off leaves 1 s to play.
        if (a.loop) a.consumed = std::fmod(a.consumed, static_cast<double>(a.clip->Length()));
        a.since = _now;
        a.volume = SafeVolume(volume);
        a.pitch = SafePitch(pitch);
        a.loop = loop;
        a.ends = EndOf(a);
        return;
    }
}

bool NullAudio::IsPlaying(Voice voice) const {
    for (const Active& a : _active)
        if (a.voice == voice) return !Finished(a);
    return false;
}

void NullAudio::Update(int64_t realTicks, double tickSeconds) {
    _now = std::max(_now, realTicks);
    _tickSeconds = tickSeconds;
    std::erase_if(_active, [this](const Active& a) { return Finished(a); });
}

int NullAudio::PlayingCount() const {
    return static_cast<int>(
        std::count_if(_active.begin(), _active.end(), [this](const Active& a) { return !Finished(a); }));
}

// ---- SoundPlayer ----

void SoundPlayer::Play() {
    // Returns before the old voice is stopped, so a refused restart leaves it as it was.
    if (!clip || !IsActiveAndEnabled()) return;
    AudioBackend& audio = GetEngine().Audio();
    if (_voice) audio.Stop(_voice);
    _voice = audio.Play(clip, volume, pitch, loop);
    _sentVolume = volume;
    _sentPitch = pitch;
    _sentLoop = loop;
}

// One-shots take the player's volume and pitch at their start only; later field changes go to the
// main voice alone.
void SoundPlayer::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    AudioBackend& audio = GetEngine().Audio();
    std::erase_if(_oneShots, [&audio](AudioBackend::Voice v) { return !audio.IsPlaying(v); });
    if (AudioBackend::Voice v = audio.Play(oneShot, volume * volumeScale, pitch, false))
        _oneShots.push_back(v);
}

void SoundPlayer::Stop() {
    if (!_voice) return;
    GetEngine().Audio().Stop(_voice);
    _voice = 0;
}

bool SoundPlayer::IsPlaying() const {
    return _voice != 0 && GetEngine().Audio().IsPlaying(_voice);
}

void SoundPlayer::OnActivate() {
    if (playOnActivate) Play();
}

void SoundPlayer::OnDeactivate() {
    StopAll();
}

void SoundPlayer::OnDestroy() {
    StopAll();
}

void SoundPlayer::OnLateFrame() {
    AudioBackend& audio = GetEngine().Audio();
    std::erase_if(_oneShots, [&audio](AudioBackend::Voice v) { return !audio.IsPlaying(v); });
    if (!_voice) return;
    // Forgets a voice that has ended, so no changes are sent to it.
    if (!audio.IsPlaying(_voice)) {
        _voice = 0;
        return;
    }
    if (volume != _sentVolume || pitch != _sentPitch || loop != _sentLoop) {
        audio.Set(_voice, volume, pitch, loop);
        _sentVolume = volume;
        _sentPitch = pitch;
        _sentLoop = loop;
    }
}

void SoundPlayer::StopAll() {
    if (!_voice && _oneShots.empty()) return;
    AudioBackend& audio = GetEngine().Audio();
    if (_voice) audio.Stop(_voice);
    for (AudioBackend::Voice v : _oneShots) audio.Stop(v);
    _voice = 0;
    _oneShots.clear();
}

}  // namespace salvo

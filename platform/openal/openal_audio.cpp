/*
 * Plays clips on a fixed set of OpenAL sources and hands callers a voice number for each sound.
 * Play gets the clip's buffer from BufferFor, a source from Claim, and stamps that slot with a new
 * number. Stop, Set and IsPlaying look the slot up by number, so a voice that has been released or
 * displaced finds nothing and the call does nothing. The end of a sound is learned by polling:
 * Update asks the sources for their state and frees the ended ones. The constructor makes the
 * context current, and the AL calls here rely on that.
 */
#include "platform/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace salvo {
namespace {

const char* AlErrorName(ALenum error) {
    switch (error) {
        case AL_INVALID_NAME:
            return "invalid name";
        case AL_INVALID_ENUM:
            return "invalid enum";
        case AL_INVALID_VALUE:
            return "invalid value";
        case AL_INVALID_OPERATION:
            return "invalid operation";
        case AL_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "unknown error";
    }
}

// ALSA's and OpenAL Soft's own messages would print on the terminal whenever a machine has no
// sound card, ahead of the game's one line that says so. ALSA's go nowhere; OpenAL Soft's stay
// off unless ALSOFT_LOGLEVEL asks for them. A browser's OpenAL (over Web Audio) prints nothing.
#ifndef __EMSCRIPTEN__
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Must run before the device is opened, or the messages are already out. The static initialiser
// makes it happen once per process, however many backends are made.
void QuietSoundLibraries() {
    static const bool quiet = [] {
        snd_lib_error_set_handler(DropAlsaMessage);
        // The final 0 means do not overwrite, so a level the user has set wins.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        return true;
    }();
    (void)quiet;
}
#else
void QuietSoundLibraries() {}
#endif

// OpenAL refuses a pitch of zero or less, so 0 becomes 0.01. NaN needs its own test because
// std::clamp would let it through.
float SafePitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 64.0f) : 1.0f;
}
// Negative, NaN and infinite volumes all give silence; volumes above 1 pass unchanged.
float SafeVolume(float volume) {
    return std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

}  // namespace

struct OpenALAudio::Impl {
    struct Slot {
        ALuint source = 0;
        Voice voice = 0;  // 0 while free
        bool loop = false;
        uint64_t started = 0;  // start order, to find the oldest
    };
    struct Upload {
        ClipRef clip;  // held so that its address cannot be reused by another clip
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<Slot> slots;
    // Keyed by the clip's address, so two clips with equal samples get a buffer each. Entries stay
    // until destruction.
    std::map<const AudioClip*, Upload> buffers;
    // Starts at 1 because 0 stands for no voice.
    Voice next = 1;
    uint64_t starts = 0;

    // Also runs when the constructor throws, hence the null tests. The order matters: OpenAL will
    // not delete a buffer still attached to a source, so the sources go first, then the buffers,
    // the context and last the device.
    ~Impl() {
        if (context) {
            for (Slot& s : slots) {
                alSourceStop(s.source);
                alSourcei(s.source, AL_BUFFER, 0);
                alDeleteSources(1, &s.source);
            }
            for (auto& [clip, upload] : buffers) alDeleteBuffers(1, &upload.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    bool SourcePlaying(const Slot& s) const {
        ALint state = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        // A voice held under a full-screen ad is still the game's, to resume where it was.
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    // Zero is turned away first, since free slots hold 0 and the search would return one of them.
    Slot* Find(Voice voice) {
        if (voice == 0) return nullptr;
        for (Slot& s : slots)
            if (s.voice == voice) return &s;
        return nullptr;
    }
    const Slot* Find(Voice voice) const { return const_cast<Impl*>(this)->Find(voice); }

    // Stopping comes first because a playing source refuses a change of buffer.
    void Release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        s.voice = 0;
        s.loop = false;
    }

    // A free source, or a finished one, or the oldest one-shot; nullptr when every source loops.
    Slot* Claim() {
        for (Slot& s : slots)
            if (s.voice == 0) return &s;
        // Catches sounds that ended since the last Update, so a live one is not cut off
        // needlessly.
        for (Slot& s : slots)
            if (!SourcePlaying(s)) return &s;
        Slot* oldest = nullptr;
        // With a loop started at 0 and one-shots at 4 and 7, the one-shot from 4 is taken.
        for (Slot& s : slots)
            if (!s.loop && (!oldest || s.started < oldest->started)) oldest = &s;
        return oldest;
    }

    ALuint BufferFor(const ClipRef& clip) {
        auto found = buffers.find(clip.get());
        if (found != buffers.end()) return found->second.buffer;
        // Clears any older error, which would otherwise be blamed on this upload.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const std::vector<int16_t>& samples = clip->Samples();
        // The size is in bytes: 1000 samples make 2000.
        alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->sampleRate);
        if (ALenum error = alGetError(); error != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            throw std::runtime_error("OpenAL: could not upload clip '" + clip->name + "' (" +
                                     AlErrorName(error) + ")");
        }
        // Stored after the error check, so a clip that failed is tried again on its next Play.
        buffers.emplace(clip.get(), Upload{clip, buffer});
        return buffer;
    }
};

OpenALAudio::OpenALAudio(int sources) : _impl(std::make_unique<Impl>()) {
    if (sources < 1) throw std::invalid_argument("OpenALAudio: the source pool needs at least one source");
    QuietSoundLibraries();
    _impl->device = alcOpenDevice(nullptr);
    if (!_impl->device)
        throw std::runtime_error(
            "OpenAL: no sound device could be opened (for a silent run set ALSOFT_DRIVERS=null)");
    _impl->context = alcCreateContext(_impl->device, nullptr);
    if (!_impl->context || !alcMakeContextCurrent(_impl->context))
        throw std::runtime_error("OpenAL: could not make a context on device '" + DeviceName() + "'");
    alGetError();
    _impl->slots.resize(static_cast<size_t>(sources));
    for (size_t i = 0; i < _impl->slots.size(); ++i) {
        alGenSources(1, &_impl->slots[i].source);
        if (ALenum error = alGetError(); error != AL_NO_ERROR) {
            // Drops the slots that got no source: if the one at index 20 fails, slots 0 to 19
            // remain for the destructor to delete.
            _impl->slots.resize(i);
            throw std::runtime_error("OpenAL: could make only " + std::to_string(i) + " of " +
                                     std::to_string(sources) + " sources (" + AlErrorName(error) + ")");
        }
        // Game sounds are flat: no position, no distance fall-off.
        alSourcei(_impl->slots[i].source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(_impl->slots[i].source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(_impl->slots[i].source, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

OpenALAudio::~OpenALAudio() = default;

AudioBackend::Voice OpenALAudio::Play(const ClipRef& clip, float volume, float pitch, bool loop) {
    if (!clip) return 0;
    if (clip->sampleRate <= 0)
        throw std::invalid_argument("OpenALAudio::Play: clip '" + clip->name + "' has sample rate " +
                                    std::to_string(clip->sampleRate));
    if (clip->Empty()) return 0;
    // Uploading before claiming means that a failed upload throws without cutting off another
    // sound.
    const ALuint buffer = _impl->BufferFor(clip);
    Impl::Slot* slot = _impl->Claim();
    if (!slot) return 0;
    _impl->Release(*slot);
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(slot->source, AL_GAIN, SafeVolume(volume));
    alSourcef(slot->source, AL_PITCH, SafePitch(pitch));
    alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(slot->source);
    // Numbers count up rather than name the slot, so a caller holding a displaced voice cannot
    // stop or change its successor.
    slot->voice = _impl->next++;
    slot->loop = loop;
    slot->started = _impl->starts++;
    return slot->voice;
}

void OpenALAudio::Stop(Voice voice) {
    if (Impl::Slot* slot = _impl->Find(voice)) _impl->Release(*slot);
}

void OpenALAudio::Set(Voice voice, float volume, float pitch, bool loop) {
    Impl::Slot* slot = _impl->Find(voice);
    if (!slot) return;
    alSourcef(slot->source, AL_GAIN, SafeVolume(volume));
    alSourcef(slot->source, AL_PITCH, SafePitch(pitch));
    alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Kept in step with the source because Claim reads it: a loop switched off here may be taken
    // over.
    slot->loop = loop;
}

bool OpenALAudio::IsPlaying(Voice voice) const {
    const Impl::Slot* slot = _impl->Find(voice);
    return slot && _impl->SourcePlaying(*slot);
}

void OpenALAudio::Update(int64_t realTicks, double tickSeconds) {
    (void)realTicks;
    (void)tickSeconds;
    for (Impl::Slot& s : _impl->slots)
        if (s.voice != 0 && !_impl->SourcePlaying(s)) _impl->Release(s);
}

std::string OpenALAudio::DeviceName() const {
    const ALCchar* name = alcGetString(_impl->device, ALC_DEVICE_SPECIFIER);
    // A std::string must not be built from a null pointer.
    return name ? name : "";
}

int OpenALAudio::SourceCount() const {
    return static_cast<int>(_impl->slots.size());
}

int OpenALAudio::BusySources() const {
    return static_cast<int>(std::count_if(_impl->slots.begin(), _impl->slots.end(),
                                          [](const Impl::Slot& s) { return s.voice != 0; }));
}

int OpenALAudio::BufferCount() const {
    return static_cast<int>(_impl->buffers.size());
}

// The state is checked per source because alSourcePlay resumes a paused source but restarts a
// playing or stopped one from the beginning.
void OpenALAudio::SetPaused(bool paused) {
    for (Impl::Slot& s : _impl->slots) {
        if (s.voice == 0) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(s.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(s.source);
    }
}

void OpenALAudio::SoundOnChanged(bool on) {
    // Sources keep running while muted, so one-shots still end and Update still frees them.
    alListenerf(AL_GAIN, on ? 1.0f : 0.0f);
}

float OpenALAudio::ListenerGain() const {
    ALfloat gain = 1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

}  // namespace salvo

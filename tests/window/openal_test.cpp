/*
 * Checks the OpenAL backend at two levels. Most tests play synthetic clips and ask the backend
 * itself about its voices, busy sources and buffers; the last one has OpenAL Soft write a WAV file
 * and measures the bursts of sound in it. Cases that need their own driver settings go through
 * RunJob, and a static initialiser carries out the job in the child before main. In the parent the
 * same initialiser sets the default driver, so it has to run before the first OpenALAudio is made.
 * Playback runs in real time, so clip lengths and waits are chosen to fit each other.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ads.h"
#include "platform/loop.h"
#include "platform/openal/openal_audio.h"
#include "platform/prefs.h"
#include "platform/synth.h"

// POSIX leaves it to the program to declare this variable; RunJob copies the child's environment
// from it.
extern char** environ;

namespace salvo {
namespace {

// Builds a sawtooth from -10000 to 9800 that repeats every 100 samples, which is 441 Hz. The
// length is cut to whole samples: 0.02 s gives 882, and 0 s gives an empty clip.
ClipRef TestClip(std::string name, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 100) * 200 - 10000);
    return std::make_shared<AudioClip>(std::move(name), 44100, std::move(samples));
}

// A half-second bell note that rings on to its end, so a recording shows it as one burst.
ClipRef Chime() {
    // Made on the first call and shared by later ones. The recording child and the test that
    // measures its file are separate processes, so each makes its own; the lengths agree because
    // both run this code.
    static const ClipRef chime = [] {
        Synth s(0.5);
        s.Tone(0.0, 0.5, 784.0, 784.0, {{1.0, 1.0}, {2.0, 0.3, 0.6}}, {0.004, 0.3, 0.15}, 1.0);
        return s.Finish("chime", 0.8);
    }();
    return chime;
}

// Waits, up to a generous limit, for a voice to end; false if it never does.
bool WaitForEnd(const AudioBackend& audio, AudioBackend::Voice voice, double limitSeconds = 5.0) {
    // A steady clock keeps the limit right even if the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (audio.IsPlaying(voice)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// ---- jobs run in a child process ----
//
// OpenAL Soft reads its drivers and settings once per process, so tests that need other settings
// start this same program again with SALVO_OPENAL_JOB set; the job runs before any test and
// its exit code is the verdict.

int RecordJob() {
    // Exit code 2 means that a note was refused, 3 that it did not end in time.
    OpenALAudio audio;
    ClipRef chime = Chime();
    for (float pitch : {1.0f, 2.0f}) {
        auto voice = audio.Play(chime, 1.0f, pitch, false);
        if (voice == 0) return 2;
        if (!WaitForEnd(audio, voice)) return 3;
        // This silence is far longer than the 50 ms that the measuring test bridges, so the two
        // notes stay separate bursts.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return 0;
}

// Succeeds only when the constructor throws and the message says "no sound device". Another
// message gives 2, and a device that opens gives 1.
int NoDeviceJob() {
    try {
        OpenALAudio audio;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::string_view(e.what()).find("no sound device") != std::string_view::npos ? 0 : 2;
    }
    return 1;
}

// The lambda is called on the spot to initialise the constant, and nothing reads the value, hence
// maybe_unused. In a child it never returns. In the parent setenv is told not to overwrite, so a
// driver already chosen in the environment stays.
[[maybe_unused]] const bool kJobOrSilentDriver = [] {
    if (const char* job = std::getenv("SALVO_OPENAL_JOB")) {
        // Stays 100 when the job's name matches neither job; 101 marks an exception. Both are
        // apart from the codes the jobs return.
        int code = 100;
        try {
            if (std::string_view(job) == "record") code = RecordJob();
            if (std::string_view(job) == "nodevice") code = NoDeviceJob();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "job %s: %s\n", job, e.what());
            code = 101;
        }
        // _Exit skips the flushing of stdio, so without this a buffered message could be lost. It
        // also skips static destructors.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    // Run outside the test harness too: never reach for a real sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

// Runs a job in a child with these variables added to (or replacing) the environment.
int RunJob(const std::string& job, std::map<std::string, std::string> vars) {
    vars["SALVO_OPENAL_JOB"] = job;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        // Drops inherited entries that vars replaces. Otherwise a name such as ALSOFT_DRIVERS
        // would appear twice, and the child could read the old value.
        if (!vars.contains(std::string(entry.substr(0, entry.find('='))))) env.emplace_back(entry);
    }
    for (const auto& [key, value] : vars) env.push_back(key + "=" + value);
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so they are taken only once env has stopped
    // growing; a reallocation would leave them dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // On Linux this link names the running executable, however it was started.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal has no exit code. It becomes -1, so a crash cannot pass for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- the silent driver ----

TEST(OpenALAudio, PlaysStopsAndReclaimsSources) {
    OpenALAudio audio(4);
    EXPECT_EQ(audio.SourceCount(), 4);
    EXPECT_FALSE(audio.DeviceName().empty());

    auto loop = audio.Play(TestClip("loop", 0.02), 0.5f, 1.0f, true);
    // Five seconds long, so that it is still playing when Stop is called on it.
    auto stopped = audio.Play(TestClip("long", 5.0), 1.0f, 1.0f, false);
    auto shortShot = audio.Play(TestClip("short", 0.03), 1.0f, 1.0f, false);
    ASSERT_TRUE(loop && stopped && shortShot);
    EXPECT_TRUE(audio.IsPlaying(stopped));
    audio.Stop(stopped);
    EXPECT_FALSE(audio.IsPlaying(stopped));

    ASSERT_TRUE(WaitForEnd(audio, shortShot)) << "a 30 ms one-shot never ended";
    EXPECT_TRUE(audio.IsPlaying(loop)) << "a loop of 20 ms outlived many passes";
    audio.Update(0, Engine::kTick);
    // Only the loop may still hold a source: one voice was stopped by hand and another ran to its
    // end.
    EXPECT_EQ(audio.BusySources(), 1);

    // Letting go of the loop ends it after its current pass.
    audio.Set(loop, 0.5f, 1.0f, false);
    EXPECT_TRUE(WaitForEnd(audio, loop));

    // Harmless on nothing.
    audio.Stop(0);
    audio.Set(12345, 1.0f, 1.0f, true);
    EXPECT_FALSE(audio.IsPlaying(0));
}

TEST(OpenALAudio, TheSoundSwitchSilencesEverySourceAndKeepsLoopsGoing) {
    OpenALAudio audio(4);
    auto loop = audio.Play(TestClip("loop", 0.02), 1.0f, 1.0f, true);
    // The switch shows in the listener's gain, not in the state of the voices, so a loop needs no
    // restart when sound returns.
    audio.SetSoundOn(false);
    EXPECT_FLOAT_EQ(audio.ListenerGain(), 0.0f);
    EXPECT_TRUE(audio.IsPlaying(loop)) << "silenced, not stopped";
    audio.SetSoundOn(true);
    EXPECT_FLOAT_EQ(audio.ListenerGain(), 1.0f);
    EXPECT_TRUE(audio.IsPlaying(loop));
}

TEST(OpenALAudio, HeldVoicesStayWhereTheyAreAndResume) {
    OpenALAudio audio(4);
    auto shot = audio.Play(TestClip("shot", 0.2), 1.0f, 1.0f, false);
    audio.SetPaused(true);
    // Held longer than the clip lasts: neither ended nor reclaimed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio.Update(0, Engine::kTick);
    // A paused OpenAL source is not in the playing state, so an Update that took every source not
    // playing for a finished one would fail here.
    EXPECT_EQ(audio.BusySources(), 1);
    audio.SetPaused(false);
    EXPECT_TRUE(audio.IsPlaying(shot)) << "resumed where it was";
    EXPECT_TRUE(WaitForEnd(audio, shot));
}

TEST(OpenALAudio, UploadsEachClipOnce) {
    OpenALAudio audio;
    ClipRef a = TestClip("a", 0.5), b = TestClip("b", 0.5);
    for (int i = 0; i < 3; ++i) audio.Play(a, 1.0f, 1.0f, false);
    audio.Play(b, 1.0f, 1.0f, false);
    // Four plays share two buffers. Both clips hold the same samples, so equal content alone must
    // not merge them.
    EXPECT_EQ(audio.BufferCount(), 2);
}

TEST(OpenALAudio, FullPoolTakesTheOldestOneShotAndKeepsLoops) {
    OpenALAudio audio(3);
    ClipRef clip = TestClip("long", 5.0);
    auto loop = audio.Play(clip, 1.0f, 1.0f, true);
    auto first = audio.Play(clip, 1.0f, 1.0f, false);
    auto second = audio.Play(clip, 1.0f, 1.0f, false);
    // The loop, first and second fill the three sources, so this play has to take one. The loop is
    // the oldest voice but is passed over, and first gives way.
    auto third = audio.Play(clip, 1.0f, 1.0f, false);
    ASSERT_NE(third, 0);
    EXPECT_FALSE(audio.IsPlaying(first));
    EXPECT_TRUE(audio.IsPlaying(loop));
    EXPECT_TRUE(audio.IsPlaying(second));
    EXPECT_TRUE(audio.IsPlaying(third));

    // Set turns the remaining one-shots into loops while they play, which protects them from being
    // taken too.
    audio.Set(second, 1.0f, 1.0f, true);
    audio.Set(third, 1.0f, 1.0f, true);
    EXPECT_EQ(audio.Play(clip, 1.0f, 1.0f, false), 0) << "every source loops: nothing to take";
    EXPECT_TRUE(audio.IsPlaying(loop) && audio.IsPlaying(second) && audio.IsPlaying(third));
}

TEST(OpenALAudio, NothingToPlayAndBadClips) {
    OpenALAudio audio;
    EXPECT_EQ(audio.Play(nullptr, 1.0f, 1.0f, false), 0);
    EXPECT_EQ(audio.Play(TestClip("empty", 0.0), 1.0f, 1.0f, false), 0);
    // A copy is needed because TestClip always passes a rate of 44100; the rate is spoiled on the
    // copy afterwards.
    auto broken = std::make_shared<AudioClip>(*TestClip("broken", 0.1));
    broken->sampleRate = -5;
    try {
        audio.Play(broken, 1.0f, 1.0f, false);
        FAIL() << "a clip with a negative sample rate played";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'broken'"), std::string::npos) << e.what();
    }
}

TEST(OpenALAudio, DrivesSoundPlayersOfAnEngine) {
    EngineServices services;
    services.audio = std::make_unique<OpenALAudio>();
    Engine engine(std::move(services));
    auto& p = engine.ActiveScene().CreateEntity("speaker").AddComponent<SoundPlayer>();
    p.clip = TestClip("shot", 0.3);
    p.loop = true;
    p.Play();
    // Long enough that the one-shot still plays at the first frame however slowly the machine runs.
    p.PlayOneShot(TestClip("click", 5.0));
    engine.Frame();
    EXPECT_TRUE(p.IsPlaying());
    // The cast holds because this test gave the engine an OpenALAudio. The looping clip and the
    // one-shot each take a source.
    EXPECT_EQ(static_cast<OpenALAudio&>(engine.Audio()).BusySources(), 2);
    p.GetEntity().SetActive(false);
    engine.Frame();
    // Neither sound would have ended by itself yet, so it is switching the entity off that frees
    // both sources.
    EXPECT_EQ(static_cast<OpenALAudio&>(engine.Audio()).BusySources(), 0);
}

TEST(OpenALAudio, NoDeviceIsAClearError) {
    // The variable given here replaces the null driver that the child would otherwise inherit.
    EXPECT_EQ(RunJob("nodevice", {{"ALSOFT_DRIVERS", "no-such-driver"}}), 0);
}

// ---- what is really heard, recorded by the wave writer driver ----

struct Recording {
    int channels = 0, rate = 0;
    std::vector<float> level;  // loudest channel of each frame, as a fraction of full scale
};

// Walks the chunks of a RIFF file, takes the format from "fmt " and the samples from "data", and
// steps over other chunks. A file that is not RIFF/WAVE, or whose data is not 16-bit PCM, throws.
Recording ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) {
        // WAV numbers are little-endian. Each char goes through uint8_t first, since a signed char
        // of 0x80 or more would spread its sign into the upper bits.
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                           << 8);
    };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16);
    };
    Recording r;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        throw std::runtime_error(path.string() + ": not a WAV file");
    int bits = 0, format = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(&bytes[at], 4);
        // Clamped to what the file holds, so a size field that claims too much cannot carry the
        // reads past the end.
        const size_t size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
        const size_t body = at + 8;
        if (id == "fmt ") {
            format = u16(body);
            r.channels = u16(body + 2);
            r.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // the extensible sub-format
        } else if (id == "data") {
            // Format and bits are still 0 if "data" comes before "fmt ", so that order is refused
            // here as well.
            if (format != 1 || bits != 16 || r.channels < 1)
                throw std::runtime_error(path.string() + ": expected 16-bit PCM, got format " +
                                         std::to_string(format) + " with " + std::to_string(bits) + " bits");
            const size_t frames = size / (2 * static_cast<size_t>(r.channels));
            for (size_t f = 0; f < frames; ++f) {
                float loudest = 0.0f;
                for (int c = 0; c < r.channels; ++c) {
                    const auto s = static_cast<int16_t>(u16(body + (f * r.channels + c) * 2));
                    loudest = std::max(loudest, std::abs(s / 32768.0f));
                }
                r.level.push_back(loudest);
            }
        }
        // RIFF pads chunks to an even length: a body of 5 bytes is followed by one spare byte.
        at = body + size + (size & 1);
    }
    return r;
}

// Stretches above a threshold, in seconds, where gaps of silence shorter than `join` are bridged.
std::vector<double> Bursts(const Recording& r, float threshold, double join) {
    std::vector<double> bursts;
    // The gap in frames: 0.05 s at 44100 Hz is 2205.
    const size_t gap = static_cast<size_t>(join * r.rate);
    size_t start = 0, last = 0;
    bool in = false;
    for (size_t i = 0; i < r.level.size(); ++i) {
        if (r.level[i] < threshold) continue;
        // A burst is closed only when the next loud frame comes, and it is measured to the last
        // loud one, so the silence after it does not count.
        if (in && i - last > gap) {
            bursts.push_back(static_cast<double>(last - start) / r.rate);
            in = false;
        }
        if (!in) start = i;
        in = true;
        last = i;
    }
    // The last burst has no later loud frame to close it.
    if (in) bursts.push_back(static_cast<double>(last - start) / r.rate);
    return bursts;
}

TEST(OpenALAudio, WaveDriverHearsTheChimeAtBothPitches) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("salvo-openal-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Removes the directory on every way out of the test, including a failed ASSERT or an
    // exception from ReadWav.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{dir};
    const auto wav = dir / "heard.wav", conf = dir / "alsoft.conf";
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the child starts. Mono int16 is a layout that ReadWav accepts.
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=44100\n"
                        << "[wave]\nfile=" << wav.string() << "\n";

    const int code = RunJob("record", {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", conf.string()}});
    ASSERT_EQ(code, 0) << "the recording job failed";
    const Recording heard = ReadWav(wav);

    ASSERT_EQ(heard.rate, 44100);
    float peak = 0.0f;
    for (float v : heard.level) peak = std::max(peak, v);
    EXPECT_GT(peak, 0.3f) << "the recording is (nearly) silent";
    // A sample at the positive limit reads as 32767 / 32768, about 0.99997, and so fails this
    // check.
    EXPECT_LT(peak, 0.999f) << "the output clipped";

    const auto bursts = Bursts(heard, 0.01f, 0.05);
    ASSERT_EQ(bursts.size(), 2u);
    const double length = Chime()->Length();
    // The tolerance is far smaller than the difference between the two lengths, so a pitch that
    // had no effect would fail the second check.
    EXPECT_NEAR(bursts[0], length, 0.05);
    EXPECT_NEAR(bursts[1], length / 2.0, 0.05) << "pitch 2 plays twice as fast";
}

}  // namespace
}  // namespace salvo

// A level that loads is played: every input the loader takes becomes the first level of a
// headless game, which the bot plays for a few seconds. The loader's checks are what keeps the
// scene builders and components safe, so anything it lets through must build and play.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "scenes/level_data.h"

namespace fs = std::filesystem;

namespace {

// Three seconds of play in long ticks: each input plays quickly, and the game's own rules run the same.
constexpr int kFrames = 90;
constexpr double kFrameSeconds = 1.0 / 30.0;
fs::path levelFile;

}  // namespace

// A content folder of its own: the shipped content, with the first level's file replaced by each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path shipped = salvo::ContentDir();
    char pattern[] = "/tmp/salvo-fuzz-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "levels")
            fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    fs::create_directories(dir / "levels");
    fs::create_symlink(shipped / "levels" / "default.json", dir / "levels" / "default.json");
    levelFile = dir / "levels" / "level_02.json";
    setenv("SALVO_CONTENT_DIR", dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        salvo::ParseLevelData(text, "fuzz.json");
    } catch (const salvo::LevelDataError&) {
        return -1;  // not a level: keep it out of the corpus
    }
    std::ofstream(levelFile, std::ios::binary | std::ios::trunc) << text;
    salvo::Options options;
    options.scene = "2";
    options.prefsPath = ":memory:";
    options.autoplay = "decline";
    salvo::Session session(options);
    salvo::Engine& engine = session.GetEngine();
    engine.SetTickLength(kFrameSeconds);
    engine.LoadSceneNow(session.FirstScene());
    for (int i = 0; i < kFrames; ++i) engine.Frame();
    return 0;
}

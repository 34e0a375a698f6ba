// A game session: the engine made from the command line, with the game's scenes registered and
// the first scene loaded. Shared by the window and the headless runs.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "platform/loop.h"

namespace salvo {

class CheckedLevel;
class StateHash;

// A bad flag value, file or scene: the message is one line for stderr, and the exit code is 2.
class SessionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Session {
  public:
    // Throws SessionError.
    explicit Session(const Options& options, std::unique_ptr<AdService> ads = nullptr,
                     std::unique_ptr<AudioBackend> audio = nullptr);
    Engine& GetEngine() { return *_engine; }
    const Options& GetOptions() const { return _options; }
    int FirstScene() const { return _firstScene; }

    // The state of the game as one JSON object: scene, level state, preferences, last log
    // lines, ad calls and the entity tree with active flags and label texts.
    nlohmann::json Report() const;
    // One line for a run without a report: the scene, the level state and the game time.
    std::string Summary() const;
    // Writes a report to --report's file, or standard output for "-". Throws SessionError.
    void WriteReport(const nlohmann::json& report) const;

    // Saves what the store still holds in memory; returns `exitCode`, or kExitUnsaved (with a
    // line on stderr) when something could not be saved.
    int Finish(int exitCode);
    static constexpr int kExitUnsaved = 4;

  private:
    // Reads what scene `buildIndex` will read (its level file, or the runner's track) the first
    // time it is asked, and keeps a level read so for the scene's build. Throws SessionError naming
    // the file and the fault.
    void CheckSceneContent(int buildIndex);

    Options _options;
    std::unique_ptr<Engine> _engine;
    CheckedLevel* _checkedLevel = nullptr;  // the engine's, made before it
    StateHash* _stateHash = nullptr;        // the engine's
    int _firstScene = 0;
    std::vector<bool> _checked;  // by build index: its content was read and is sound
};

// --check-content: reads every level file (and the default level) and the runner's track, and
// writes one line on standard error for each that is unsound. Returns 0 when all are sound, else 2.
int CheckContent();

// The --input script, read and checked (empty without one). Throws SessionError.
InputScript ReadInputScript(const Options& options);

// For --timing: one line on stderr with the monotonic clock's reading now, when the first frame
// has been drawn, so a script that started the program can tell how long it took.
void PrintFirstFrameTime();

// Runs headless as the options say and writes the report; returns the exit code.
int RunHeadless(const Options& options);

}  // namespace salvo

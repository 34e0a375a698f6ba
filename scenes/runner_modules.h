// The pistol runner's track pieces as data, read from content/runner/: the start piece
// (start.json), the devil piece (devil.json) and the module pool (modules/*.json, in file-name
// order). The format is described in content/README.md.
//
// LoadRunnerTrack rejects a malformed file with a RunnerDataError naming the file, the field and
// the reason:
//   content/runner/modules/02_barrels.json: rows[1][0].x: 22 is out of range (-15 to 15)
#pragma once

#include <string>
#include <vector>

#include "platform/json_reader.h"

namespace salvo {

// A fault of a track piece: the file, the field (or the line and column) and the reason.
class RunnerDataError : public JsonError {
  public:
    using JsonError::JsonError;
};

// One thing standing in a row of the track.
struct RunnerItem {
    enum class Kind { Pair, Door, Barrel, Wall, Enemy, Devil };
    Kind kind = Kind::Pair;
    float x = 0.0f;      // sideways place of its centre
    float width = 0.0f;  // doors and walls
    float slide = 0.0f;  // a door's sliding speed; 0 stands still
    int coins = 3;       // an enemy's coins
    bool start = false;  // a pair that is the start gate
};

using RunnerRow = std::vector<RunnerItem>;

struct RunnerModule {
    std::string file;  // as named in messages
    std::string name;
    std::vector<RunnerRow> rows;
};

struct RunnerTrackData {
    RunnerModule start;  // one row, spawned whole
    RunnerModule devil;  // one row holding the devil
    std::vector<RunnerModule> modules;
};

// Widest opening a row must leave, clear of barrels, walls and doors, for a module to open gently
// (a pair of doors, a choice of two, is gentle as it is).
inline constexpr float kGentleOpening = 10.0f;

// How many of the module's first rows a new player can meet early: none of them is a line of
// barrels and walls across the road, or a door it cannot go round. Such a row is a pair of doors,
// or leaves an opening at least kGentleOpening wide that nothing but enemies stands in (a sliding
// door covers all the road it slides over). The module's row count when every row is gentle.
int GentleRows(const RunnerModule& module);

// The folder of the runner's data: <content>/runner.
std::string RunnerContentDir();

// Reads and checks every piece under `dir` (RunnerContentDir() when empty).
RunnerTrackData LoadRunnerTrack(const std::string& dir = "");

// Parses and checks one piece. `kind` is "start", "devil" or "module": the start and devil pieces
// hold one row under "items", modules a list of rows under "rows".
RunnerModule ParseRunnerPiece(const std::string& text, const std::string& displayName,
                              const std::string& kind);

}  // namespace salvo

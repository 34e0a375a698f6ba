// --compare-with: another run's state hashes, tick by tick, against this run's.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace salvo {

class StateHash;

// The per-tick hashes of FILE: a report (its "tickHashes") or the list itself, 8 hexadecimal
// digits a tick (white space between ticks allowed). Throws SessionError naming the file.
std::vector<uint32_t> ReadTickHashes(const std::string& file);

// What the report says of the comparison: the file, the ticks both runs hold, and the first tick
// where they differ (null when none does).
nlohmann::json CompareTicks(const std::string& file, const std::vector<uint32_t>& theirs,
                            const StateHash& ours);

// The same as one clause for the summary line.
std::string CompareSummary(const nlohmann::json& compared);

}  // namespace salvo

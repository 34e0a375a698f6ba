/*
 * Turns a file of per-tick state hashes into a vector, sets it against this run's StateHash, and
 * words the outcome. The vector from ReadTickHashes goes into CompareTicks, whose JSON object is
 * in turn what CompareSummary reads, so the key names must stay the same in both.
 */
#include "app/state_compare.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "platform/state_hash.h"

namespace salvo {

namespace {

// A report of an hour's ticks is a few megabytes; anything far larger is not one.
constexpr std::uintmax_t kMaxCompareBytes = 64u << 20;

}  // namespace

std::vector<uint32_t> ReadTickHashes(const std::string& file) {
    auto fail = [&file](const std::string& why) {
        throw SessionError("--compare-with " + file + ": " + why);
    };
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) fail("is a folder, not a file");
    // A missing path gets past the folder test and is reported here, as this call sets ec afresh.
    // The size is known before any byte is loaded.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) fail("cannot be read (" + ec.message() + ")");
    if (size > kMaxCompareBytes) fail("is larger than 64 MB, which no report or hash list is");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting a buffer that yields no characters sets failbit, so an empty file stops here too.
    if (!in || !(text << in.rdbuf())) fail("cannot be read");
    const std::string body = text.str();
    std::string list = body;
    const auto first = body.find_first_not_of(" \t\r\n");
    // The first character that is not white space decides: a brace means a report, anything else
    // leaves the whole text as the list.
    if (first != std::string::npos && body[first] == '{') {
        // With exceptions off, bad JSON comes back as a discarded value, which keeps the error a
        // SessionError.
        const nlohmann::json report = nlohmann::json::parse(body, nullptr, false);
        if (report.is_discarded())
            fail("is neither a report (its JSON does not parse) nor a list of tick hashes");
        // contains() must come first: indexing a const object by an absent key is undefined.
        if (!report.contains("tickHashes") || !report["tickHashes"].is_string())
            fail("is a JSON object without \"tickHashes\": not a report of this game");
        list = report["tickHashes"].get<std::string>();
    }
    auto hashes = StateHash::ParseTickHex(list);
    if (!hashes) fail("its tick hashes are not groups of 8 hexadecimal digits");
    return *hashes;
}

nlohmann::json CompareTicks(const std::string& file, const std::vector<uint32_t>& theirs,
                            const StateHash& ours) {
    const std::vector<uint32_t>& mine = ours.PerTick();
    const auto first = StateHash::FirstDifference(mine, theirs);
    // Runs of 600 and 480 ticks give "ticks" 480, the stretch both cover.
    return {{"file", file},
            {"ticks", std::min(mine.size(), theirs.size())},
            {"ourTicks", mine.size()},
            {"theirTicks", theirs.size()},
            {"firstDifferentTick", first ? nlohmann::json(*first) : nlohmann::json(nullptr)}};
}

std::string CompareSummary(const nlohmann::json& compared) {
    const std::string file = compared["file"].get<std::string>();
    if (!compared["firstDifferentTick"].is_null())
        return "state differs from " + file + " first at tick " +
               std::to_string(compared["firstDifferentTick"].get<int64_t>());
    return "state the same as " + file + " over " + std::to_string(compared["ticks"].get<size_t>()) +
           " ticks";
}

}  // namespace salvo

/*
 * Turns JSON files into the pieces of a runner track and refuses whatever does not fit the road.
 * LoadRunnerTrack reads the start piece, the devil piece and the modules, and passes each text to
 * ParseRunnerPiece, which goes down through ReadRow and ReadItem with a Checker that knows the
 * file's name. The first fault throws a RunnerDataError with file, field and reason, so a caller
 * gets a complete track or none. GentleRows works on pieces already parsed and measures the free
 * openings in their rows. Nothing is remembered between calls.
 */
#include "scenes/runner_modules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/json_reader.h"

namespace salvo {

namespace {

using json = nlohmann::json;

// The road runs from x = -15 to x = 15, so it is 30 wide.
constexpr float kHalfRoad = 15.0f;

std::string TypeName(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

// Checks one file's tree and names the field at fault.
class Checker {
  public:
    explicit Checker(std::string file) : _file(std::move(file)) {}

    // Declared noreturn because callers go on to use the value right after a failed check, for
    // example an iterator that would otherwise be at the end.
    [[noreturn]] void Fail(const std::string& field, const std::string& reason) const {
        throw RunnerDataError(_file, field, reason);
    }

    // Unknown keys are errors, so a misspelt "widht" is reported along with the allowed names and
    // does not quietly leave the default width in place. An empty `at` means the root of the file.
    void Fields(const json& j, const std::string& at, std::initializer_list<const char*> allowed) const {
        if (!j.is_object()) Fail(at.empty() ? "(top level)" : at, "must be an object, not " + TypeName(j));
        for (const auto& item : j.items()) {
            if (std::find_if(allowed.begin(), allowed.end(),
                             [&](const char* k) { return item.key() == k; }) != allowed.end())
                continue;
            std::string names;
            for (const char* k : allowed) names += (names.empty() ? "" : ", ") + std::string(k);
            Fail(JsonReader::Key(at, item.key()), "unknown field (expected one of: " + names + ")");
        }
    }

    // Hands back the same list it was given, so a check and its use fit in one expression. The
    // size is limited before any item is read.
    const json& List(const json& j, const std::string& at) const {
        if (!j.is_array()) Fail(at, "must be a list, not " + TypeName(j));
        if (j.size() > JsonReader::kDefaultMaxItems)
            Fail(at, "has " + std::to_string(j.size()) + " items, more than the " +
                         std::to_string(JsonReader::kDefaultMaxItems) + " it may hold");
        return j;
    }

    // A missing key gives `fallback` without a range check, so callers must pass a fallback that
    // is itself valid.
    float Number(const json& obj, const std::string& at, const char* key, float fallback, float lo,
                 float hi) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_number()) Fail(JsonReader::Key(at, key), "must be a number, not " + TypeName(*it));
        double v = it->get<double>();
        // The finite test is needed for NaN, which would pass both comparisons. The range is
        // checked on the double, before it is narrowed to float.
        if (!std::isfinite(v) || v < lo || v > hi) OutOfRange(JsonReader::Key(at, key), v, lo, hi);
        return static_cast<float>(v);
    }

    int Integer(const json& obj, const std::string& at, const char* key, int fallback, int lo, int hi) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        // A value written as 3.0 is refused too, because the JSON library stores it as a
        // floating-point number.
        if (!it->is_number_integer() && !it->is_number_unsigned())
            Fail(JsonReader::Key(at, key), "must be an integer, not " + TypeName(*it));
        // Read as a double: an unsigned value past the signed range must not wrap into range.
        double v = it->get<double>();
        if (v < lo || v > hi) OutOfRange(JsonReader::Key(at, key), v, lo, hi);
        return static_cast<int>(v);
    }

  private:
    [[noreturn]] void OutOfRange(const std::string& field, double v, double lo, double hi) const {
        Fail(field, JsonReader::Num(v) + " is out of range (" + JsonReader::Num(lo) + " to " +
                        JsonReader::Num(hi) + ")");
    }

    std::string _file;
};

struct KindName {
    const char* name;
    RunnerItem::Kind kind;
};
constexpr KindName kKinds[] = {{"pair", RunnerItem::Kind::Pair},     {"door", RunnerItem::Kind::Door},
                               {"barrel", RunnerItem::Kind::Barrel}, {"wall", RunnerItem::Kind::Wall},
                               {"enemy", RunnerItem::Kind::Enemy},   {"devil", RunnerItem::Kind::Devil}};

// Half the width an item takes across the road.
float HalfSpan(const RunnerItem& item) {
    // Only doors and walls use their own width; the other kinds have fixed sizes. The result
    // serves both the overlap test in ReadRow and the openings in IsGentle, so a change here
    // affects which files load and which rows count as gentle.
    switch (item.kind) {
        case RunnerItem::Kind::Pair:
            return kHalfRoad;
        case RunnerItem::Kind::Door:
        case RunnerItem::Kind::Wall:
            return item.width * 0.5f;
        case RunnerItem::Kind::Barrel:
            return 1.7f;
        case RunnerItem::Kind::Enemy:
            return 1.0f;
        case RunnerItem::Kind::Devil:
            return 6.0f;
    }
    return 0.0f;
}

// The kind is settled first, because it decides which other fields may appear and what some of
// their defaults are.
RunnerItem ReadItem(const Checker& c, const json& j, const std::string& at, bool devilAllowed) {
    c.Fields(j, at, {"kind", "x", "width", "slide", "coins", "start"});
    auto kindIt = j.find("kind");
    if (kindIt == j.end()) c.Fail(JsonReader::Key(at, "kind"), "is missing");
    if (!kindIt->is_string())
        c.Fail(JsonReader::Key(at, "kind"), "must be a string, not " + TypeName(*kindIt));
    std::string kindName = kindIt->get<std::string>();
    RunnerItem item;
    bool found = false;
    for (const KindName& k : kKinds)
        if (kindName == k.name) item.kind = k.kind, found = true;
    // "devil" is in the table of kinds, so outside the devil piece it has to be turned away
    // separately. The message lists it only where it is allowed.
    if (!found || (item.kind == RunnerItem::Kind::Devil && !devilAllowed))
        c.Fail(JsonReader::Key(at, "kind"),
               "\"" + kindName + "\" is not a kind of this piece (pair, door, barrel, wall, enemy" +
                   (devilAllowed ? ", devil)" : ")"));

    using K = RunnerItem::Kind;
    // Tests whether the key is present, not its value: "coins": 0 on a wall fails as well,
    // although it would change nothing.
    auto only = [&](const char* key, std::initializer_list<K> kinds) {
        if (j.contains(key) && std::find(kinds.begin(), kinds.end(), item.kind) == kinds.end())
            c.Fail(JsonReader::Key(at, key), "does not apply to a " + kindName);
    };
    only("x", {K::Door, K::Barrel, K::Wall, K::Enemy, K::Devil});
    only("width", {K::Door, K::Wall});
    only("slide", {K::Door});
    only("coins", {K::Enemy});
    only("start", {K::Pair});

    // Read before x, because sliding changes the limits of x. With a slide above 0, x runs from 0
    // to 15 and defaults to 7.5, so x = -3 is refused; without one it runs from -15 to 15 and
    // defaults to 0.
    item.slide = c.Number(j, at, "slide", 0.0f, 0.0f, 20.0f);
    // A sliding door goes back and forth between x = 0 and x = 15.
    float lo = item.slide > 0.0f ? 0.0f : -kHalfRoad;
    item.x = c.Number(j, at, "x", item.slide > 0.0f ? 7.5f : 0.0f, lo, kHalfRoad);
    // Kinds that may not give a width still receive the default of 10, which HalfSpan ignores for
    // them.
    item.width = c.Number(j, at, "width", item.kind == K::Door ? 12.0f : 10.0f, 3.0f, 30.0f);
    item.coins = c.Integer(j, at, "coins", 3, 0, 8);
    if (auto it = j.find("start"); it != j.end()) {
        if (!it->is_boolean())
            c.Fail(JsonReader::Key(at, "start"), "must be true or false, not " + TypeName(*it));
        item.start = it->get<bool>();
    }
    return item;
}

RunnerRow ReadRow(const Checker& c, const json& j, const std::string& at, bool devilAllowed) {
    RunnerRow row;
    const json& list = c.List(j, at);
    for (size_t i = 0; i < list.size(); ++i)
        row.push_back(ReadItem(c, list[i], JsonReader::Index(at, i), devilAllowed));
    // A second pass, so items are compared only after each has passed its own checks.
    for (size_t i = 0; i < row.size(); ++i) {
        const RunnerItem& a = row[i];
        // A sliding door must be alone because the overlap test below sees only its starting x,
        // not the stretch it moves over.
        bool alone = a.kind == RunnerItem::Kind::Pair || a.slide > 0.0f;
        if (alone && row.size() > 1)
            c.Fail(JsonReader::Index(at, i), a.kind == RunnerItem::Kind::Pair
                                                 ? "a pair of doors fills its row alone"
                                                 : "a sliding door fills its row alone");
        // Compares each item with those before it, so the later of two is the one reported.
        // Touching is allowed: walls 10 wide at x = -5 and x = 5 are 10 apart and need 10, while
        // moving the second to x = 4 makes it 9 and fails.
        for (size_t k = 0; k < i; ++k)
            if (std::abs(a.x - row[k].x) < HalfSpan(a) + HalfSpan(row[k]))
                c.Fail(JsonReader::Index(at, i), "overlaps " + JsonReader::Index(at, k));
    }
    return row;
}

// A piece is a few rows: far below these, and a broken file still loads in a moment.
constexpr JsonLimits kPieceLimits{1u << 20, 16, JsonReader::kDefaultMaxItems};

// `path` is what gets opened and `name` is what messages show. Reader errors are rethrown as
// RunnerDataError, so callers have one type to catch.
std::string ReadFile(const std::string& path, const std::string& name) {
    try {
        return ReadJsonText(path, name, kPieceLimits);
    } catch (const JsonError& e) {
        throw RunnerDataError(e.File(), e.Field(), e.Reason());
    }
}

}  // namespace

namespace {

bool IsGentle(const RunnerRow& row) {
    // HalfSpan gives a pair the whole road, which would leave an opening of 0, so this case is
    // answered before any measuring.
    if (row.size() == 1 && row[0].kind == RunnerItem::Kind::Pair) return true;
    // What the row's things cover across the road, from the left edge to the right.
    std::vector<std::pair<float, float>> covered;
    for (const RunnerItem& item : row) {
        // Enemies do not count as cover, so a row holding nothing else is as open as an empty one.
        if (item.kind == RunnerItem::Kind::Enemy) continue;
        float half = HalfSpan(item);
        // A sliding door counts as covering all the places it can reach. At 12 wide that is -6 to
        // 21, which leaves only the 9 from -15 to -6.
        if (item.slide > 0.0f)
            covered.push_back({-half, kHalfRoad + half});
        else
            covered.push_back({item.x - half, item.x + half});
    }
    std::sort(covered.begin(), covered.end());
    // `from` is the right edge of what is covered so far. It never moves back, so intervals that
    // overlap or lie inside one another add no false gap. A wall 10 wide at x = 0 covers -5 to 5
    // and leaves 10 on the left.
    float widest = 0.0f, from = -kHalfRoad;
    for (const auto& [lo, hi] : covered) {
        widest = std::max(widest, lo - from);
        from = std::max(from, hi);
    }
    // The last opening, up to the right edge, has no interval after it and is added here. For an
    // empty row it is the full 30.
    return std::max(widest, kHalfRoad - from) >= kGentleOpening;
}

}  // namespace

// Counts from the front and stops at the first row that is not gentle; gentle rows after that do
// not add to the result. A module without rows gives 0.
int GentleRows(const RunnerModule& module) {
    int n = 0;
    while (n < static_cast<int>(module.rows.size()) && IsGentle(module.rows[static_cast<size_t>(n)])) ++n;
    return n;
}

std::string RunnerContentDir() {
    // The environment variable wins at run time over the folder of the same name compiled into the
    // program.
    if (const char* dir = std::getenv("SALVO_CONTENT_DIR")) return std::string(dir) + "/runner";
    return std::string(SALVO_CONTENT_DIR) + "/runner";
}

// `kind` comes from the caller, not from the file. "module" means a list of rows under "rows"; any
// other value means a single row under "items", stored as a piece with one row.
RunnerModule ParseRunnerPiece(const std::string& text, const std::string& displayName,
                              const std::string& kind) {
    Checker c(displayName);
    json root;
    try {
        root = ParseJson(text, displayName, kPieceLimits);
    } catch (const JsonError& e) {
        throw RunnerDataError(e.File(), e.Field(), e.Reason());
    }
    RunnerModule piece;
    piece.file = displayName;
    bool whole = kind != "module";
    // Only the body key that suits this kind is allowed, so "rows" in a start piece is reported as
    // an unknown field.
    c.Fields(root, "", {"name", whole ? "items" : "rows"});
    if (auto it = root.find("name"); it != root.end()) {
        if (!it->is_string()) c.Fail("name", "must be a string, not " + TypeName(*it));
        piece.name = it->get<std::string>();
    }
    const char* key = whole ? "items" : "rows";
    auto body = root.find(key);
    if (body == root.end()) c.Fail(key, "is missing");
    if (whole) {
        piece.rows.push_back(ReadRow(c, *body, "items", kind == "devil"));
    } else {
        const json& rows = c.List(*body, "rows");
        for (size_t i = 0; i < rows.size(); ++i)
            piece.rows.push_back(ReadRow(c, rows[i], JsonReader::Index("rows", i), false));
    }
    // A module may have no rows, and an empty row then stands in. Binding the result to a const
    // reference keeps it alive to the end of the function.
    const RunnerRow& first = piece.rows.empty() ? RunnerRow{} : piece.rows.front();
    auto count = [&](RunnerItem::Kind k) {
        return std::count_if(first.begin(), first.end(),
                             [&](const RunnerItem& item) { return item.kind == k; });
    };
    // The overlap test alone would let two devils through: at x = -15 and x = 15 they are 30 apart
    // and need only 12.
    if (kind == "devil" && count(RunnerItem::Kind::Devil) != 1)
        c.Fail("items", "must hold exactly one devil");
    if (kind == "start" && (count(RunnerItem::Kind::Pair) != 1 ||
                            !std::any_of(first.begin(), first.end(), [](const RunnerItem& i) {
                                return i.kind == RunnerItem::Kind::Pair && i.start;
                            })))
        c.Fail("items", "must hold the start gate: one pair with \"start\": true");
    // ReadItem accepts "start" on any pair because it does not know the piece, so a true value
    // outside the start piece is caught here. An explicit false passes.
    if (kind != "start")
        for (size_t r = 0; r < piece.rows.size(); ++r)
            for (size_t i = 0; i < piece.rows[r].size(); ++i)
                if (piece.rows[r][i].start)
                    c.Fail(JsonReader::Index(whole ? "items" : JsonReader::Index("rows", r), i) + ".start",
                           "only the start piece holds the start gate");
    return piece;
}

RunnerTrackData LoadRunnerTrack(const std::string& dir) {
    namespace fs = std::filesystem;
    std::string root = dir.empty() ? RunnerContentDir() : dir;
    // Messages use this fixed prefix whichever folder was actually read.
    const std::string shown = "content/runner/";
    RunnerTrackData data;
    data.start =
        ParseRunnerPiece(ReadFile(root + "/start.json", shown + "start.json"), shown + "start.json", "start");
    data.devil =
        ParseRunnerPiece(ReadFile(root + "/devil.json", shown + "devil.json"), shown + "devil.json", "devil");
    std::vector<fs::path> files;
    // With an error code, a missing modules folder gives an empty loop instead of a filesystem
    // exception, and the check for an empty list at the end then reports it as a RunnerDataError.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root + "/modules", error))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is not specified, so sorting gives the modules the same order wherever the
    // same files are loaded.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = shown + "modules/" + file.filename().string();
        data.modules.push_back(ParseRunnerPiece(ReadFile(file.string(), name), name, "module"));
    }
    if (data.modules.empty()) throw RunnerDataError(shown + "modules/", "", "holds no module (*.json)");
    return data;
}

}  // namespace salvo

/*
 * Turns a data file's bytes into a JSON tree and reads typed values out of it, throwing a
 * JsonError at the first fault. A caller passes what ReadJsonText returns to ParseJson, then walks
 * the tree with a JsonReader. While ParseJson runs, StrictBuilder receives the parser's events and
 * records a fault instead of throwing; ParseJson makes the exception once the parser has stopped.
 * Builder and reader form field paths with the same Key and Index helpers, so limits and content
 * faults name places alike.
 */
#include "platform/json_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace salvo {

using nlohmann::json;

// The message is "file: field: reason", and an empty field drops out with its colon. The three
// parts are also kept apart, so a caller can use them without splitting the text.
JsonError::JsonError(const std::string& file, const std::string& field, const std::string& reason)
    : std::runtime_error(file + ": " + (field.empty() ? "" : field + ": ") + reason),
      _file(file),
      _field(field),
      _reason(reason) {}

namespace {

// The MB figure is added only when it is exact: 4194304 gives "4194304 bytes (4 MB)", while
// 5000000 stays "5000000 bytes".
std::string Bytes(size_t n) {
    std::string text = std::to_string(n) + " bytes";
    if (n >= (1u << 20) && n % (1u << 20) == 0) text += " (" + std::to_string(n >> 20) + " MB)";
    return text;
}

std::string LineAndColumn(std::string_view text, size_t byte) {
    byte = std::min(byte, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the tree from the parser's events, and stops at the first key given twice, or nesting or
// a list beyond the limits.
class StrictBuilder {
  public:
    // The limits are held by reference, so they must outlive the builder.
    explicit StrictBuilder(const JsonLimits& limits) : _limits(limits) {}

    // Complete only if `failed` is still false at the end; after a fault it holds whatever was
    // built before it.
    json root;
    bool failed = false;
    bool atByte = false;  // the fault is at `byte` of the text, not at a field
    size_t byte = 0;
    std::string field, reason;

    // Every event returns true to go on or false to make the parser stop, so the first fault is
    // the one reported.
    bool null() { return Value(json(nullptr)); }
    bool boolean(bool v) { return Value(json(v)); }
    bool number_integer(json::number_integer_t v) { return Value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Value(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Value(json(v)); }
    bool string(json::string_t& v) { return Value(json(std::move(v))); }
    bool binary(json::binary_t& v) { return Value(json(json::binary_t(std::move(v)))); }

    // The size argument is ignored because JSON text doesn't announce how many items follow; the
    // limits are checked as items arrive.
    bool start_object(size_t) { return Open(json::object()); }
    bool start_array(size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(json::string_t& k) {
        Level& top = _open.back();
        // A repeated key is caught here, before its value is read, because the first value is
        // already stored under it. Without this the later value would replace the earlier one in
        // Slot.
        if (top.node->contains(k)) return Fail(JsonReader::Key(top.path, k), "is given twice");
        // The check comes before the new field is added, so exactly `maxItems` fields pass and the
        // next key fails.
        if (top.node->size() >= _limits.maxItems)
            return Fail(top.path.empty() ? "(top level)" : top.path,
                        "has more than " + std::to_string(_limits.maxItems) + " fields");
        top.key = std::move(k);
        return true;
    }

    // Called by the parser for faults of the text itself. These have no field path, so `atByte`
    // makes ParseJson report a line and column.
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        failed = true;
        atByte = true;
        byte = position;
        std::string what = e.what();
        // 406 is nlohmann's id for a number out of range. The position is then at the number's
        // last character: in "[1e999]" it is 6 and the token has 5 characters, so 6 - 5 + 1 = 2,
        // the column of the "1".
        if (e.id == 406) {
            // Named where the number starts.
            byte = position >= token.size() ? position - token.size() + 1 : position;
            reason = "the number " + token + " is too large";
            return false;
        }
        // nlohmann's text starts with its own id and position: keep the reason only.
        size_t colon = what.find(": ", what.find("parse error"));
        // A text without "parse error" has no position to skip, so only the bracketed id is cut.
        // Both separators are two characters long, which is why one `colon + 2` serves for either.
        if (what.find("parse error") == std::string::npos) colon = what.find("] ");
        reason = "not valid JSON (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")";
        return false;
    }

  private:
    // One list or object still open; the innermost is at the back of `_open`.
    struct Level {
        json* node;
        std::string path;
        std::string key;  // objects: the key of the value that comes next
    };

    bool Fail(const std::string& where, const std::string& why) {
        failed = true;
        field = where;
        reason = why;
        return false;
    }

    // Where the next value goes, and its path.
    json* Slot(json&& value, std::string& path) {
        // Nothing is open only for the top-level value, which becomes the root with an empty path.
        if (_open.empty()) {
            root = std::move(value);
            path.clear();
            return &root;
        }
        Level& top = _open.back();
        if (top.node->is_array()) {
            if (top.node->size() >= _limits.maxItems) {
                Fail(top.path.empty() ? "(top level)" : top.path,
                     "has more than " + std::to_string(_limits.maxItems) + " items");
                return nullptr;
            }
            // The path is made before the push, while the size is still the new item's index: the
            // third item gets [2].
            path = JsonReader::Index(top.path, top.node->size());
            top.node->push_back(std::move(value));
            return &top.node->back();
        }
        path = JsonReader::Key(top.path, top.key);
        json& slot = (*top.node)[top.key];
        slot = std::move(value);
        return &slot;
    }

    bool Value(json&& value) {
        std::string path;
        return Slot(std::move(value), path) != nullptr;
    }

    bool Open(json&& container) {
        std::string path;
        // Checked before the container is stored: with a limit of 32, the 33rd level fails and is
        // reported at the path of the 32nd.
        if (_open.size() >= _limits.maxDepth) {
            std::string where = _open.back().path;
            return Fail(
                where.empty() ? "(top level)" : where,
                "lists and objects are nested more than " + std::to_string(_limits.maxDepth) + " deep");
        }
        json* node = Slot(std::move(container), path);
        if (!node) return false;
        // A list's items are pushed while it is open, and nothing else is added to its parent
        // until it closes, so the pointer stays good.
        _open.push_back({node, path, {}});
        return true;
    }

    bool Close() {
        _open.pop_back();
        return true;
    }

    const JsonLimits& _limits;
    std::vector<Level> _open;
};

}  // namespace

std::string ReadJsonText(const std::string& path, const std::string& displayName, const JsonLimits& limits) {
    namespace fs = std::filesystem;
    const std::string name = displayName.empty() ? path : displayName;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // A link to itself or a folder that cannot be entered is not "no such file": say what it is.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw JsonError(name, "", "cannot be read (" + ec.message() + ")");
    if (!fs::exists(status)) throw JsonError(name, "", "cannot be read (no such file)");
    if (fs::is_directory(status)) throw JsonError(name, "", "not a file (it is a folder)");
    if (!fs::is_regular_file(status)) throw JsonError(name, "", "not a file");
    uintmax_t size = fs::file_size(path, ec);
    // The size is tested before reading, so an oversized file is never loaded. If the size can't
    // be had, the test is skipped and ParseJson's own limit still applies.
    if (!ec && size > limits.maxBytes)
        throw JsonError(name, "",
                        "is " + Bytes(size) + ", more than the " + Bytes(limits.maxBytes) + " it may hold");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (!in || !(text << in.rdbuf())) {
        // An empty file reads as nothing, which is the parser's to name.
        if (in && size == 0) return "";
        throw JsonError(name, "", "cannot be read");
    }
    return text.str();
}

json ParseJson(std::string_view text, const std::string& file, const JsonLimits& limits) {
    // Repeated here because the text need not have come through ReadJsonText.
    if (text.size() > limits.maxBytes)
        throw JsonError(
            file, "",
            "is " + Bytes(text.size()) + ", more than the " + Bytes(limits.maxBytes) + " it may hold");
    StrictBuilder builder(limits);
    // The last two flags make anything after the top-level value an error and refuse comments. The
    // result is not needed: `failed` says the same.
    json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false);
    if (builder.failed)
        throw JsonError(file, builder.atByte ? LineAndColumn(text, builder.byte) : builder.field,
                        builder.reason);
    // A member is not moved implicitly on return; without the move the whole tree would be copied.
    return std::move(builder.root);
}

void JsonReader::Fail(const std::string& field, const std::string& reason) const {
    throw JsonError(_file, field, reason);
}

// An empty path is the top level, so no dot leads: "gates" alone, then "gates[3].value" further
// down.
std::string JsonReader::Key(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string JsonReader::Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string JsonReader::Describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "a number";
    }
}

// Stream format gives up to six significant digits without trailing zeros: 0.5 reads "0.5", where
// std::to_string would give "0.500000".
std::string JsonReader::Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Rejects unknown keys, so a misspelt optional field is an error instead of being silently
// ignored. Absent keys pass; Required reports those.
const json& JsonReader::Object(const json& j, const std::string& path,
                               std::initializer_list<const char*> keys) const {
    if (!j.is_object()) Fail(path.empty() ? "(top level)" : path, "must be an object, not " + Describe(j));
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) {
            std::string list;
            for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            Fail(Key(path, key), "unknown field (expected one of: " + list + ")");
        }
    }
    return j;
}

// Null means the key is absent. A key present with a JSON null still gives a pointer, and the
// typed readers then refuse it. The pointer is into the caller's tree and lives no longer than
// that.
const json* JsonReader::Optional(const json& obj, const char* key) const {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& JsonReader::Required(const json& obj, const std::string& path, const char* key) const {
    auto it = obj.find(key);
    // Fail never returns, so the iterator below is valid.
    if (it == obj.end()) Fail(Key(path, key), "is missing");
    return *it;
}

const json& JsonReader::Array(const json& j, const std::string& path, size_t maxItems) const {
    if (!j.is_array()) Fail(path, "must be an array, not " + Describe(j));
    if (j.size() > maxItems)
        Fail(path, "has " + std::to_string(j.size()) + " items, more than the " + std::to_string(maxItems) +
                       " it may hold");
    return j;
}

// A float with a whole value counts as an integer: 3.0 and 3e2 pass, 3.5 does not. Both bounds are
// inclusive.
int JsonReader::Int(const json& j, const std::string& path, int min, int max) const {
    bool integral = j.is_number_integer() || j.is_number_unsigned() ||
                    (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
    if (!j.is_number() || !integral) Fail(path, "must be an integer, not " + Describe(j));
    double v = j.get<double>();
    // The range is tested as a double, which holds every 32-bit int exactly, and before the cast:
    // converting an out-of-range double to int is undefined. So 5e9 is reported, not wrapped.
    if (v < min || v > max) Fail(path, Num(v) + " is out of range (" + Num(min) + " to " + Num(max) + ")");
    return static_cast<int>(v);
}

double JsonReader::Number(const json& j, const std::string& path, double min, double max) const {
    if (!j.is_number()) Fail(path, "must be a number, not " + Describe(j));
    double v = j.get<double>();
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(v) || v < min || v > max)
        Fail(path, Num(v) + " is out of range (" + Num(min) + " to " + Num(max) + ")");
    return v;
}

std::string JsonReader::String(const json& j, const std::string& path) const {
    if (!j.is_string()) Fail(path, "must be a string, not " + Describe(j));
    return j.get<std::string>();
}

// No conversion is made: 0, 1 and "true" are all refused.
bool JsonReader::Bool(const json& j, const std::string& path) const {
    if (!j.is_boolean()) Fail(path, "must be true or false, not " + Describe(j));
    return j.get<bool>();
}

}  // namespace salvo

// Strict reading of JSON data files, for every loader of the game's content and inputs.
//
// ReadJsonText and ParseJson turn every fault of the bytes into a JsonError that names the file,
// where (a line and column, or the field) and why: text that is not JSON, a number too large for a
// double, a key given twice in one object, nesting, lists or a file beyond the limits. JsonReader
// then walks the tree field by field, and every fault of the content (a wrong type, a number out
// of range, an unknown field, a list longer than its limit) is a JsonError with the field's path:
//   content/levels/level_02.json: gates[3].value: must be an integer, not a string
#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace salvo {

class JsonError : public std::runtime_error {
  public:
    JsonError(const std::string& file, const std::string& field, const std::string& reason);
    const std::string& File() const { return _file; }
    const std::string& Field() const { return _field; }
    const std::string& Reason() const { return _reason; }

  private:
    std::string _file, _field, _reason;
};

struct JsonLimits {
    size_t maxBytes = 4u << 20;  // the whole file
    size_t maxDepth = 32;        // lists and objects inside each other
    size_t maxItems = 10000;     // items of one list, fields of one object
};

// The bytes of a data file, which must be a regular file of at most `limits.maxBytes`.
// `displayName` is the name used in messages (the path when empty).
std::string ReadJsonText(const std::string& path, const std::string& displayName,
                         const JsonLimits& limits = {});

// Parses `text` strictly (see above); `file` is the name used in messages.
nlohmann::json ParseJson(std::string_view text, const std::string& file, const JsonLimits& limits = {});

// Reads a parsed tree field by field and fails with the field's path and what was wrong.
class JsonReader {
  public:
    // The longest list a field takes unless its reader names another limit.
    static constexpr size_t kDefaultMaxItems = 2000;

    explicit JsonReader(std::string file) : _file(std::move(file)) {}
    const std::string& File() const { return _file; }

    [[noreturn]] void Fail(const std::string& field, const std::string& reason) const;

    static std::string Key(const std::string& path, const std::string& key);
    static std::string Index(const std::string& path, size_t i);
    // What a value is, for messages: "a string", "an array"...
    static std::string Describe(const nlohmann::json& j);
    static std::string Num(double v);

    // An object holding only the named keys.
    const nlohmann::json& Object(const nlohmann::json& j, const std::string& path,
                                 std::initializer_list<const char*> keys) const;
    const nlohmann::json* Optional(const nlohmann::json& obj, const char* key) const;
    const nlohmann::json& Required(const nlohmann::json& obj, const std::string& path, const char* key) const;
    // A list of at most `maxItems` items.
    const nlohmann::json& Array(const nlohmann::json& j, const std::string& path,
                                size_t maxItems = kDefaultMaxItems) const;
    int Int(const nlohmann::json& j, const std::string& path, int min = std::numeric_limits<int>::min(),
            int max = std::numeric_limits<int>::max()) const;
    double Number(const nlohmann::json& j, const std::string& path, double min, double max) const;
    std::string String(const nlohmann::json& j, const std::string& path) const;
    bool Bool(const nlohmann::json& j, const std::string& path) const;

  private:
    std::string _file;
};

}  // namespace salvo

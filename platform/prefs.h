// The preference store: integers under string keys, kept across runs in an SQLite file.
//
// Every write is committed at once (WAL, synchronous=NORMAL), so a value once written survives a
// crash. A file that cannot be opened or read as a store is an error (PrefsError) with the path
// and the reason; the store never starts afresh over saved values.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace salvo {

class PrefsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PrefStore {
  public:
    // ":memory:" keeps the values in memory only.
    static constexpr const char* kInMemory = ":memory:";

    explicit PrefStore(const std::string& path = kInMemory);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // Every stored value, by key.
    std::map<std::string, int> All() const;
    const std::string& Path() const { return _path; }

    // The store's file in the user's data folder ($XDG_DATA_HOME/salvo or ~/.local/share/salvo).
    static std::string DefaultPath();

  private:
    void Open();
    [[noreturn]] void Fail(std::string_view what) const;
    sqlite3_stmt* Prepare(const char* sql) const;

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
};

// The running engine's store.
PrefStore& Prefs();

}  // namespace salvo

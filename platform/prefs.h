// The preference store: integers under string keys, kept across runs in an SQLite file.
//
// Opening is strict: the file must be a healthy store of ours that this process can write. A file
// that is read-only, locked by another process, damaged, made by another program, or that holds
// a value which is not a 32-bit integer is refused with a PrefsError naming the path and the
// reason, and is left as it was. The store never starts afresh over saved values.
//
// Once open, nothing the game does with the store throws. Every write is committed at once (WAL,
// synchronous=NORMAL), so a committed value survives a crash. A write that cannot be committed
// (the file locked by another process, a full disk, an I/O error) is kept in memory, read back by
// every read, and retried at the next write and by Flush(); the failure listener hears of it once
// per run of failures.
//
// Two processes may share one store: every change is one transaction of its own, additions are
// done by the database (`value = value + delta`), and reads always go to the file, so neither
// process loses the other's updates.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace salvo {

class PrefsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A group of changes committed together, in one transaction, in the order they were added: the
// keys that move together (a level's progress; a purchase's coins and skin) never land apart.
class PrefChange {
  public:
    enum class Kind { Set, Add, AtLeast, Delete };
    struct Step {
        Kind kind;
        std::string key;
        int value;         // Set, AtLeast: the value; Add: the amount
        int defaultValue;  // Add, AtLeast: what an absent key counts as
    };

    PrefChange& Set(std::string_view key, int value);
    // key = (stored value, or `defaultValue` when absent) + amount, saturating at the 32-bit limits.
    PrefChange& Add(std::string_view key, int amount, int defaultValue = 0);
    // key = value when (stored value, or `defaultValue` when absent) is less than value.
    PrefChange& AtLeast(std::string_view key, int value, int defaultValue = 0);
    PrefChange& Delete(std::string_view key);

    const std::vector<Step>& Steps() const { return _steps; }
    bool Empty() const { return _steps.empty(); }
    // The value of `key` after this change, given its value before (nullopt: absent).
    std::optional<int> Apply(std::string_view key, std::optional<int> before) const;

  private:
    std::vector<Step> _steps;
};

class PrefStore {
  public:
    // ":memory:" keeps the values in memory only.
    static constexpr const char* kInMemory = ":memory:";
    // What a store of ours says about itself in its header.
    static constexpr int kApplicationId = 0x53564c50;
    static constexpr int kSchemaVersion = 1;

    // What opening does when the file's folder does not exist: the default place is made; a
    // place the player named must already exist, so a mistyped path makes nothing.
    enum class MissingFolder { Make, Refuse };

    // Throws PrefsError.
    explicit PrefStore(const std::string& path = kInMemory,
                       MissingFolder missingFolder = MissingFolder::Make);
    // Flushes what is still unsaved, waiting a little longer for a lock than a write does.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    // Adds in the database, saturating at the 32-bit limits; returns the new value.
    int Add(std::string_view key, int amount, int defaultValue = 0);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // Commits every step of `change` together.
    void Commit(const PrefChange& change);
    // Every stored value, by key.
    std::map<std::string, int> All() const;
    const std::string& Path() const { return _path; }

    // Retries the changes that could not be saved yet; true when nothing is left unsaved.
    bool Flush();
    // How many committed groups of changes are waiting in memory for the file.
    size_t Unsaved() const { return _pending.size(); }
    // How many groups of changes this store has committed to its file: a browser, whose files
    // live in memory, copies them to lasting storage when the count moves.
    uint64_t Commits() const { return _commits; }
    // Hears, once per run of failed writes, a line naming the store and the reason.
    void SetFailureListener(std::function<void(const std::string&)> listener) {
        _onFailure = std::move(listener);
    }
    // How long a write waits for another process's lock before it is kept for later.
    void SetWriteWait(int milliseconds) { _writeWaitMs = milliseconds; }

    // The store's file in the user's data folder: $XDG_DATA_HOME/salvo/prefs.sqlite when that is an
    // absolute path, else ~/.local/share/salvo/prefs.sqlite. Throws PrefsError when there is neither.
    static std::string DefaultPath();

  private:
    void Open(MissingFolder missingFolder);
    void CheckIntegrity();
    void CheckOwnership(bool& isNew, bool& isLegacy);
    void CheckValues();
    void Claim(bool isNew, bool isLegacy);
    [[noreturn]] void Refuse(std::string_view what) const;
    sqlite3_stmt* Prepare(const char* sql) const;
    bool Exec(const char* sql, std::string* error = nullptr) const;
    std::string LastError() const;
    std::optional<int> ReadStored(std::string_view key) const;
    bool TryCommit(const PrefChange& change, std::string& error);
    bool RunStep(const PrefChange::Step& step);
    void Failed(const std::string& reason) const;
    std::optional<int> WithPending(std::string_view key, std::optional<int> stored) const;
    void Close();

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _add = nullptr;
    sqlite3_stmt* _insertIfLess = nullptr;
    sqlite3_stmt* _raise = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::deque<PrefChange> _pending;
    // The last value seen in the file for each key, for reads while the file cannot be read.
    mutable std::map<std::string, std::optional<int>, std::less<>> _known;
    mutable bool _failing = false;
    uint64_t _commits = 0;
    int _writeWaitMs = 250;
    std::function<void(const std::string&)> _onFailure;
};

// The running engine's store.
PrefStore& Prefs();

}  // namespace salvo

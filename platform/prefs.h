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
//
// The file may be moved or deleted while the game runs. Every commit first checks that the path
// still names the file that was opened (its device and inode), and PATH-wal its log; when it does
// not, the store puts what it holds back at the path: into a new file when there is none, this
// run's changes added to it when another store of ours is there, or, when something else is
// there, that file moved aside to PATH.replaced-N and a new store made. When only the log went
// (deleted, or another file in its place, which is moved aside to PATH-wal.replaced-N), every
// value is written back into the file. The failure listener hears of each such rescue once.
#pragma once

#include <array>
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
    // `fileUnusable`: the file itself can never be a store of this game (damaged, another
    // program's, a newer version's, a value out of range), as opposed to a place or a moment
    // that does not allow it (a lock, a full disk, a read-only folder).
    explicit PrefsError(const std::string& what, bool fileUnusable = false)
        : std::runtime_error(what), _fileUnusable(fileUnusable) {}
    bool FileUnusable() const { return _fileUnusable; }

  private:
    bool _fileUnusable;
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
    // Makes this change also do `next`, when one step says both exactly (the same key set after
    // being set, or added to twice the same way); false when they must stay two changes.
    bool FoldIn(const PrefChange& next);
    // Appends every step of `next`.
    PrefChange& Then(const PrefChange& next);
    PrefChange& Then(const Step& step);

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
    // How many steps this run's record of its changes holds (kept for a rescue).
    size_t RememberedSteps() const;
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
    struct FileIdentity {
        unsigned long long device = 0, inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> IdentityOf(const std::string& path);

    void Open(MissingFolder missingFolder);
    void CheckIntegrity();
    [[noreturn]] void RefuseWrite(const std::string& error, int code) const;
    [[noreturn]] void RefuseFullDisk(std::string_view what, const std::string& error) const;
    // Runs `step` until it succeeds or answers other than "busy", for as long as opening waits.
    bool Patiently(const std::function<bool()>& step) const;
    // Whether the path no longer names the file this store has open, or the file's log.
    bool FileWasMoved() const;
    bool LogWasLost() const;
    // Puts what the store holds back into a file at the path; false while that cannot be done.
    bool Rescue(std::string& error);
    // Keeps `change` for a later rescue, folded into the last change where that is exact.
    void Remember(const PrefChange& change);
    void Notify(const std::string& what) const;
    // The keys in the file, as far as it can be read.
    std::vector<std::string> StoredKeys() const;
    void CheckOwnership(bool& isNew, bool& isLegacy);
    void CheckValues();
    void Claim(bool isNew, bool isLegacy);
    [[noreturn]] void Refuse(std::string_view what) const;
    // Refuses a file that can never be a usable store, whatever the moment.
    [[noreturn]] void RefuseFile(std::string_view what) const;
    sqlite3_stmt* Prepare(const char* sql) const;
    enum Statement { kGet, kSet, kAdd, kInsertIfLess, kRaise, kDelete, kStatements };
    // The statement prepared for the connection, or null (with the connection's error) when it
    // cannot be.
    sqlite3_stmt* Prepared(Statement which) const;
    bool Exec(const char* sql, std::string* error = nullptr) const;
    std::string LastError() const;
    std::optional<int> ReadStored(std::string_view key) const;
    // Checks that the file is still the one opened, then commits.
    bool TryCommit(const PrefChange& change, std::string& error);
    bool CommitNow(const PrefChange& change, std::string& error);
    bool RunStep(const PrefChange::Step& step);
    void Failed(const std::string& reason) const;
    std::optional<int> WithPending(std::string_view key, std::optional<int> stored) const;
    void Close();

    std::string _path;
    MissingFolder _missingFolder = MissingFolder::Make;
    // The file opened, and whether opening made it.
    std::optional<FileIdentity> _identity;
    // Its log and the log's index, which it keeps open while it runs.
    std::optional<FileIdentity> _logIdentity, _indexIdentity;
    bool _created = false;
    mutable bool _fullDisk = false;  // opening was refused for a full disk
    // Every change committed by this run, for a rescue into a store that replaced the file: by
    // key, each folded into the one before where that is exact, so the record grows with the keys
    // and not with the game's length.
    std::map<std::string, std::vector<PrefChange>, std::less<>> _committed;
    // Values a rescue took from the lost file and could not yet put into a new one (no file open).
    std::optional<std::map<std::string, int, std::less<>>> _homeless;
    // What a rescue found at the path in place of the file: nothing, another store, or a file
    // it moved aside to this name.
    bool _fileWasDeleted = false;
    bool _logLost = false;  // the file stayed, and its log went
    std::string _keptAside;
    sqlite3* _db = nullptr;
    // The statements of reads and changes, each prepared when it is first run (a run that only
    // reads prepares one): null until then, and again while it cannot be prepared.
    mutable std::array<sqlite3_stmt*, kStatements> _statements{};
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

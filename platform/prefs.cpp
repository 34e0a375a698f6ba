#include "platform/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/loop.h"

namespace salvo {

namespace {

namespace fs = std::filesystem;

// How long opening and the last save at exit wait for another process's lock.
constexpr int kPatientWaitMs = 2000;

int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Binds the key as text and resets the statement when the scope ends.
struct Bound {
    sqlite3_stmt* s;
    Bound(sqlite3_stmt* statement, std::string_view key) : s(statement) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
    ~Bound() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    // Steps to the end; false on an error.
    bool Run() {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        return rc == SQLITE_DONE;
    }
};

// A stored value as the message shows it.
std::string Shown(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return "NULL";
    if (sqlite3_column_type(s, column) == SQLITE_BLOB) return "a blob";
    std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return sqlite3_column_type(s, column) == SQLITE_TEXT ? "'" + text + "'" : text;
}

// Whether the last failure came from a full disk, which SQLite may report as an I/O error (the
// shared-memory index that cannot grow).
bool DiskFull(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const int why = sqlite3_system_errno(db);
    return code == SQLITE_FULL || (code == SQLITE_IOERR && (why == ENOSPC || why == EDQUOT));
}

// The first line of a check's report that names a problem, for a one-line message.
std::string FirstProblem(const std::string& report) {
    std::string line;
    for (size_t start = 0; start < report.size();) {
        size_t end = std::min(report.find('\n', start), report.size());
        line = report.substr(start, end - start);
        if (line.rfind("***", 0) != 0) break;
        start = end + 1;
    }
    return line.size() > 100 ? line.substr(0, 100) + "..." : line;
}

}  // namespace

PrefChange& PrefChange::Set(std::string_view key, int value) {
    _steps.push_back({Kind::Set, std::string(key), value, 0});
    return *this;
}

PrefChange& PrefChange::Add(std::string_view key, int amount, int defaultValue) {
    _steps.push_back({Kind::Add, std::string(key), amount, defaultValue});
    return *this;
}

PrefChange& PrefChange::AtLeast(std::string_view key, int value, int defaultValue) {
    _steps.push_back({Kind::AtLeast, std::string(key), value, defaultValue});
    return *this;
}

PrefChange& PrefChange::Delete(std::string_view key) {
    _steps.push_back({Kind::Delete, std::string(key), 0, 0});
    return *this;
}

PrefChange& PrefChange::Then(const PrefChange& next) {
    _steps.insert(_steps.end(), next._steps.begin(), next._steps.end());
    return *this;
}

PrefChange& PrefChange::Then(const Step& step) {
    _steps.push_back(step);
    return *this;
}

std::optional<int> PrefChange::Apply(std::string_view key, std::optional<int> before) const {
    for (const Step& s : _steps) {
        if (s.key != key) continue;
        switch (s.kind) {
            case Kind::Set:
                before = s.value;
                break;
            case Kind::Add:
                before = Saturate(static_cast<int64_t>(before.value_or(s.defaultValue)) + s.value);
                break;
            case Kind::AtLeast:
                if (before.value_or(s.defaultValue) < s.value) before = s.value;
                break;
            case Kind::Delete:
                before.reset();
                break;
        }
    }
    return before;
}

bool PrefChange::FoldIn(const PrefChange& next) {
    if (_steps.size() != 1 || next._steps.size() != 1) return false;
    Step& mine = _steps.front();
    const Step& theirs = next._steps.front();
    if (mine.key != theirs.key) return false;
    auto absolute = [](const Step& step) { return step.kind == Kind::Set || step.kind == Kind::Delete; };
    // A set or a delete decides the value whatever came before it.
    if (absolute(theirs)) {
        mine = theirs;
        return true;
    }
    // After a set or a delete the value is known, so what follows makes a set or a delete too.
    if (absolute(mine)) {
        std::optional<int> after = next.Apply(mine.key, Apply(mine.key, std::nullopt));
        mine = after ? Step{Kind::Set, mine.key, *after, 0} : Step{Kind::Delete, mine.key, 0, 0};
        return true;
    }
    // Two additions of one sign saturate as their sum does.
    if (mine.kind == Kind::Add && theirs.kind == Kind::Add && mine.defaultValue == theirs.defaultValue &&
        (mine.value >= 0) == (theirs.value >= 0)) {
        mine.value = Saturate(static_cast<int64_t>(mine.value) + theirs.value);
        return true;
    }
    return false;
}

std::string PrefStore::DefaultPath() {
    // A relative XDG_DATA_HOME is not a place: it would follow the current folder.
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (home && fs::path(home).is_absolute())
        base = fs::path(home) / ".local" / "share";
    else
        throw PrefsError(std::string("no place for the preference store: HOME is ") +
                         (!home    ? "not set"
                          : !*home ? "empty"
                                   : "\"" + std::string(home) + "\", not an absolute path,") +
                         " and XDG_DATA_HOME is not an absolute path (set one of them, or choose a file with "
                         "--prefs PATH)");
    return (base / "salvo" / "prefs.sqlite").string();
}

PrefStore::PrefStore(const std::string& path, MissingFolder missingFolder)
    : _path(path), _missingFolder(missingFolder) {
    // The files opening may make, and whether they were there before.
    std::vector<std::pair<std::string, bool>> made;
    if (path != kInMemory)
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            made.emplace_back(path + suffix, fs::exists(path + suffix, ec));
        }
    try {
        Open(missingFolder);
    } catch (...) {
        // A refused file is left exactly as it was: no checkpoint into it on the way out, and on
        // a full disk, where nobody can be writing to them, no empty file or index of this
        // attempt beside it.
        if (_db) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        for (const auto& [file, existed] : made) {
            std::error_code ec;
            if (_fullDisk && !existed && (fs::file_size(file, ec) == 0 || file.ends_with("-shm")))
                fs::remove(file, ec);
        }
        throw;
    }
}

PrefStore::~PrefStore() {
    // Also when nothing waits: the file may have gone since the last save.
    Flush();
    Close();
}

void PrefStore::Close() {
    for (sqlite3_stmt*& s : _statements) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    sqlite3_close(_db);
    _db = nullptr;
}

void PrefStore::Refuse(std::string_view what) const {
    throw PrefsError("preference store " + _path + ": " + std::string(what));
}

void PrefStore::RefuseFile(std::string_view what) const {
    throw PrefsError("preference store " + _path + ": " + std::string(what), true);
}

std::string PrefStore::LastError() const {
    return _db ? sqlite3_errmsg(_db) : "out of memory";
}

bool PrefStore::Exec(const char* sql, std::string* error) const {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (error) *error = LastError();
    return false;
}

sqlite3_stmt* PrefStore::Prepared(Statement which) const {
    static constexpr const char* kSql[kStatements] = {
        "SELECT value, typeof(value) FROM prefs WHERE key = ?1",
        "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
        "INSERT INTO prefs (key, value) VALUES (?1, ?3) ON CONFLICT(key) DO UPDATE "
        "SET value = max(-2147483648, min(2147483647, value + ?2))",
        "INSERT INTO prefs (key, value) SELECT ?1, ?2 "
        "WHERE ?3 < ?2 AND NOT EXISTS (SELECT 1 FROM prefs WHERE key = ?1)",
        "UPDATE prefs SET value = ?2 WHERE key = ?1 AND value < ?2",
        "DELETE FROM prefs WHERE key = ?1",
    };
    sqlite3_stmt*& statement = _statements[which];
    if (!statement && _db && sqlite3_prepare_v2(_db, kSql[which], -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return statement;
}

sqlite3_stmt* PrefStore::Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        Refuse("cannot prepare a statement: " + LastError());
    return statement;
}

void PrefStore::Open(MissingFolder missingFolder) {
    const bool inMemory = _path == kInMemory;
    if (!inMemory) {
        // SQLite says only "unable to open database file" here; name what is in the way.
        std::error_code ec;
        fs::path parent = fs::path(_path).parent_path();
        if (parent.empty()) parent = ".";
        if (!fs::is_directory(parent, ec)) {
            if (missingFolder == MissingFolder::Refuse && !fs::exists(parent, ec))
                Refuse("cannot open: its folder " + parent.string() + " does not exist");
            fs::create_directories(parent, ec);
            if (ec)
                Refuse("cannot open: its folder " + parent.string() + " cannot be made (" + ec.message() +
                       ")");
        }
        if (fs::is_directory(_path, ec)) Refuse("cannot open: it is a folder");
        if (fs::exists(_path, ec) && !fs::is_regular_file(_path, ec)) Refuse("cannot open: it is not a file");
        // The journal lives beside the file, so its folder must take new files.
        if (::access(parent.c_str(), W_OK | X_OK) != 0)
            Refuse("cannot open for writing: its folder " + parent.string() + " is read-only");
    }
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        Refuse("cannot open: " + LastError());
    // What the path names now is the file the connection has just opened: taken at once, not when
    // opening ends some milliseconds later, so a file that goes in between is noticed at the
    // first save.
    if (!inMemory) _identity = IdentityOf(_path);
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to reading when it may not write: a store the game cannot save to is no store.
    if (sqlite3_db_readonly(_db, "main") == 1) Refuse("cannot open for writing: the file is read-only");
    sqlite3_busy_timeout(_db, kPatientWaitMs);

    // A store in memory opens empty: there is nothing to check.
    if (!inMemory) CheckIntegrity();
    // The first read has opened the log and its index, in a store that keeps one.
    if (!inMemory) {
        _logIdentity = IdentityOf(_path + "-wal");
        _indexIdentity = IdentityOf(_path + "-shm");
    }
    bool isNew = false, isLegacy = false;
    // One read of the header and the tables: another copy of the game may be making them.
    Exec("BEGIN");
    CheckOwnership(isNew, isLegacy);
    if (!isNew) CheckValues();
    Exec("COMMIT");
    Claim(isNew, isLegacy);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    sqlite3_busy_timeout(_db, _writeWaitMs);
    // A new store starts its log only when it is claimed.
    if (!inMemory && !_logIdentity) {
        _logIdentity = IdentityOf(_path + "-wal");
        _indexIdentity = IdentityOf(_path + "-shm");
    }
}

std::optional<PrefStore::FileIdentity> PrefStore::IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)};
}

bool PrefStore::FileWasMoved() const {
    return _identity && (IdentityOf(_path) != _identity || LogWasLost());
}

bool PrefStore::LogWasLost() const {
    // The log holds every commit since the last checkpoint: one deleted under the open connection
    // takes them with it at a crash, and one put in its place would be read as this store's.
    return _logIdentity && IdentityOf(_path + "-wal") != _logIdentity;
}

void PrefStore::Notify(const std::string& what) const {
    if (_onFailure) _onFailure("preference store " + _path + ": " + what);
}

void PrefStore::Remember(const PrefChange& change) {
    if (!_identity) return;
    // Steps on different keys do not touch each other, so each key keeps its own: a level's
    // progress committed with the coins still folds into the last of each.
    for (const PrefChange::Step& step : change.Steps()) {
        PrefChange single;
        single.Then(step);
        std::vector<PrefChange>& steps = _committed[step.key];
        if (steps.empty() || !steps.back().FoldIn(single)) steps.push_back(std::move(single));
    }
}

size_t PrefStore::RememberedSteps() const {
    size_t steps = 0;
    for (const auto& [key, changes] : _committed) steps += changes.size();
    return steps;
}

bool PrefStore::Rescue(std::string& error) {
    if (!_homeless) {
        // What the lost file holds (the changes still waiting follow by the queue), read through
        // the connection that still has it open.
        std::map<std::string, int, std::less<>> held;
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(_db, "SELECT key, value FROM prefs", -1, &s, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(s)) == SQLITE_ROW)
                held[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                    Saturate(sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) {
            held.clear();
            for (const auto& [key, value] : _known)
                if (value) held[key] = *value;
        }
        _homeless = std::move(held);
        std::error_code ec;
        _fileWasDeleted = !fs::exists(_path, ec);
        // The file is still the one opened: what went is its log.
        _logLost = IdentityOf(_path) == _identity;
        _keptAside.clear();
        // Everything in the log goes into the lost file (which may live on elsewhere), and the
        // log and its index leave the path before a connection to the file now there could
        // take them for its own: SQLite does not clean up after a file that has moved.
        Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // Closing must not delete by name a log that is not this connection's.
        if (_logLost) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        for (const auto& [suffix, identity] :
             {std::pair{"-wal", _logIdentity}, std::pair{"-shm", _indexIdentity}}) {
            if (identity && IdentityOf(_path + suffix) == identity) fs::remove(_path + suffix, ec);
        }
        _identity = _logIdentity = _indexIdentity = std::nullopt;
    }
    if (!_db) {
        // A log put in place of this store's would be read as the file's own: it is kept aside.
        std::error_code ec;
        const std::string log = _path + "-wal";
        if (_logLost && fs::exists(log, ec)) {
            std::string aside;
            for (int n = 1; aside.empty() || fs::exists(aside, ec); ++n)
                aside = log + ".replaced-" + std::to_string(n);
            fs::rename(log, aside, ec);
            if (ec) {
                error = "the file in place of its log cannot be moved aside (" + ec.message() + ")";
                return false;
            }
            _keptAside = aside;
        }
        std::unique_ptr<PrefStore> fresh;
        try {
            fresh = std::make_unique<PrefStore>(_path, _missingFolder);
        } catch (const PrefsError& e) {
            if (!e.FileUnusable()) {
                error = e.what();
                return false;
            }
            // Whatever is at the path now is kept, under a name that says what happened.
            std::string aside;
            for (int n = 1; aside.empty() || fs::exists(aside, ec); ++n)
                aside = _path + ".replaced-" + std::to_string(n);
            fs::rename(_path, aside, ec);
            if (ec) {
                error = "the file in its place cannot be moved aside (" + ec.message() + ")";
                return false;
            }
            _keptAside = aside;
            try {
                fresh = std::make_unique<PrefStore>(_path, _missingFolder);
            } catch (const PrefsError& again) {
                error = again.what();
                return false;
            }
        }
        // Take over the new file's connection.
        std::swap(_db, fresh->_db);
        std::swap(_statements, fresh->_statements);
        _identity = fresh->_identity;
        _logIdentity = fresh->_logIdentity;
        _indexIdentity = fresh->_indexIdentity;
        _created = fresh->_created;
        sqlite3_busy_timeout(_db, _writeWaitMs);
    }
    // A new file takes every value the lost one held, and so does the file whose log went (it may
    // lack the log's last commits, and hold keys deleted since); another store of ours takes this
    // run's changes on top of its own, adding as a second copy of the game would.
    PrefChange back;
    if (_logLost)
        for (const std::string& key : StoredKeys())
            if (!_homeless->count(key)) back.Delete(key);
    if (_created || _logLost)
        for (const auto& [key, value] : *_homeless) back.Set(key, value);
    else
        for (const auto& [key, changes] : _committed)
            for (const PrefChange& change : changes) back.Then(change);
    if (!back.Empty() && !CommitNow(back, error)) return false;
    _homeless.reset();
    if (_logLost) {
        _logLost = false;
        Notify(_keptAside.empty()
                   ? "its log " + _path + "-wal was deleted while the game ran; every value was written back"
                   : "its log " + _path +
                         "-wal was replaced while the game ran by a file the game did not write; that file "
                         "was kept as " +
                         _keptAside + " and every value was written back");
    } else if (!_keptAside.empty())
        Notify(
            "its file was replaced while the game ran by a file that is not a store of the game; that "
            "file was kept as " +
            _keptAside + " and every value was saved to a new store");
    else if (_created)
        Notify(std::string("its file was ") + (_fileWasDeleted ? "deleted or moved away" : "emptied") +
               " while the game ran; every value was saved to a new store");
    else
        Notify(
            "its file was replaced while the game ran by another store; this run's changes were added to it");
    return true;
}

std::vector<std::string> PrefStore::StoredKeys() const {
    std::vector<std::string> keys;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key FROM prefs", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return keys;
}

void PrefStore::CheckIntegrity() {
    // The full check, not the quick one: it also finds an index that disagrees with its table,
    // which reads as other values and takes a second row under one key. A store is a few pages.
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &s, nullptr);
    std::vector<std::string> problems;
    std::string valueProblem;  // a CHECK on a value: the values' check names the key
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(s)) != SQLITE_ROW) break;
        std::string line = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (line == "ok") continue;
        if (line.rfind("CHECK constraint failed in prefs", 0) == 0)
            valueProblem = line;
        else
            problems.push_back(line);
    }
    std::string error = LastError();
    int code = sqlite3_extended_errcode(_db) & 0xff;
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        if (code == SQLITE_BUSY)
            Refuse("is in use by another process (" + error +
                   "); close the other copy of the game, or choose another file with --prefs");
        if (code == SQLITE_NOTADB)
            RefuseFile("is not a preference store (" + error +
                       "); move it aside and the game starts a new store");
        if (code == SQLITE_FULL || DiskFull(_db)) RefuseFullDisk("cannot be opened", error);
        if (code != SQLITE_CORRUPT) Refuse("cannot be read (" + error + "); the file was left as it was");
        problems.push_back(error);
    }
    if (!problems.empty())
        RefuseFile("is damaged (" + FirstProblem(problems.front()) +
                   "); the file was left as it was: move it aside and the game starts a new store");
    if (!valueProblem.empty()) {
        CheckValues();
        RefuseFile("is damaged (" + FirstProblem(valueProblem) +
                   "); the file was left as it was: move it aside and the game starts a new store");
    }
}

void PrefStore::RefuseFullDisk(std::string_view what, const std::string& error) const {
    _fullDisk = true;
    Refuse(std::string(what) + ": the disk is full (" + error +
           "); the file was left as it was: free some space and start the game again");
}

void PrefStore::RefuseWrite(const std::string& error, int code) const {
    code &= 0xff;
    if (DiskFull(_db)) code = SQLITE_FULL;
    if (code == SQLITE_BUSY)
        Refuse("is in use by another process (" + error +
               "); close the other copy of the game, or choose another file with --prefs");
    if (code == SQLITE_READONLY) Refuse("cannot open for writing (" + error + ")");
    if (code == SQLITE_FULL) RefuseFullDisk("cannot be written", error);
    Refuse("cannot be written (" + error + ")");
}

void PrefStore::CheckOwnership(bool& isNew, bool& isLegacy) {
    auto number = [this](const char* sql) {
        sqlite3_stmt* s = Prepare(sql);
        int value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
        sqlite3_finalize(s);
        return value;
    };
    isNew = isLegacy = false;
    const int applicationId = number("PRAGMA application_id");
    const int version = number("PRAGMA user_version");
    std::vector<std::string> objects;
    sqlite3_stmt* s = Prepare("SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    while (sqlite3_step(s) == SQLITE_ROW)
        objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    std::vector<std::string> columns;
    s = Prepare("SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    while (sqlite3_step(s) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    const bool ourTable =
        objects == std::vector<std::string>{"prefs"} && columns == std::vector<std::string>{"key", "value"};

    if (applicationId == kApplicationId) {
        if (version > kSchemaVersion)
            RefuseFile("was made by a newer version of the game (schema " + std::to_string(version) +
                       ", this one knows " + std::to_string(kSchemaVersion) +
                       "); the file was left as it was");
        if (!ourTable)
            RefuseFile(
                "is damaged (its table of values is missing); move it aside and the game starts a new store");
        return;
    }
    // Before stores named themselves, they held this one table and nothing else.
    if (applicationId == 0 && version == 0) {
        if (objects.empty()) {
            isNew = true;
            return;
        }
        if (ourTable) {
            isLegacy = true;
            return;
        }
    }
    std::string list;
    for (const std::string& name : objects) list += (list.empty() ? "" : ", ") + name;
    RefuseFile("belongs to another program (application id " + std::to_string(applicationId) +
               ", user version " + std::to_string(version) + (list.empty() ? "" : ", tables " + list) +
               "); the file was left as it was: choose another file with --prefs");
}

void PrefStore::CheckValues() {
    sqlite3_stmt* s = Prepare(
        "SELECT key, value FROM prefs WHERE typeof(value) != 'integer' "
        "OR value NOT BETWEEN -2147483648 AND 2147483647 ORDER BY key LIMIT 1");
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        std::string key = "\"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "\"";
        std::string value = Shown(s, 1);
        sqlite3_finalize(s);
        RefuseFile(
            "key " + key + " holds " + value +
            ", not an integer from -2147483648 to 2147483647; the file was left as it was: fix or delete "
            "that key");
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) Refuse("cannot be read (" + LastError() + ")");
}

bool PrefStore::Patiently(const std::function<bool()>& step) const {
    // SQLite answers "busy" at once, without waiting, in a few moments of another copy's opening
    // (a store turning to a write-ahead log): those are worth the same wait as a lock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatientWaitMs);
    while (!step()) {
        if ((sqlite3_extended_errcode(_db) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= end)
            return false;
        ::usleep(10 * 1000);
    }
    return true;
}

void PrefStore::Claim(bool isNew, bool isLegacy) {
    // Taking the write lock now finds another process that holds it, and a file that only looks
    // writable, before any scene runs.
    std::string error;
    if (!Patiently([this, &error] { return Exec("BEGIN IMMEDIATE", &error); }))
        RefuseWrite(error, sqlite3_extended_errcode(_db));
    // Another copy of the game may have made or migrated the store since it was read: look again
    // under the lock, so that only one of them makes the table.
    bool wasNew = isNew;
    CheckOwnership(isNew, isLegacy);
    if (wasNew && !isNew) CheckValues();
    const std::string schema =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL "
        "CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647));";
    std::string steps;
    if (isNew) steps = schema;
    if (isLegacy)
        steps =
            "ALTER TABLE prefs RENAME TO prefs_before;" + schema +
            "INSERT INTO prefs (key, value) SELECT key, value FROM prefs_before; DROP TABLE prefs_before;";
    steps += "PRAGMA application_id = " + std::to_string(kApplicationId) +
             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    if (!Exec(steps.c_str(), &error) || !Exec("COMMIT", &error)) {
        // Keep the error code for the message: the rollback would replace it.
        const int code = sqlite3_extended_errcode(_db);
        if (!sqlite3_get_autocommit(_db)) Exec("ROLLBACK");
        RefuseWrite(error, code);
    }
    _created = isNew;
    std::string mode;
    Patiently([this, &mode] {
        sqlite3_stmt* s = Prepare("PRAGMA journal_mode=WAL");
        mode = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return !mode.empty();
    });
    if (mode != "wal" && mode != "memory") {
        error = LastError();
        if (mode.empty()) RefuseWrite(error, sqlite3_extended_errcode(_db));
        Refuse("cannot keep a write-ahead log (" + error + ")");
    }
    Exec("PRAGMA synchronous=NORMAL");
}

void PrefStore::Failed(const std::string& reason) const {
    if (_failing) return;
    _failing = true;
    if (_onFailure)
        _onFailure("preference store " + _path + ": cannot save now (" + reason +
                   "); the values are kept and saved at the next try");
}

std::optional<int> PrefStore::ReadStored(std::string_view key) const {
    // Between losing its file and finding a new one, the store reads what the lost file held.
    if (_homeless) {
        auto it = _homeless->find(key);
        return it == _homeless->end() ? std::nullopt : std::optional<int>(it->second);
    }
    sqlite3_stmt* get = Prepared(kGet);
    if (!get) {
        Failed(LastError());
        auto it = _known.find(key);
        return it == _known.end() ? std::nullopt : it->second;
    }
    Bound b(get, key);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW && sqlite3_column_type(get, 0) == SQLITE_INTEGER) {
        int value = Saturate(sqlite3_column_int64(get, 0));
        _known[std::string(key)] = value;
        return value;
    }
    if (rc == SQLITE_DONE) {
        _known[std::string(key)].reset();
        return std::nullopt;
    }
    // The file cannot be read just now: go on with what it held last.
    Failed(rc == SQLITE_ROW ? "\"" + std::string(key) + "\" is not an integer" : LastError());
    auto it = _known.find(key);
    return it == _known.end() ? std::nullopt : it->second;
}

std::optional<int> PrefStore::WithPending(std::string_view key, std::optional<int> stored) const {
    for (const PrefChange& change : _pending) stored = change.Apply(key, stored);
    return stored;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    return WithPending(key, ReadStored(key)).value_or(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    return WithPending(key, ReadStored(key)).has_value();
}

void PrefStore::SetInt(std::string_view key, int value) {
    Commit(PrefChange().Set(key, value));
}

int PrefStore::Add(std::string_view key, int amount, int defaultValue) {
    Commit(PrefChange().Add(key, amount, defaultValue));
    return GetInt(key, defaultValue);
}

void PrefStore::DeleteKey(std::string_view key) {
    Commit(PrefChange().Delete(key));
}

void PrefStore::Commit(const PrefChange& change) {
    if (change.Empty()) return;
    _pending.push_back(change);
    // While the file keeps failing, a retry does not wait: the frame must go on.
    if (_db) sqlite3_busy_timeout(_db, _failing ? 0 : _writeWaitMs);
    std::string error;
    while (!_pending.empty()) {
        if (!TryCommit(_pending.front(), error)) {
            Failed(error);
            return;
        }
        _pending.pop_front();
    }
    _failing = false;
}

bool PrefStore::Flush() {
    std::string error;
    // What was saved must not go with a file moved away since the last save: the end of the run
    // looks too.
    if (_pending.empty() && FileWasMoved()) _pending.emplace_back();
    if (_db) sqlite3_busy_timeout(_db, kPatientWaitMs);
    while (!_pending.empty()) {
        if (!TryCommit(_pending.front(), error)) {
            Failed(error);
            if (_db) sqlite3_busy_timeout(_db, _writeWaitMs);
            return false;
        }
        _pending.pop_front();
    }
    _failing = false;
    if (_db) sqlite3_busy_timeout(_db, _writeWaitMs);
    return true;
}

bool PrefStore::RunStep(const PrefChange::Step& step) {
    auto run = [&](Statement which, auto bind) {
        sqlite3_stmt* s = Prepared(which);
        if (!s) return false;
        Bound b(s, step.key);
        bind(s);
        return b.Run();
    };
    auto none = [](sqlite3_stmt*) {};
    switch (step.kind) {
        case PrefChange::Kind::Set:
            return run(kSet, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, step.value); });
        case PrefChange::Kind::Add:
            return run(kAdd, [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 2, step.value);
                sqlite3_bind_int64(s, 3, Saturate(static_cast<int64_t>(step.defaultValue) + step.value));
            });
        case PrefChange::Kind::AtLeast:
            return run(kInsertIfLess,
                       [&](sqlite3_stmt* s) {
                           sqlite3_bind_int64(s, 2, step.value);
                           sqlite3_bind_int64(s, 3, step.defaultValue);
                       }) &&
                   run(kRaise, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, step.value); });
        case PrefChange::Kind::Delete:
            return run(kDelete, none);
    }
    return false;
}

bool PrefStore::TryCommit(const PrefChange& change, std::string& error) {
    if ((_homeless || FileWasMoved()) && !Rescue(error)) return false;
    if (!CommitNow(change, error)) return false;
    Remember(change);
    return true;
}

bool PrefStore::CommitNow(const PrefChange& change, std::string& error) {
    if (!Exec("BEGIN IMMEDIATE", &error)) return false;
    for (const PrefChange::Step& step : change.Steps()) {
        if (!RunStep(step)) {
            error = LastError();
            if (!sqlite3_get_autocommit(_db)) Exec("ROLLBACK");
            return false;
        }
    }
    if (!Exec("COMMIT", &error)) {
        if (!sqlite3_get_autocommit(_db)) Exec("ROLLBACK");
        return false;
    }
    ++_commits;
    for (const PrefChange::Step& step : change.Steps()) {
        auto it = _known.find(step.key);
        _known[step.key] = change.Apply(step.key, it == _known.end() ? std::nullopt : it->second);
    }
    return true;
}

std::map<std::string, int> PrefStore::All() const {
    std::map<std::string, std::optional<int>> stored;
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_DONE;
    if (_homeless)
        for (const auto& [key, value] : *_homeless) stored[key] = value;
    else
        rc = sqlite3_prepare_v2(_db, "SELECT key, value FROM prefs ORDER BY key", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            stored[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                Saturate(sqlite3_column_int64(s, 1));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        Failed(LastError());
        stored.clear();
        for (const auto& [key, value] : _known) stored[key] = value;
    }
    for (const PrefChange& change : _pending)
        for (const PrefChange::Step& step : change.Steps()) stored.try_emplace(step.key);
    std::map<std::string, int> all;
    for (const auto& [key, value] : stored)
        if (std::optional<int> v = WithPending(key, value)) all[key] = *v;
    return all;
}

PrefStore& Prefs() {
    return Engine::Get().Prefs();
}

}  // namespace salvo

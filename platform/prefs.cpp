#include "platform/prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "platform/loop.h"

namespace salvo {

std::string PrefStore::DefaultPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / "salvo" / "prefs.sqlite").string();
}

PrefStore::PrefStore(const std::string& path) : _path(path) {
    if (path != kInMemory) {
        // SQLite says only "unable to open database file" here; name what is in the way.
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
            std::filesystem::create_directories(parent, ec);
            if (ec)
                throw PrefsError("preference store " + path + ": cannot open: its folder " + parent.string() +
                                 " cannot be made (" + ec.message() + ")");
        }
        if (std::filesystem::is_directory(path, ec))
            throw PrefsError("preference store " + path + ": cannot open: it is a folder");
    }
    try {
        Open();
    } catch (...) {
        for (sqlite3_stmt* s : {_get, _set, _has, _delete}) sqlite3_finalize(s);
        sqlite3_close(_db);
        throw;
    }
}

void PrefStore::Open() {
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        Fail("cannot open");
    sqlite3_busy_timeout(_db, 2000);
    // Reading the schema is what finds a file that is not a database.
    char* error = nullptr;
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
    if (sqlite3_exec(_db, setup, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string reason = error ? error : "unknown error";
        sqlite3_free(error);
        Fail(reason);
    }
    _get = Prepare("SELECT value FROM prefs WHERE key = ?1");
    _set =
        Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    _has = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
    _delete = Prepare("DELETE FROM prefs WHERE key = ?1");
}

PrefStore::~PrefStore() {
    for (sqlite3_stmt* s : {_get, _set, _has, _delete}) sqlite3_finalize(s);
    sqlite3_close(_db);
}

void PrefStore::Fail(std::string_view what) const {
    std::string reason(what);
    if (_db && reason.find(sqlite3_errmsg(_db)) == std::string::npos)
        reason += std::string(": ") + sqlite3_errmsg(_db);
    throw PrefsError("preference store " + _path + ": " + reason);
}

sqlite3_stmt* PrefStore::Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        Fail("cannot prepare a statement");
    return statement;
}

namespace {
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
};
}  // namespace

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    Bound b(_get, key);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) return static_cast<int>(sqlite3_column_int64(_get, 0));
    if (rc != SQLITE_DONE) Fail("cannot read \"" + std::string(key) + "\"");
    return defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) {
    Bound b(_set, key);
    sqlite3_bind_int64(_set, 2, value);
    if (sqlite3_step(_set) != SQLITE_DONE) Fail("cannot write \"" + std::string(key) + "\"");
}

bool PrefStore::HasKey(std::string_view key) const {
    Bound b(_has, key);
    int rc = sqlite3_step(_has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("cannot read \"" + std::string(key) + "\"");
    return rc == SQLITE_ROW;
}

void PrefStore::DeleteKey(std::string_view key) {
    Bound b(_delete, key);
    if (sqlite3_step(_delete) != SQLITE_DONE) Fail("cannot delete \"" + std::string(key) + "\"");
}

std::map<std::string, int> PrefStore::All() const {
    std::map<std::string, int> all;
    sqlite3_stmt* s = Prepare("SELECT key, value FROM prefs ORDER BY key");
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        all[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
            static_cast<int>(sqlite3_column_int64(s, 1));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) Fail("cannot list the values");
    return all;
}

PrefStore& Prefs() {
    return Engine::Get().Prefs();
}

}  // namespace salvo

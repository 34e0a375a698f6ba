// The game and its preference store: files it must refuse at start (exit 2, one line, the file
// as it was), files it takes, a lock taken mid-game that ends nothing, and two copies of the game
// adding coins to one store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "core/texts.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty file; Checksum
// therefore asks first whether the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a of the file's bytes, or "absent".
std::string Checksum(const fs::path& path) {
    // With an error code, exists() returns false instead of throwing when the path cannot be
    // examined.
    std::error_code ec;
    if (!fs::exists(path, ec)) return "absent";
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned char, because a negative char would be widened and flip the
    // upper bits of h. The product wraps at 64 bits, which is well defined for unsigned numbers.
    for (unsigned char c : ReadFile(path)) h = (h ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminator need 17 characters.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Opening creates the file if it is absent, and one call may hold several statements separated by
// semicolons. The connection is closed before returning, so it holds no lock when the game starts.
void Sql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store of ours holding TotalMoney = 120.
void MakeStore(const fs::path& path) {
    // The temporary object is destroyed at the end of this statement, before a caller changes
    // permissions or takes a checksum.
    PrefStore(path.string()).SetInt("TotalMoney", 120);
}

// The table a store had before stores named themselves, with one value as given.
void MakeOldStore(const fs::path& path, const std::string& value) {
    // The value goes into the SQL as written, so text needs its own quotes: "'lots'" against "77".
    // SQLite keeps text that is no number as text even in an INTEGER column, which is how the bad
    // value gets in. user_version is left at 0.
    Sql(path,
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
        "INSERT INTO prefs VALUES ('TotalMoney', " +
            value + ");");
}

class GameRun {
  public:
    // Stays -1 when the command did not exit normally, so it cannot be mistaken for a real exit
    // code.
    int exitCode = -1;
    std::string err;
};

// Runs the game headless for a moment on `store`; as another user than root when `unprivileged`
// (root writes to read-only files).
GameRun RunGame(const fs::path& store, bool unprivileged, const fs::path& errFile,
                const std::vector<std::string>& more = {}) {
    std::string command;
    // A user who is not root is already unprivileged, so only root needs the prefix.
    if (unprivileged && ::geteuid() == 0) command = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    command += std::string(SALVO_BINARY) +
               " --headless --scene 2 --seconds 0.2 --report /dev/null --prefs '" + store.string() + "'";
    // The extra arguments are not quoted, and the shell splits them at spaces.
    for (const std::string& arg : more) command += " " + arg;
    // The shell opens this file before setpriv changes the user, so the unprivileged game needs no
    // right to create it.
    command += " 2>'" + errFile.string() + "'";
    GameRun run;
    int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code; WEXITSTATUS has a meaning only after
    // WIFEXITED.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errFile);
    return run;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id give each test a folder of its own.
        _dir = fs::temp_directory_path() /
               ("salvo-store-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // A run that was cut short may have left a folder of the same name.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // Another user must reach the cases' folders.
        fs::permissions(_dir, fs::perms::all);
    }
    void TearDown() override {
        // Folders that a case made read-only cannot be emptied by an ordinary user, so their
        // permissions are given back before the removal.
        for (const auto& entry : fs::recursive_directory_iterator(_dir))
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
        fs::remove_all(_dir);
    }
    fs::path _dir;
};

TEST_F(StoreTest, StoresThatCannotBeUsedAreRefusedAtStartUntouched) {
    // True for an ordinary user, or for root when setpriv is installed. Otherwise the permission
    // cases are skipped, because root could write to the files anyway.
    const bool canDropRoot = ::geteuid() != 0 || std::system("command -v setpriv >/dev/null") == 0;
    struct Case {
        const char* name;
        std::function<void(const fs::path& store)> make;
        bool unprivileged;
        int exitCode;
        const char* line;  // a part of the one line on stderr; "" for none
        bool unchanged;
    };
    // The order matters: a case's index names its folder, and the check after the loop reads
    // folder 10, the old store. A new case belongs at the end, or that number must change. The
    // out-of-range value is 4294967296 + 1234, so cutting it to 32 bits would give a believable
    // 1234 instead of an error.
    const Case cases[] = {
        {"read-only file",
         [](const fs::path& p) {
             MakeStore(p);
             // The folder stays writable, so only the file's own mode can be the reason for the
             // refusal.
             fs::permissions(p.parent_path(), fs::perms::all);
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true, 2, "cannot open for writing: the file is read-only", true},
        {"read-only folder",
         [](const fs::path& p) {
             MakeStore(p);
             // The reverse of the case above: the file may be written, but SQLite also needs to
             // create its journal beside it, and the folder forbids that.
             fs::permissions(p, fs::perms::all);
             fs::permissions(p.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
         },
         true, 2, "is read-only", true},
        {"malformed page",
         [](const fs::path& p) {
             PrefStore store(p.string());
             // Enough keys to spread the table over many pages, so that the offsets below fall
             // inside the file.
             for (int i = 0; i < 2000; ++i) store.SetInt("key" + std::to_string(i), i);
             // Opened for reading and writing together, which overwrites in place; writing alone
             // would empty the file first.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             for (int page : {2, 4}) {
                 // With pages of 4096 bytes this hits offsets 8392 and 16584, in the third and
                 // fifth pages. The first page with the file header is left alone, so the file
                 // still looks like a database and the damage lies deeper in.
                 f.seekp(page * 4096 + 200);
                 f.write("\x7f\x13garbage\x01\xff\xee\xdd\xcc\xbb\xaa\x99garbage", 24);
             }
         },
         false, 2, "is damaged (", true},
        {"not a database", [](const fs::path& p) { std::ofstream(p) << std::string(5000, 'x'); }, false, 2,
         "is not a preference store", true},
        {"non-integer value", [](const fs::path& p) { MakeOldStore(p, "'lots'"); }, false, 2,
         "key \"TotalMoney\" holds 'lots', not an integer", true},
        {"out-of-range value", [](const fs::path& p) { MakeOldStore(p, "4294968530"); }, false, 2,
         "key \"TotalMoney\" holds 4294968530, not an integer", true},
        {"foreign schema",
         [](const fs::path& p) { Sql(p, "CREATE TABLE notes (id INTEGER); PRAGMA user_version = 3;"); },
         false, 2, "belongs to another program", true},
        {"newer schema",
         [](const fs::path& p) {
             MakeStore(p);
             // Only the version number changes; the table and its value remain good, so the number
             // alone must cause the refusal.
             Sql(p, "PRAGMA user_version = 99;");
         },
         false, 2, "newer version of the game", true},
        {"missing folder", [](const fs::path&) {}, false, 2, "does not exist", true},
        {"zero-length file (a new store)", [](const fs::path& p) { std::ofstream{p}; }, false, 0, "", false},
        {"store from before stores named themselves", [](const fs::path& p) { MakeOldStore(p, "77"); }, false,
         0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && !canDropRoot) {
            std::printf("skipped \"%s\": running as root without setpriv\n", c.name);
            continue;
        }
        // c is a reference into the array, so the difference of the addresses is the case's index.
        fs::path folder = _dir / std::to_string(&c - cases);
        fs::create_directories(folder);
        // For the missing folder the store's parent is never created, and the make function of
        // that case does nothing.
        fs::path store = std::string(c.name) == "missing folder" ? folder / "absent" / "prefs.sqlite"
                                                                 : folder / "prefs.sqlite";
        c.make(store);
        // Taken after the store is made and before the game runs. A missing store gives "absent",
        // so "unchanged" then means that none was created.
        const std::string before = Checksum(store);
        // The error file lies outside the case's folder, which may be read-only by now.
        GameRun run = RunGame(store, c.unprivileged, _dir / (std::to_string(&c - cases) + ".err"));
        const std::string after = Checksum(store);
        std::printf("%-44s exit %d  %s -> %s  %s", c.name, run.exitCode, before.c_str(), after.c_str(),
                    run.err.empty() ? "\n" : run.err.c_str());

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // An empty text marks a store the game must take, and then stderr has to stay empty.
        if (*c.line) {
            // Exactly one line break: the refusal is a single line, and nothing else is printed
            // with it.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
            EXPECT_NE(run.err.find("salvo: preference store " + store.string() + ": "), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        if (c.unchanged) {
            EXPECT_EQ(after, before) << "the refused file was changed";
        }
        // The game must not create the missing folder on its way to the refusal.
        if (std::string(c.name) == "missing folder") {
            EXPECT_FALSE(fs::exists(store.parent_path()));
        }
    }
    // Once taken, a store from before keeps its values.
    EXPECT_EQ(PrefStore((_dir / "10" / "prefs.sqlite").string()).GetInt("TotalMoney"), 77);
}

TEST_F(StoreTest, ALockHeldAtStartIsRefusedUntouched) {
    const fs::path store = _dir / "prefs.sqlite";
    MakeStore(store);
    // Read before the lock is taken, and again only after it is released. On Unix, closing any
    // handle of a file drops the locks this process holds on it, so reading the store in between
    // would end the lock.
    const std::string before = Checksum(store);
    sqlite3* other = nullptr;
    sqlite3_open(store.c_str(), &other);
    // BEGIN IMMEDIATE takes the write lock at once without changing any data, so the file's bytes
    // stay the same while it is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    GameRun run = RunGame(store, false, _dir / "err");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::printf("lock held at start: exit %d  %s -> %s  %s", run.exitCode, before.c_str(),
                Checksum(store).c_str(), run.err.c_str());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("is in use by another process"), std::string::npos) << run.err;
    EXPECT_EQ(Checksum(store), before);
}

TEST_F(StoreTest, ALockTakenMidGameEndsNothingAndTheCoinsLandAfterwards) {
    const fs::path store = _dir / "prefs.sqlite";
    MakeStore(store);
    Options options;
    options.scene = "2";
    options.prefsPath = store.string();
    options.autoplay = "decline";
    Session session(options);
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());

    sqlite3* other = nullptr;
    sqlite3_open(store.c_str(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto label = [&](const char* path) {
        Entity* e = engine.Find(path);
        Label* l = e ? e->GetComponent<Label>() : nullptr;
        return l && e->ActiveInHierarchy() ? l->Text() : std::string("<none>");
    };
    bool toastSeen = false;
    for (int frame = 0; frame < 60 * 8 && engine.Prefs().Unsaved() < 2; ++frame) {
        engine.Frame();
        toastSeen = toastSeen || label("Notification/Body/Text") == texts::kSaveFailed;
    }
    const int earned = engine.Prefs().GetInt("TotalMoney");
    ASSERT_GE(engine.Prefs().Unsaved(), 2u) << "the bot collected no money while the store was locked";
    EXPECT_GT(earned, 120);
    EXPECT_EQ(label("Canvas/HUD/Money/MoneyCountText"), std::to_string(earned));
    EXPECT_TRUE(toastSeen) << "the player was not told";
    int lines = 0;
    for (const std::string& line : engine.GetLog().Lines())
        lines += line.find("cannot save now") != std::string::npos;
    EXPECT_EQ(lines, 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(session.Finish(0), 0);
    EXPECT_EQ(PrefStore(store.string()).GetInt("TotalMoney"), earned);
}

TEST_F(StoreTest, TwoGamesAddingCoinsToOneStoreKeepEveryCoin) {
    // One bot run's coins, alone.
    const std::vector<std::string> bot = {"--autoplay", "--seconds", "30"};
    const fs::path alone = _dir / "alone.sqlite";
    ASSERT_EQ(RunGame(alone, false, _dir / "alone.err", bot).exitCode, 0);
    // The store was new, so the total is exactly what one run earns.
    const int one = PrefStore(alone.string()).GetInt("TotalMoney");
    // With nothing earned, the sum at the end would hold even if coins were lost.
    ASSERT_GT(one, 0);

    const fs::path shared = _dir / "shared.sqlite";
    MakeStore(shared);
    // Two processes side by side with three runs each make six runs. If one run earns 50, the
    // store must end at 120 + 6 * 50 = 420; a run that wrote back an old total would leave less.
    constexpr int kGames = 2, kRunsEach = 3;
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // The number of failed runs becomes the child's exit code, so 0 means that all three
            // succeeded.
            int failed = 0;
            for (int r = 0; r < kRunsEach; ++r)
                failed +=
                    RunGame(shared, false, _dir / ("game" + std::to_string(g) + ".err"), bot).exitCode != 0;
            ::_exit(failed);
        }
        games.push_back(pid);
    }
    // Both children must have ended before the total is read.
    for (pid_t pid : games) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The sum relies on each run earning the same amount, whatever the store held when it started.
    EXPECT_EQ(PrefStore(shared.string()).GetInt("TotalMoney"), 120 + kGames * kRunsEach * one);
}

}  // namespace
}  // namespace salvo

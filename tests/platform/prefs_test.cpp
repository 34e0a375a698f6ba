// The preference store: values kept in a file across openings, and clear errors for files that
// are not stores or places that cannot hold one.
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace salvo {
namespace {

namespace fs = std::filesystem;

// Gives a test a folder of its own under the system's temporary directory, made before it and
// removed after it. The helpers work on raw bytes, so a test can compare a file before and after
// the store has touched it.
class PrefsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name keeps the tests of one run apart, and the process id keeps apart runs
        // going on at once. A folder left by an earlier process with the same id is cleared first,
        // so a test starts from nothing.
        _dir = fs::temp_directory_path() /
               ("salvo-prefs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string PathOf(const std::string& name) const { return (_dir / name).string(); }

    static std::vector<char> ReadBytes(const std::string& path) {
        // A file that cannot be opened reads as an empty vector, the same as a zero-length one. A
        // comparison with non-empty bytes therefore also fails when the file is gone.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
        // Opening this way truncates, so the file ends up with exactly these bytes; an empty
        // vector makes a zero-length file.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The message of the PrefsError that opening `path` throws, or "" when it opens.
    static std::string OpenError(const std::string& path) {
        // A store that does open is closed again at the end of the try block, so this leaves no
        // connection behind. Exceptions other than PrefsError pass through and fail the test.
        try {
            PrefStore store(path);
        } catch (const PrefsError& e) {
            return e.what();
        }
        return "";
    }

    fs::path _dir;
};

TEST_F(PrefsFileTest, ValuesSurviveClosingAndReopening) {
    const std::string path = PathOf("nested/folder/prefs.sqlite");  // missing folders are made
    {
        // The block closes this store before the next one opens, so the values checked below must
        // come from the file and not from memory.
        PrefStore store(path);
        store.SetInt("money", 120);
        store.SetInt("level", 3);
        store.SetInt("level", 4);
        store.SetInt("lowest", INT_MIN);
        store.SetInt("highest", INT_MAX);
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    PrefStore store(path);
    EXPECT_EQ(store.All(), (std::map<std::string, int>{
                               {"highest", INT_MAX}, {"level", 4}, {"lowest", INT_MIN}, {"money", 120}}));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.Path(), path);
}

TEST(Prefs, MissingKeysReadTheirDefault) {
    PrefStore store;
    store.SetInt("zero", 0);
    struct Case {
        const char* key;
        int defaultValue;
        int expected;
        bool has;
    };
    // A stored 0 must win over the default 42: whether a key is present is decided by the key and
    // not by its value. The empty string counts as an ordinary absent key.
    for (Case c : {Case{"absent", 0, 0, false}, Case{"absent", 42, 42, false}, Case{"absent", -7, -7, false},
                   Case{"zero", 42, 0, true}, Case{"", 5, 5, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, c.defaultValue), c.expected);
        EXPECT_EQ(store.HasKey(c.key), c.has);
    }
    EXPECT_EQ(store.GetInt("absent"), 0);
    store.DeleteKey("never written");  // not an error
    store.DeleteKey("zero");
    EXPECT_FALSE(store.HasKey("zero"));
    EXPECT_EQ(store.GetInt("zero", 9), 9);
}

TEST(Prefs, InMemoryStoresAreSeparate) {
    PrefStore a, b;
    a.SetInt("k", 1);
    EXPECT_FALSE(b.HasKey("k"));
}

TEST_F(PrefsFileTest, CorruptFileIsAnErrorAndIsLeftUntouched) {
    for (size_t size : {16u, 100u, 4096u, 20000u}) {
        SCOPED_TRACE(size);
        const std::string path = PathOf("corrupt-" + std::to_string(size) + ".sqlite");
        std::vector<char> garbage(size);
        // A fixed pattern, so a failure can be repeated: bytes 0, 1 and 2 are 7, 138 and 18. The
        // first is not the 'S' that an SQLite database starts with, so no size passes for a real
        // store.
        for (size_t i = 0; i < size; ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
        WriteBytes(path, garbage);

        const std::string error = OpenError(path);
        EXPECT_NE(error.find(path), std::string::npos) << "the error does not name the file: " << error;
        EXPECT_EQ(ReadBytes(path), garbage) << "the file was changed by the failed open";
        // The first attempt must not have turned the file into something a later one accepts,
        // which would hide the loss of what it held.
        EXPECT_NE(OpenError(path), "") << "a second open took the file as a store";
        EXPECT_EQ(ReadBytes(path), garbage);
    }
}

TEST_F(PrefsFileTest, UnusablePlaceIsAClearError) {
    const std::string regularFile = PathOf("plain");
    WriteBytes(regularFile, {'x'});
    const std::string directory = PathOf("dir");
    fs::create_directories(directory);
    // Three ways to be in the way: the parent is a regular file, a folder further up is a regular
    // file, and the path itself is a directory.
    for (const std::string& path :
         {regularFile + "/prefs.sqlite", regularFile + "/deeper/prefs.sqlite", directory}) {
        SCOPED_TRACE(path);
        const std::string error = OpenError(path);
        ASSERT_NE(error, "") << "opened a store where none can be";
        size_t at = error.find(path + ": ");
        ASSERT_NE(at, std::string::npos) << "the error does not name the file: " << error;
        // Only the text after the path is searched, so words that happen to be in the path cannot
        // satisfy the checks below.
        const std::string reason = error.substr(at + path.size());
        EXPECT_NE(reason.find("cannot open"), std::string::npos) << error;
        EXPECT_NE(reason.find("folder"), std::string::npos)
            << "the error does not say what is in the way: " << error;
    }
    EXPECT_EQ(ReadBytes(regularFile), std::vector<char>{'x'});
}

TEST_F(PrefsFileTest, EmptyFileBecomesANewStore) {
    // A zero-length file holds no values to lose: it is where a store is made.
    const std::string path = PathOf("empty.sqlite");
    WriteBytes(path, {});
    {
        PrefStore store(path);
        store.SetInt("a", 1);
    }
    // The temporary opens the file anew after the block above has closed it, so the 1 is read from
    // disk.
    EXPECT_EQ(PrefStore(path).GetInt("a"), 1);
}

// A sum is clamped only when it leaves the range of int. INT_MAX - 1 plus 5 stops at INT_MAX,
// while INT_MAX plus INT_MIN is a plain -1. The default counts only for an absent key: 10 with -3
// gives 7 and ignores the default 99, but an absent key with default 2 and amount 1 gives 3.
TEST(Prefs, AddSaturatesAtTheIntegerLimits) {
    PrefStore store;
    struct Case {
        std::optional<int> stored;
        int amount, defaultValue, expected;
    };
    for (Case c : {Case{std::nullopt, 5, 0, 5}, Case{std::nullopt, 1, 2, 3}, Case{10, -3, 99, 7},
                   Case{INT_MAX - 1, 5, 0, INT_MAX}, Case{INT_MIN + 1, -5, 0, INT_MIN},
                   Case{std::nullopt, INT_MAX, INT_MAX, INT_MAX}, Case{INT_MAX, INT_MIN, 0, -1}}) {
        SCOPED_TRACE(c.expected);
        // The cases share one store, so a case that needs an absent key has to delete what the
        // case before it left.
        if (c.stored)
            store.SetInt("k", *c.stored);
        else
            store.DeleteKey("k");
        EXPECT_EQ(store.Add("k", c.amount, c.defaultValue), c.expected);
        EXPECT_EQ(store.GetInt("k"), c.expected);
    }
}

TEST(Prefs, AChangeAppliesItsStepsInOrder) {
    PrefStore store;
    store.SetInt("low", 1);
    store.SetInt("high", 9);
    store.SetInt("gone", 4);
    PrefChange change;
    // The second step on "level" sees the result of the first: the default 2 becomes 3, then 3
    // becomes 4, with the default used once. AtLeast raises "low" from 1 to 5, leaves "high" at 9,
    // and lifts the absent "fresh" from its default 0 to 3.
    change.Add("level", 1, 2).Add("level", 1, 2).AtLeast("low", 5).AtLeast("high", 5).AtLeast("fresh", 3, 0);
    // The default 7 already reaches the minimum 3, so AtLeast writes nothing and the key stays
    // absent instead of being stored as 7.
    change.AtLeast("stays absent", 3, 7).Delete("gone").Set("set", -4);
    store.Commit(change);
    EXPECT_EQ(store.All(),
              (std::map<std::string, int>{{"fresh", 3}, {"high", 9}, {"level", 4}, {"low", 5}, {"set", -4}}));
}

// Holds another connection's write lock on a store file while it lives.
class WriteLock {
  public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &_db);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first
        // statement that needs it, and the store's writes would go through.
        EXPECT_EQ(sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() { Release(); }
    // Ends the empty transaction and drops the lock. A second call, such as the destructor's after
    // an explicit one, does nothing: _db is null by then, and sqlite3_close accepts null.
    void Release() {
        if (_db) sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }

  private:
    sqlite3* _db = nullptr;
};

TEST_F(PrefsFileTest, AWriteThatCannotLandIsKeptAndLandsLater) {
    const std::string path = PathOf("prefs.sqlite");
    PrefStore store(path);
    store.SetWriteWait(10);
    std::vector<std::string> heard;
    store.SetFailureListener([&](const std::string& line) { heard.push_back(line); });
    store.SetInt("coins", 10);
    {
        WriteLock lock(path);
        // The file still holds 10 here. Add answers from the stored value with the waiting changes
        // on top, so the next one gives 20 and not 15 again.
        EXPECT_EQ(store.Add("coins", 5), 15) << "the game reads what it earned";
        store.Commit(PrefChange().Set("level", 3).Set("levelnumber", 3));
        EXPECT_EQ(store.Add("coins", 5), 20);
        store.DeleteKey("level");
        // Two adds, one commit and one delete. The commit counts once although it sets two keys,
        // because its steps land or wait together.
        EXPECT_EQ(store.Unsaved(), 4u);
        // "level" was set and then deleted while waiting, so the order of the queue matters.
        // "levelnumber" starts with the same letters and must not go with it.
        EXPECT_EQ(store.All(), (std::map<std::string, int>{{"coins", 20}, {"levelnumber", 3}}));
        // Four changes failed to land but the listener heard one line. ASSERT stops here on an
        // empty list, since heard[0] is read next.
        ASSERT_EQ(heard.size(), 1u) << "told once per run of failures";
        EXPECT_NE(heard[0].find(path), std::string::npos) << heard[0];
        EXPECT_NE(heard[0].find("locked"), std::string::npos) << heard[0];
    }
    store.SetInt("other", 1);  // the next write takes the queue with it
    EXPECT_EQ(store.Unsaved(), 0u);
    // A second connection reads the file while the first store is still open, which shows that the
    // queued changes are on disk and not only in the first store's memory.
    EXPECT_EQ(PrefStore(path).All(),
              (std::map<std::string, int>{{"coins", 20}, {"levelnumber", 3}, {"other", 1}}));

    {
        // The successful write above ended the first run of failures, so this failure has to be
        // reported afresh. The lock goes at the end of the block, and Flush can then write 20 + 1
        // = 21.
        WriteLock lock(path);
        store.Add("coins", 1);
        EXPECT_EQ(heard.size(), 2u) << "a new run of failures is told again";
    }
    EXPECT_TRUE(store.Flush()) << "and the exit saves what waits";
    EXPECT_EQ(PrefStore(path).GetInt("coins"), 21);
}

TEST_F(PrefsFileTest, TwoProcessesAddingToOneStoreLoseNothing) {
    const std::string path = PathOf("shared.sqlite");
    // The temporary is closed before the forks. An SQLite connection must not be carried into a
    // child process, so each child opens its own store.
    PrefStore(path).SetInt("coins", 0);
    constexpr int kAdds = 2000;
    std::vector<pid_t> children;
    for (int amount : {1, 3}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            PrefStore store(path);
            // An add that read the value and wrote it back in separate transactions would
            // overwrite the other process's adds now and then. With none lost the total is 2000 *
            // 1 + 2000 * 3 = 8000.
            for (int i = 0; i < kAdds; ++i) store.Add("coins", amount);
            ::_exit(store.Unsaved() == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A failed expectation inside a child would not reach this process, so the child reports
        // through its exit status. It leaves with _exit, which keeps it from running the fixture's
        // TearDown and deleting the folder under its sibling.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(PrefStore(path).GetInt("coins"), kAdds * (1 + 3));
}

}  // namespace
}  // namespace salvo

namespace salvo {
namespace {

// What a rescue must bring back: the store held coins 100 and level 3, and this run added 5
// coins and set level 4 before the file went; 2 more coins come after.
TEST_F(PrefsFileTest, AFileMovedWhileTheGameRunsGetsEveryValueBack) {
    struct Case {
        const char* name;
        // Moves the file away; `path` is the store's.
        std::function<void(const std::string& path, const std::string& dir)> move;
        bool commitAfter;  // a commit notices, or only the end of the run
        std::map<std::string, int> expected;
        const char* heard;      // a part of the one notice
        const char* keptAside;  // what PATH.replaced-1 holds, or nullptr for no such file
    };
    // Removes the parts named in `suffixes`, where "main" stands for the file with no suffix.
    // "main" alone takes only the store file, while "main-wal-shm" takes the log and the shared
    // memory file too. A part that does not exist is no error.
    auto remove = [](const std::string& p, const char* suffixes) {
        for (const char* s : {"", "-wal", "-shm"})
            if (std::string(suffixes).find(s[0] ? s : "main") != std::string::npos) fs::remove(p + s);
    };
    // After a deletion, coins come back as 100 + 5 + 2 = 107, or 105 when nothing is added
    // afterwards. A store that takes the place keeps its own values and gets only this run's
    // steps: 1000 + 5 + 2 = 1007, while level is 4 because it was set and not added.
    const Case cases[] = {
        {"deleted with its log",
         [&](const std::string& p, const std::string&) { remove(p, "main-wal-shm"); },
         true,
         {{"coins", 107}, {"level", 4}},
         "was deleted",
         nullptr},
        {"deleted, its log left",
         [&](const std::string& p, const std::string&) { remove(p, "main"); },
         true,
         {{"coins", 107}, {"level", 4}},
         "was deleted",
         nullptr},
        {"deleted, noticed at the end",
         [&](const std::string& p, const std::string&) { remove(p, "main"); },
         false,
         {{"coins", 105}, {"level", 4}},
         "was deleted",
         nullptr},
        {"replaced by another store",
         [](const std::string& p, const std::string& dir) {
             const std::string other = dir + "/other.sqlite";
             {
                 // The block closes the other store before the rename. Closing the last connection
                 // moves the log into the main file, so the one file renamed below carries both
                 // values.
                 PrefStore store(other);
                 store.Commit(PrefChange().Set("coins", 1000).Set("other", 7));
             }
             // The rename swaps what the name leads to. The running store still has the old file
             // open, so it has to notice that the path now means another one.
             fs::rename(other, p);
         },
         true,
         {{"coins", 1007}, {"level", 4}, {"other", 7}},
         "by another store",
         nullptr},
        {"replaced by a text file",
         [](const std::string& p, const std::string& dir) {
             // The temporary stream closes at the end of the statement, so the text is on disk
             // before the file is moved into place.
             std::ofstream(dir + "/notes.txt") << "not a store";
             fs::rename(dir + "/notes.txt", p);
         },
         true,
         {{"coins", 107}, {"level", 4}},
         "not a store of the game",
         "not a store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the array names its folder, so no case sees another's leftovers. The
        // subtraction works only while `c` is a reference into `cases`; a copy would have an
        // unrelated address.
        const std::string dir = (_dir / (std::string("case-") + std::to_string(&c - cases))).string();
        fs::create_directories(dir);
        const std::string path = dir + "/prefs.sqlite";
        PrefStore(path).Commit(PrefChange().Set("coins", 100).Set("level", 3));
        std::vector<std::string> heard;
        {
            // Leaving this block closes the store. For a case without a later commit, that close
            // is where the loss must be noticed and repaired.
            PrefStore store(path);
            store.SetFailureListener([&](const std::string& line) { heard.push_back(line); });
            store.Add("coins", 5);
            store.SetInt("level", 4);
            c.move(path, dir);
            if (c.commitAfter) {
                // The rescue happens inside this one call: its return value already includes what
                // was brought back or found in the new file.
                EXPECT_EQ(store.Add("coins", 2), c.expected.at("coins"));
                EXPECT_EQ(store.Unsaved(), 0u);
                EXPECT_EQ(store.All(), c.expected) << "the game reads what it saved";
            }
        }
        EXPECT_EQ(PrefStore(path).All(), c.expected);
        ASSERT_EQ(heard.size(), 1u) << "said once";
        EXPECT_NE(heard[0].find(path), std::string::npos) << heard[0];
        EXPECT_NE(heard[0].find(c.heard), std::string::npos) << heard[0];
        const std::string aside = path + ".replaced-1";
        // Only a file that is not a store is set aside under this name, and the notice must tell
        // where it went. Another store stays in place with its values merged, so nothing is set
        // aside for it.
        if (c.keptAside) {
            const std::vector<char> bytes = ReadBytes(aside);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.keptAside);
            EXPECT_NE(heard[0].find(aside), std::string::npos) << heard[0];
        } else {
            EXPECT_FALSE(fs::exists(aside));
        }
    }
}

// A run keeps a record of its changes for a store of ours that takes the file's place: it grows
// with the keys the game writes, not with how long it plays, and still adds exactly what the
// run did.
TEST_F(PrefsFileTest, ARunsRecordOfItsChangesGrowsWithItsKeysNotWithItsLength) {
    const std::string path = PathOf("prefs.sqlite"), other = PathOf("other.sqlite");
    PrefStore(path).Commit(PrefChange().Set("coins", 100).Set("level", 3));
    PrefStore store(path);
    for (int i = 0; i < 1000; ++i) {
        // Each round makes four steps on three keys. Level ends at 4 + 999 % 3 = 4, and coins gain
        // 5 + 1 = 6 a round, 6000 in all.
        store.Commit(PrefChange().Set("level", 4 + i % 3).Add("coins", 5));
        store.Add("coins", 1);
        store.SetInt("hint", 1);
    }
    // The 4000 steps must have been folded to at most one per key: repeated adds into a sum,
    // repeated sets into the last value.
    EXPECT_LE(store.RememberedSteps(), 3u);
    PrefStore(other).Commit(PrefChange().Set("coins", 1000).Set("other", 7));
    fs::rename(other, path);
    // The new file's 1000 is the base, not the old file's 100, so only what this run added goes on
    // top: 1000 + 6000 + 2 = 7002.
    EXPECT_EQ(store.Add("coins", 2), 1000 + 6000 + 2);
    EXPECT_EQ(store.All(),
              (std::map<std::string, int>{{"coins", 7002}, {"hint", 1}, {"level", 4}, {"other", 7}}));
}

// The log holds the commits since the last checkpoint. One deleted, or another file put in its
// place, while the game runs is noticed at the next save, and every value goes back into the file:
// a crash after that (here the end of a child process that never closes its store) loses nothing.
TEST_F(PrefsFileTest, ALogLostWhileTheGameRunsIsNoticedAndACrashLosesNothing) {
    struct Case {
        const char* name;
        // Takes the log away; `path` is the store's. Returns what is left in its place, if anything.
        std::function<std::string(const std::string& path, const std::string& dir)> lose;
        bool commitAfter;  // a commit notices, or only the end of the run
        std::map<std::string, int> expected;
        const char* heard;  // a part of the one notice
    };
    // Writes the bytes beside the target and renames them over it. Writing into the target itself
    // would change the log the store has open, instead of putting a different file under its name.
    // The bytes are returned so that the parent can look for them later.
    auto put = [](const std::string& file, const std::string& bytes) {
        std::ofstream(file + ".new", std::ios::binary) << bytes;
        fs::rename(file + ".new", file);
        return bytes;
    };
    const Case cases[] = {
        {"deleted",
         [](const std::string& p, const std::string&) {
             fs::remove(p + "-wal");
             return std::string();
         },
         true,
         {{"coins", 107}, {"level", 4}},
         "-wal was deleted"},
        {"deleted, noticed at the end",
         [](const std::string& p, const std::string&) {
             fs::remove(p + "-wal");
             return std::string();
         },
         false,
         {{"coins", 105}, {"level", 4}},
         "-wal was deleted"},
        {"replaced by a text file",
         [&](const std::string& p, const std::string&) { return put(p + "-wal", "not a log"); },
         true,
         {{"coins", 107}, {"level", 4}},
         "a file the game did not write"},
        {"replaced by another store's log",
         [&](const std::string& p, const std::string& dir) {
             // A log of another store, whose pages would be read as this store's.
             PrefStore other(dir + "/other.sqlite");
             other.Commit(PrefChange().Set("coins", 1000).Set("other", 7));
             // Read while `other` is still open: closing its last connection would move the log
             // into the main file and delete it. None of its values, such as "other" 7, may turn
             // up in this store.
             const std::vector<char> log = ReadBytes(dir + "/other.sqlite-wal");
             return put(p + "-wal", std::string(log.begin(), log.end()));
         },
         true,
         {{"coins", 107}, {"level", 4}},
         "a file the game did not write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = (_dir / (std::string("log-") + std::to_string(&c - cases))).string();
        fs::create_directories(dir);
        // The child's memory is lost when it ends, so what its listener heard and what stood in
        // for the log go to the parent through files.
        const std::string path = dir + "/prefs.sqlite", heardFile = dir + "/heard.txt";
        const std::string leftFile = dir + "/left.bin";
        PrefStore(path).Commit(PrefChange().Set("coins", 100).Set("level", 3));
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Never closed: the process ends as a crash would end it.
            auto* store = new PrefStore(path);
            // Each line is written by a stream that opens, appends and closes at once, because
            // _exit flushes no stream left open.
            store->SetFailureListener(
                [&](const std::string& line) { std::ofstream(heardFile, std::ios::app) << line << "\n"; });
            store->Add("coins", 5);
            store->SetInt("level", 4);
            // The log is lost here, after two writes that may exist only in it.
            std::ofstream(leftFile, std::ios::binary) << c.lose(path, dir);
            // The store is never destroyed in this process, so Flush stands for the end of the run
            // in the cases where no commit follows.
            if (c.commitAfter)
                store->Add("coins", 2);
            else
                store->Flush();
            ::_exit(store->Unsaved() == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // This is the first opening after the child ended, so the values can come only from what
        // it left on disk.
        EXPECT_EQ(PrefStore(path).All(), c.expected);
        std::vector<std::string> heard;
        std::ifstream in(heardFile);
        for (std::string line; std::getline(in, line);) heard.push_back(line);
        ASSERT_EQ(heard.size(), 1u) << "said once";
        EXPECT_NE(heard[0].find(path), std::string::npos) << heard[0];
        EXPECT_NE(heard[0].find(c.heard), std::string::npos) << heard[0];
        const std::vector<char> left = ReadBytes(leftFile);
        const std::string aside = path + "-wal.replaced-1";
        // Empty means the log was simply deleted and nothing took its place, so there is nothing
        // to keep aside.
        if (left.empty()) {
            EXPECT_FALSE(fs::exists(aside));
        } else {
            EXPECT_EQ(ReadBytes(aside), left) << "what stood in for the log is kept";
            EXPECT_NE(heard[0].find(aside), std::string::npos) << heard[0];
        }
    }
}

TEST_F(PrefsFileTest, AnIndexThatDisagreesWithItsTableIsDamage) {
    // One byte of the key's index changed: the quick check passes it, and the store would read
    // 26 coins and take a second TotalMoney row.
    const std::string path = PathOf("index.sqlite");
    PrefStore(path).SetInt("TotalMoney", 5000);
    std::vector<char> bytes = ReadBytes(path);
    const std::string key = "TotalMoney";
    auto last = std::find_end(bytes.begin(), bytes.end(), key.begin(), key.end());
    auto first = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    // Equal iterators mean one occurrence, or none when both are the end of the vector. Stopping
    // here keeps the write below from hitting the table's own copy or going past the end.
    ASSERT_NE(first, last) << "the key is in the table and in its index";
    *last = 'X';
    WriteBytes(path, bytes);
    const std::string error = OpenError(path);
    EXPECT_NE(error.find("is damaged (row 1 missing from index"), std::string::npos) << error;
    // `bytes` already holds the altered byte, so this says that the refused open neither repaired
    // nor rewrote the file.
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(PrefsFileTest, CopiesOpeningANewStoreAtOnceAllOpenIt) {
    // How the threads interleave differs from round to round, so several new files are tried to
    // meet more of the possible orders.
    for (int round = 0; round < 20; ++round) {
        const std::string path = PathOf("new-" + std::to_string(round) + ".sqlite");
        std::atomic<int> ready = 0;
        // Sized before the threads start, so the references they hold stay valid, and each thread
        // writes only its own element, which needs no lock.
        std::vector<std::string> errors(4);
        std::vector<std::thread> copies;
        for (std::string& error : errors)
            copies.emplace_back([&] {
                ++ready;
                // Holds each thread until all four have started, so that they open the missing
                // file at nearly the same moment. The number must match the size of `errors`: with
                // fewer threads this would spin forever.
                while (ready < 4) {
                }
                // An exception that left the thread's function would end the whole process, so the
                // message is handed to the main thread, which checks it after the join.
                try {
                    PrefStore(path).Add("coins", 1);
                } catch (const PrefsError& e) {
                    error = e.what();
                }
            });
        for (std::thread& t : copies) t.join();
        for (const std::string& error : errors) EXPECT_EQ(error, "") << "round " << round;
        EXPECT_EQ(PrefStore(path).GetInt("coins"), 4);
    }
}

// A small file system of its own, to fill (root only; skipped elsewhere).
class FullDiskTest : public PrefsFileTest {
  protected:
    void SetUp() override {
        PrefsFileTest::SetUp();
        _disk = _dir / "disk";
        fs::create_directories(_disk);
        const std::string mount = "mount -t tmpfs -o size=256k tmpfs '" + _disk.string() + "' 2>/dev/null";
        // The user check comes first, so mount is not even tried without root. A skip returns
        // before _mounted is set, and TearDown then leaves umount alone.
        if (::geteuid() != 0 || std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a small disk";
        _mounted = true;
    }
    // Unmounting comes before the base class removes the folder, because a directory that is a
    // mount point cannot be removed.
    void TearDown() override {
        if (_mounted) std::system(("umount '" + _disk.string() + "'").c_str());
        PrefsFileTest::TearDown();
    }
    void Fill() {
        std::ofstream fill(_disk / "fill", std::ios::binary);
        std::vector<char> block(4096, 'f');
        // Runs until a write fails for lack of space, which the stream reports as false. A 256k
        // disk holds at most 64 such blocks, so this ends soon.
        while (fill.write(block.data(), block.size())) {
        }
    }
    fs::path _disk;
    bool _mounted = false;
};

TEST_F(FullDiskTest, AFullDiskAtStartIsSaidAndTheStoreIsLeftAlone) {
    const std::string saved = (_disk / "saved.sqlite").string();
    PrefStore(saved).SetInt("TotalMoney", 5000);
    const std::vector<char> before = ReadBytes(saved);
    Fill();
    // Both an existing store and a path with no file yet must give the same reason. A full disk
    // reported as damage would suggest that the saved values are lost.
    for (const std::string& path : {saved, (_disk / "new.sqlite").string()}) {
        SCOPED_TRACE(path);
        const std::string error = OpenError(path);
        EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
        EXPECT_EQ(error.find("damaged"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadBytes(saved), before);
    // The whole folder is listed, so a leftover log, shared memory file or half-made new.sqlite
    // would show up here.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(_disk)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"fill", "saved.sqlite"})) << "nothing made beside it";
    // With space again the same file opens and still has its value, so the refusal was about the
    // disk and left no lasting mark.
    fs::remove(_disk / "fill");
    EXPECT_EQ(PrefStore(saved).GetInt("TotalMoney"), 5000);
}

TEST_F(PrefsFileTest, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* name;
        std::function<std::string()> open;  // the error
        const char* said;
    };
    const std::string legacy = PathOf("legacy.sqlite");
    const std::string text = PathOf("text.sqlite");
    // Runs statements on a connection of its own, going around PrefStore, to make files that the
    // store itself would not write.
    auto sql = [](const std::string& path, const char* statements) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    // Returns the error of DefaultPath for a given HOME, where nullptr means unset. XDG_DATA_HOME
    // is taken away so that HOME is what decides. The old values are copied into strings first,
    // because the pointers from getenv may not outlive the changes, and they are put back after
    // the error is caught.
    auto defaultPathError = [](const char* home) {
        std::optional<std::string> xdg, before;
        if (const char* v = std::getenv("XDG_DATA_HOME")) xdg = v;
        if (const char* v = std::getenv("HOME")) before = v;
        ::unsetenv("XDG_DATA_HOME");
        if (home)
            ::setenv("HOME", home, 1);
        else
            ::unsetenv("HOME");
        std::string error;
        try {
            PrefStore::DefaultPath();
        } catch (const PrefsError& e) {
            error = e.what();
        }
        if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
        if (before) ::setenv("HOME", before->c_str(), 1);
        return error;
    };
    const Case cases[] = {
        {"an older store held by a reader",
         [&] {
             sql(legacy,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES ('TotalMoney', 7);");
             sqlite3* reader = nullptr;
             sqlite3_open(legacy.c_str(), &reader);
             // The open transaction keeps the read lock after the SELECT has finished; without
             // BEGIN the lock would go with the statement. The reader is closed only after the
             // attempt to open the store.
             sqlite3_exec(reader, "BEGIN; SELECT * FROM prefs;", nullptr, nullptr, nullptr);
             std::string error = OpenError(legacy);
             sqlite3_close(reader);
             return error;
         },
         "is in use by another process"},
        {"a text value written with the checks off",
         [&] {
             PrefStore(text).SetInt("TotalMoney", 5);
             sql(text, "PRAGMA ignore_check_constraints = 1; UPDATE prefs SET value = 'abc';");
             return OpenError(text);
         },
         "key \"TotalMoney\" holds 'abc', not an integer"},
        {"a relative HOME", [&] { return defaultPathError("home"); },
         "HOME is \"home\", not an absolute path"},
        {"an empty HOME", [&] { return defaultPathError(""); }, "HOME is empty"},
        {"no HOME", [&] { return defaultPathError(nullptr); }, "HOME is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = c.open();
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace salvo

// The preference store's opening, which runs SQLite's full integrity check: the whole open of a
// store as the game has it (a few dozen keys) and of one a hundred times larger, and the two
// checks alone on the same files, to show what the full check costs over the quick one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

// A store file of `keys` values, made once per size.
std::string StoreOf(int keys) {
    const std::string path = (fs::temp_directory_path() / ("salvo-prefs-bench-" + std::to_string(::getpid()) +
                                                           "-" + std::to_string(keys) + ".sqlite"))
                                 .string();
    if (!fs::exists(path)) {
        salvo::PrefStore store(path);
        salvo::PrefChange change;
        for (int i = 0; i < keys; ++i) change.Set("key" + std::to_string(i), i * 37);
        store.Commit(change);
    }
    return path;
}

void BM_OpenStore(benchmark::State& state) {
    const std::string path = StoreOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        salvo::PrefStore store(path);
        benchmark::DoNotOptimize(store.Unsaved());
    }
}
BENCHMARK(BM_OpenStore)->Arg(40)->Arg(4000)->Unit(benchmark::kMicrosecond);

void Check(benchmark::State& state, const char* pragma) {
    const std::string path = StoreOf(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

void BM_QuickCheck(benchmark::State& state) {
    Check(state, "PRAGMA quick_check");
}
BENCHMARK(BM_QuickCheck)->Arg(40)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_IntegrityCheck(benchmark::State& state) {
    Check(state, "PRAGMA integrity_check");
}
BENCHMARK(BM_IntegrityCheck)->Arg(40)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

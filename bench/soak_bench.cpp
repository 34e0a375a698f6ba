// The game's memory over a long session: the built game run headless from the consent form with
// the bot replaying (`--scene 0 --autoplay=replay`), once for 1 h and once for 8 h of game time,
// each on a new store of its own, and the peak resident memory of each process (what the kernel
// counted for it, `ru_maxrss`). A game whose lists grow with play peaks higher the longer it
// runs; the 8 h peak may be at most 2 MB above the 1 h peak, and the program exits 1 when it is
// not.
//
//   build/release/bench/soak_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kMostGrowthMb = 2.0;

struct Soak {
    double peakMb = 0.0;
    double wallSeconds = 0.0;
    bool ok = false;
};

// Runs the game for `seconds` of game time and returns its peak resident memory.
Soak Play(const fs::path& folder, int seconds) {
    const std::string store = (folder / ("soak-" + std::to_string(seconds) + ".sqlite")).string();
    std::vector<std::string> args = {
        SALVO_BINARY, "--headless", "--scene", "0", "--autoplay=replay", "--seconds", std::to_string(seconds),
        "--prefs",    store};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    Soak soak;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            soak.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            soak.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&quiet);
    soak.wallSeconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
    return soak;
}

}  // namespace

int main() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path() / ("salvo-soak-" + std::to_string(::getpid()));
    fs::create_directories(folder, error);
    const Soak hour = Play(folder, 3600);
    const Soak eight = Play(folder, 8 * 3600);
    fs::remove_all(folder, error);
    std::printf("%-22s %10s %10s\n", "game time", "peak MB", "wall s");
    std::printf("%-22s %10.1f %10.1f\n", "1 h", hour.peakMb, hour.wallSeconds);
    std::printf("%-22s %10.1f %10.1f\n", "8 h", eight.peakMb, eight.wallSeconds);
    if (!hour.ok || !eight.ok) {
        std::printf("a run of the game failed (%s)\n", SALVO_BINARY);
        return 1;
    }
    const double growth = eight.peakMb - hour.peakMb;
    std::printf("8 h - 1 h: %+.1f MB (at most %+.1f MB): %s\n", growth, kMostGrowthMb,
                growth <= kMostGrowthMb ? "flat" : "GROWS");
    return growth <= kMostGrowthMb ? 0 : 1;
}

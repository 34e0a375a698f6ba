// The floor of a headless start: a process that loads the game's shared libraries (the build links
// it against the same ones, every one kept though nothing is called), says when its main runs, in
// the game's first-frame line, and exits. scripts/startup and scripts/cold_start time it beside
// the game.
#include <cstdio>
#include <ctime>

int main() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "floor_start: first frame drawn at monotonic %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return 0;
}

// salvo: opens the game in a window, or runs a scene headless (see --help).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/window_run.h"

// Under the leak checker of sanitizer builds, the system libraries behind the window module leak
// on their own (libdbus through SDL's X11 video, Mesa's software driver): let those through, as
// the window library does for its tests. The checker asks the program, not a module it loads.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}
// Those leaks are known: a table of the suppressions used would only add lines to standard
// error, where an error is one line. The checker's runtime (GCC 12's) also guesses where each
// dynamic TLS block lies from the layout of a glibc older than 2.25, so a block that this glibc
// allocated with malloc 16 bytes into a page (Mesa's LLVM has one on the main thread) is read as
// a range made of the allocator's own header, and scanning it crashes the checker at exit
// ("Tracer caught signal 11"), now and then in a window run. Such blocks are heap blocks, which
// the checker already follows from the thread's own TLS, so the guess is left off.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0:intercept_tls_get_addr=0";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = salvo::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "salvo: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(salvo::UsageText(), stdout);
        return 0;
    }
    try {
        if (options->checkContent) return salvo::CheckContent();
        return options->headless ? salvo::RunHeadless(*options) : salvo::RunWindow(*options);
    } catch (const salvo::SessionError& e) {
        std::fprintf(stderr, "salvo: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salvo: %s\n", e.what());
        return 1;
    }
}

#include "app/window_run.h"

#include <cstdio>

namespace salvo {

int RunWindow(const Options&) {
    std::fprintf(stderr, "salvo: the window is not built yet; use --headless\n");
    return 1;
}

}  // namespace salvo

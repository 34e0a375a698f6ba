#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/session.h"
#include "app/window_run.h"

namespace salvo {

namespace {

// The module sits beside the program, wherever that was started from.
std::string ModulePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const char* name = "libsalvo_window_run.so";
    return error ? name : (self.parent_path() / name).string();
}

}  // namespace

int RunWindow(const Options& options) {
    std::string path = ModulePath();
    // Kept loaded until the process ends: the GL driver's threads may outlive the window.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw SessionError(std::string("cannot load the window: ") + dlerror());
    auto* run = reinterpret_cast<decltype(&SalvoWindowMain)>(dlsym(module, "SalvoWindowMain"));
    if (!run) throw SessionError(path + " has no window: " + dlerror());
    return run(options);
}

}  // namespace salvo

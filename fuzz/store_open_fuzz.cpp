// The preference store opened from any bytes: it is refused with a PrefsError, or it opens and
// then takes a write, which lands in the file at once and reads back. A store that opens and
// cannot be written is the fault this looks for: the game would play on and lose every save.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs.h"

namespace {

const std::string& StorePath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("salvo-fuzz-store-" + std::to_string(::getpid()) + ".sqlite"))
                                        .string();
    return path;
}

void Fail(const char* what) {
    std::fprintf(stderr, "store_open: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = StorePath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        salvo::PrefStore store(path, salvo::PrefStore::MissingFolder::Refuse);
        const int before = store.GetInt("fuzz", 0);
        const int expected = before == INT_MAX ? INT_MAX : before + 1;
        if (store.Add("fuzz", 1) != expected) Fail("an addition read back wrong");
        if (store.Unsaved() != 0) Fail("a store that opened could not be written");
        store.SetInt("fuzz other", 7);
        if (store.Unsaved() != 0 || store.GetInt("fuzz other") != 7) Fail("a second write did not land");
    } catch (const salvo::PrefsError&) {
    }
    return 0;
}

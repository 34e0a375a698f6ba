// The level loader on any bytes: a level, or a LevelDataError naming the fault; nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenes/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        salvo::ParseLevelData(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const salvo::LevelDataError&) {
    }
    return 0;
}

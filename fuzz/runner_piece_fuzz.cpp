// The runner's track pieces on any bytes, read as each kind of piece: a piece, or a
// RunnerDataError naming the fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenes/runner_modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* kind : {"module", "start", "devil"}) {
        try {
            salvo::ParseRunnerPiece(text, "fuzz.json", kind);
        } catch (const salvo::RunnerDataError&) {
        }
    }
    return 0;
}

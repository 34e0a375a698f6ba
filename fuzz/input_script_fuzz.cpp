// The input-script parser on any bytes: a script, or an InputScriptError naming the fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        salvo::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const salvo::InputScriptError&) {
    }
    return 0;
}

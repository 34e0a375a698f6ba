#include "platform/web/replay.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// The bodies are JavaScript, which clang-format would break.
// clang-format off
// Returns memory from malloc, which the caller frees.
EM_JS(char*, JsReplayProblem, (), { return stringToNewUTF8(Module.salvoPage.replayProblem || ""); });
EM_JS(void, JsDownloadRecording, (const char* text), { Module.salvoPage.downloadRecording(UTF8ToString(text)); });
EM_JS(void, JsReplayEnded, (), { Module.salvoPage.replayEnded(); });
// clang-format on

}  // namespace

namespace salvo::web {

std::string ReplayProblem() {
    char* problem = JsReplayProblem();
    std::string text = problem;
    std::free(problem);
    return text;
}

void DownloadRecording(const std::string& text) {
    JsDownloadRecording(text.c_str());
}

void ReplayEnded() {
    JsReplayEnded();
}

}  // namespace salvo::web

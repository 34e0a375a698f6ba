/*
 * Joins the C++ code to the page's JavaScript: the wrappers in salvo::web call EM_JS functions,
 * whose bodies ask Module.salvoPage or the browser itself. Strings go out as UTF-8 pointers that
 * are decoded during the call, and come back as malloc'd copies that the wrapper turns into a
 * std::string and frees. Yes-or-no answers cross as 1 or 0. No state is kept on the C++ side.
 */
#include "platform/web/page.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// The bodies are JavaScript, which clang-format would break.
// clang-format off
// Each returns memory from malloc, which the caller frees.
EM_JS(char*, JsPageQuery, (), { return stringToNewUTF8(location.search || ""); });
EM_JS(int, JsIsTestPage, (), { return Module.salvoPage.testPage ? 1 : 0; });
EM_JS(int, JsStorageLoaded, (), { return Module.salvoPage.storageLoaded() ? 1 : 0; });
EM_JS(void, JsPersistStorage, (), { Module.salvoPage.persist(); });
// A missing or zero pixel ratio counts as 1. A page 400 CSS pixels wide at ratio 3 with a cap of 2
// gives 800.
EM_JS(int, JsCanvasWidth, (double cap),
      { return Math.round(window.innerWidth * Math.min(window.devicePixelRatio || 1, cap)); });
EM_JS(int, JsCanvasHeight, (double cap),
      { return Math.round(window.innerHeight * Math.min(window.devicePixelRatio || 1, cap)); });
// The name is kept in Module.gpuName, so a context is made for it at most once; "" is kept too,
// being a string.
EM_JS(char*, JsGpuName, (), {
    if (typeof Module.gpuName !== 'string') {
        var gl = document.createElement('canvas').getContext('webgl2');
        var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
        Module.gpuName = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : '';
        var lose = gl && gl.getExtension('WEBGL_lose_context');
        // Browsers limit how many WebGL contexts live at once, so this one is given up now rather
        // than whenever it is garbage collected.
        if (lose) lose.loseContext();
    }
    return stringToNewUTF8(Module.gpuName);
});
// Reading and resetting in one call leaves no gap for the page's handler to add a press that would
// be lost.
EM_JS(int, JsTakeBackPresses, (), {
    var n = Module.salvoPage.backPresses;
    Module.salvoPage.backPresses = 0;
    return n;
});
EM_JS(void, JsShowError, (const char* line), { Module.salvoPage.showError(UTF8ToString(line)); });
EM_JS(void, JsShowDamagedStore, (const char* reason), { Module.salvoPage.storeDamaged(UTF8ToString(reason)); });
EM_JS(void, JsLeaveGame, (), { Module.salvoPage.leaveGame(); });
EM_JS(void, JsAskToKeepStorage, (), { Module.salvoPage.askToKeepStorage(); });
EM_JS(void, JsVibrate, (int ms), { Module.salvoPage.vibrate(ms); });
EM_JS(double, JsHoldAt, (), { return Module.salvoPage.holdAt(); });
EM_JS(void, JsMarkFirstFrame, (), { Module.salvoPage.firstFrame(); });
// clang-format on

}  // namespace

namespace salvo::web {

std::string PageQuery() {
    char* query = JsPageQuery();
    std::string text = query;
    std::free(query);
    return text;
}

bool IsTestPage() {
    return JsIsTestPage() != 0;
}
bool StorageLoaded() {
    return JsStorageLoaded() != 0;
}
void PersistStorage() {
    JsPersistStorage();
}
glm::ivec2 WantedCanvasSize(double maxPixelRatio) {
    return {JsCanvasWidth(maxPixelRatio), JsCanvasHeight(maxPixelRatio)};
}
std::string GpuName() {
    char* name = JsGpuName();
    std::string text = name;
    std::free(name);
    return text;
}
int TakeBackPresses() {
    return JsTakeBackPresses();
}
// The pointer need only last for the call, since UTF8ToString makes a JavaScript string of its
// own.
void ShowError(const std::string& line) {
    JsShowError(line.c_str());
}
void ShowDamagedStore(const std::string& reason) {
    JsShowDamagedStore(reason.c_str());
}
void LeaveGame() {
    JsLeaveGame();
}
void AskToKeepStorage() {
    JsAskToKeepStorage();
}
void Vibrate(int milliseconds) {
    JsVibrate(milliseconds);
}
double HoldAt() {
    return JsHoldAt();
}
void MarkFirstFrame() {
    JsMarkFirstFrame();
}

}  // namespace salvo::web

// The browser page around the game (web build only): its address, its lasting storage, its
// size, its back button, what it says over the canvas and what it asks of the browser.
//
// The page's scripts (web/*.js, run inside the module) load the store's folder from lasting
// storage before main runs and hold the page's state; everything here reads or asks them.
#pragma once

#include <glm/glm.hpp>
#include <string>

namespace salvo::web {

// The folder kept in lasting storage across reloads, closed tabs and killed browsers.
constexpr const char* kStorageFolder = "/storage";

// The page address's query string, with its leading "?" ("" without one).
std::string PageQuery();
// Whether this is the page the browser tests build, which takes the options that write saves.
bool IsTestPage();
// Whether the storage folder was loaded from lasting storage and is written back to it (false:
// storage refused, or the player chose to play once without a store that cannot be read).
bool StorageLoaded();
// Writes the storage folder to lasting storage. Writes asked for while one runs are joined into
// one that follows it, so the last change is always written.
void PersistStorage();
// The size in pixels the canvas should have now: the page's size in CSS pixels at the device's
// pixel ratio, capped at `maxPixelRatio` (fill costs every pixel).
glm::ivec2 WantedCanvasSize(double maxPixelRatio);
// The name of the GPU that draws the page: WebGL's unmasked renderer where the browser gives it
// (WEBGL_debug_renderer_info), else its RENDERER string, which most browsers mask as the vendor's
// ("WebKit WebGL"). Read from a context of its own (the page's probe of WebGL 2, when it made one),
// so it is known before the game's canvas takes its one context. "" without WebGL 2.
std::string GpuName();
// How many times the browser's back button was pressed since the last call.
int TakeBackPresses();
// One line over the canvas, for a bad option in the address (the canvas is hidden).
void ShowError(const std::string& line);
// Says, in the page's words, that the store cannot be read (`reason`: the store's own line, shown
// small) and asks what to do; either answer starts the game again (SalvoStartAgain).
void ShowDamagedStore(const std::string& reason);
// The game's 退出: the page saves, then goes back to the page that opened it or to its own start.
void LeaveGame();
// Asks the browser to keep the saves when it runs short of room (once the player has won).
void AskToKeepStorage();
// Vibrates the phone, where the browser can.
void Vibrate(int milliseconds);
// The game time at which a test or tool holds the game (window.salvoHoldAt; infinity without).
double HoldAt();
// Tells the page that the first frame is drawn (read by the start-time measurement).
void MarkFirstFrame();

}  // namespace salvo::web

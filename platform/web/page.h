// The browser page around the game (web build only): its address, its lasting storage, its
// size, whether it is shown, its back button and the messages it shows over the canvas.
//
// The page's script (web/salvo.js) mounts the lasting storage folder and loads it from IndexedDB
// before main runs; everything here reads or asks that script.
#pragma once

#include <glm/glm.hpp>
#include <string>

namespace salvo::web {

// The folder kept in IndexedDB across reloads, closed tabs and killed browsers.
constexpr const char* kStorageFolder = "/storage";

// The page address's query string, with its leading "?" ("" without one).
std::string PageQuery();
// Whether the storage folder was loaded from IndexedDB (false: private browsing or storage
// refused, and the folder is memory only).
bool StorageLoaded();
// Copies the storage folder to IndexedDB. Copies already asked for and not yet done are joined;
// one asked for during a copy runs after it, so the last change is always written.
void PersistStorage();
// The size in pixels the canvas should have now: the page's size in CSS pixels at the device's
// pixel ratio, capped at `maxPixelRatio` (fill costs every pixel).
glm::ivec2 WantedCanvasSize(double maxPixelRatio);
// The name of the GPU that draws the page: WebGL's unmasked renderer where the browser gives it
// (WEBGL_debug_renderer_info), else its RENDERER string, which most browsers mask as the vendor's
// ("WebKit WebGL"). Read from a context of its own (the page's probe of WebGL 2, when it made one),
// so it is known before the game's canvas takes its one context. "" without WebGL 2.
std::string GpuName();
// Whether the page is hidden (another tab, the screen off).
bool PageHidden();
// How many times the browser's back button was pressed since the last call.
int TakeBackPresses();
// Pauses or resumes every sound the page plays.
void SetSoundPaused(bool paused);
// One line over the canvas, for a bad option in the address (the canvas is hidden).
void ShowError(const std::string& line);
// A short notice over the canvas that hides itself after a few seconds.
void ShowNotice(const std::string& text);
// The game time at which a test or tool holds the game (window.salvoHoldAt; infinity without).
double HoldAt();
// Tells the page that the first frame is drawn (read by the start-time measurement).
void MarkFirstFrame();

}  // namespace salvo::web

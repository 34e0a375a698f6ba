// The page's recordings (web build only): the recording its address names to replay (input=, an
// address of the page's own site, fetched into the module's files before main runs), and a
// recording offered to the player as a file to download.
#pragma once

#include <string>

namespace salvo::web {

// Where the recording the address names was put.
constexpr const char* kReplayFile = "/replay/input.json";

// Why the recording the address names could not be fetched ("" when it is in kReplayFile).
std::string ReplayProblem();
// Offers `text` (a recording) to the player as a file to download.
void DownloadRecording(const std::string& text);
// A replay has played to its end: the page stands still on its last picture and says so.
void ReplayEnded();

}  // namespace salvo::web

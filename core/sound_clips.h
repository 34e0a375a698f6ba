// The game's named sounds, each a recipe for the platform's synthesiser (platform/synth.h).
//
// One clip per name, shared, so every player of a name plays the same samples, the same on every
// run. A clip's length is known at once; its samples are mixed the first time something needs
// them (a real sound device playing it), so runs without sound mix nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace salvo {

// The clip of that name, or nullptr when no sound has that name.
ClipRef SoundClip(std::string_view name);

// Every name SoundClip knows, in a fixed order.
std::vector<std::string> SoundNames();

// Mixes every clip that is not mixed yet, until `stopRequested` says to stop.
void MixSounds(const std::function<bool()>& stopRequested = [] { return false; });

#ifndef __EMSCRIPTEN__
// Mixes every clip on a worker thread, so the first play of each finds it ready (a play that comes
// sooner waits for its own clip only). The thread is joined when the returned object goes. The
// web build has no threads: it calls MixSounds on the main thread at load instead.
inline std::jthread MixSoundsInBackground() {
    return std::jthread([](std::stop_token stop) { MixSounds([&stop] { return stop.stop_requested(); }); });
}
#endif

}  // namespace salvo

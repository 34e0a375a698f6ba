// The game's named sounds, each a recipe for the platform's synthesiser (platform/synth.h).
//
// One clip per name, shared, so every player of a name plays the same samples, the same on every
// run. A clip's length is known at once; its samples are mixed the first time something needs
// them (a real sound device playing it), so runs without sound mix nothing.
#pragma once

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

// Mixes every clip on a worker thread, so the first play of each finds it ready (a play that comes
// sooner waits for its own clip only). The thread is joined when the returned object goes.
std::jthread MixSoundsInBackground();

}  // namespace salvo

// The game's named sounds, each a recipe for the platform's synthesiser (platform/synth.h).
//
// Each clip is made the first time it is asked for and shared after that, so every player of a
// name plays the same samples, and it is the same on every run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace salvo {

// The clip of that name, or nullptr when no sound has that name.
ClipRef SoundClip(std::string_view name);

// Every name SoundClip knows, in a fixed order.
std::vector<std::string> SoundNames();

}  // namespace salvo

// The game's words for what the ad service shows over it: its placeholder ads, its pages and the
// confirmation before the data is cleared.
#pragma once

#include "platform/ads.h"

namespace salvo {

AdServiceTexts ServiceTexts();

}  // namespace salvo

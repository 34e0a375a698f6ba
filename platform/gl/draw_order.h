// The order of translucent draws: as few calls as keep the blending as a strict back-to-front
// order would show it.
//
// Blending order matters only where two translucent things overlap on screen. Instances of the
// same batch (mesh and material kind) go in one instanced call, back to front within it; the calls
// are ordered so that wherever instances of two batches overlap on screen, the farther one is drawn
// first. When that cannot hold for whole batches (one batch both in front of and behind another
// where they overlap), the batches split into runs of the depth order, as drawing them one by one
// would. Pure: no GL needed.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace salvo {

struct TranslucentItem {
    int batch;         // items of the same batch may share a call
    glm::vec4 screen;  // its extent in normalised device coordinates: min x, min y, max x, max y
};

// `items` are in back-to-front order. Returns the draws in order, each a list of item indices of
// one batch, back to front.
std::vector<std::vector<size_t>> OrderTranslucent(const std::vector<TranslucentItem>& items);

}  // namespace salvo

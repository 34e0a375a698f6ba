// A short spray of bits that fly out from a point, fall, shrink and fade: a shot that struck the
// ground, the rows a loss took. One entity with a mesh per bit, gone when the spray has faded.
//
// The bits leave in a fixed spread (no random draws), so a burst never touches the game's one
// generator and a recorded game plays the same with or without it.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/entity.h"
#include "platform/render.h"

namespace salvo {

class MeshRenderer;

// How a burst looks.
struct BurstLook {
    glm::vec4 color{1.0f};
    MeshKind mesh = MeshKind::Sphere;
    int pieces = 6;
    // Size of a bit at the start (world units), and how fast the bits leave (units a second).
    float size = 0.2f;
    float speed = 2.0f;
    // Upward start speed added to every bit, and the pull down (units a second squared).
    float rise = 1.0f;
    float gravity = 6.0f;
    float lifeSeconds = 0.45f;
    // Bits grow to this many times their size as they fade (a puff swells, sparks shrink).
    float grow = 1.0f;
    bool unlit = true;
};

// What a shot that hit nothing it could bring down shows where it landed: a puff of dust.
BurstLook DustPuff();
// The bits of a bullet row a loss took: brass shards and a flash.
BurstLook RowBurst();

class Burst : public Component {
  public:
    SALVO_KIND(Burst, Component);
    // A burst at `at` in the active scene.
    static Burst& Spawn(glm::vec3 at, const BurstLook& look);

    float Age() const { return _age; }
    const BurstLook& Look() const { return _look; }

    void OnFrame() override;

  private:
    void Place();
    BurstLook _look;
    int64_t _bornAt = 0;  // the game tick it was spawned at
    float _age = 0.0f;    // seconds since, in whole ticks
    std::vector<MeshRenderer*> _bits;
    std::vector<glm::vec3> _directions;
};

}  // namespace salvo

// The track generator: on the scene's first frame, a start module, then up to four modules drawn
// from the pool (no module twice while the pool holds unused ones), with the devil in place of the
// fourth on every fifth build. Each module's direct children are the track's rows, laid out one
// after another along z. A player who has not won a run yet (level 0) meets only the modules that
// open gently over the first stretch of the track.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/entity.h"
#include "platform/instance.h"
#include "runner/entity_template.h"

namespace salvo {

class GameController_w : public Component, public LatestInstance<GameController_w> {
  public:
    SALVO_KIND(GameController_w, Component);
    EntityTemplate start_module;
    EntityTemplate devil;
    std::vector<EntityTemplate> modules;
    // z of the next piece; starts at the scene's value.
    int distance = 0;
    // Spacing along z between rows.
    int increase = 20;
    // For each module (by index), how many of its first rows are gentle, and how many rows it has:
    // a gentle row asks no new player to thread barrels or take a door it cannot go round. Modules
    // past the end of the lists count as having none.
    std::vector<int> gentle_rows, row_counts;
    // A track for a player still at level 0 places a module only where every one of its rows that
    // stands before this z is gentle (while unused modules allow it).
    int gentle_until = 0;
    // Sky colours (top, bottom); one pair is chosen per load.
    std::vector<std::pair<glm::vec4, glm::vec4>> mat;

    void generate_level();
    // True when module m, placed at z, has only gentle rows before gentle_until.
    bool fits_gently(size_t m, int z) const;

    void OnCreate() override { ClaimInstance(this); }
    void OnFirstFrame() override;
};

}  // namespace salvo

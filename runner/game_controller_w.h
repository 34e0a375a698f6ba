// The track generator: on the scene's first frame, a start module, then up to four modules drawn
// from the pool (no module twice while the pool holds unused ones), with the devil in place of the fourth on every fifth build. Each module's direct
// children are the track's rows, laid out one after another along z.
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
    // Sky colours (top, bottom); one pair is chosen per load.
    std::vector<std::pair<glm::vec4, glm::vec4>> mat;

    void generate_level();

    void OnCreate() override { ClaimInstance(this); }
    void OnFirstFrame() override;
};

}  // namespace salvo

#include "runner/game_controller_w.h"

#include <cstddef>
#include <cstdint>

#include "core/money.h"
#include "platform/loop.h"
#include "platform/random.h"
#include "platform/render.h"
#include "runner/game_manager.h"

namespace salvo {

SALVO_DEFINE_KIND(GameController_w);

namespace {

// Only the template's height and rotation count; x is the centre line and z comes from the caller.
Entity* SpawnAt(Engine& engine, const EntityTemplate& t, float z) {
    return engine.Spawn(t.name, {0.0f, t.position.y, z}, EulerToQuat(t.euler));
}

}  // namespace

void GameController_w::OnFirstFrame() {
    if (!mat.empty()) {
        const auto& [top, bottom] = mat[static_cast<size_t>(RandomRange(0, static_cast<int>(mat.size())))];
        if (Sky* sky = GetEngine().FindComponent<Sky>()) {
            sky->top = top;
            sky->bottom = bottom;
        }
    }
    generate_level();
}

bool GameController_w::fits_gently(size_t m, int z) const {
    if (m >= gentle_rows.size() || m >= row_counts.size()) return false;
    const int gentle = gentle_rows[m];
    return gentle >= row_counts[m] || int64_t{z} + int64_t{gentle} * increase >= gentle_until;
}

void GameController_w::generate_level() {
    Engine& engine = GetEngine();
    GameManager* gm = GameManager::instance;
    int d = distance;
    distance += increase;
    SpawnAt(engine, start_module, static_cast<float>(d));
    const bool newcomer = gm && gm->getlevel() == 0;
    // Modules are drawn without putting back: one track repeats a module only once the pool is spent.
    std::vector<size_t> unused;
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && gm) {
            int count = gm->get_devil_count();
            if (count >= 4) {
                gm->set_devil_count(0);
                SpawnAt(engine, devil, static_cast<float>(distance + 50));
                return;
            }
            gm->set_devil_count(SaturatingAdd(count, 1));
        }
        if (modules.empty()) return;
        if (unused.empty())
            for (size_t m = 0; m < modules.size(); ++m) unused.push_back(m);
        // The places in `unused` the draw is among: early on a new player's track, only modules
        // whose rows there are gentle.
        std::vector<size_t> among;
        if (newcomer && distance < gentle_until)
            for (size_t u = 0; u < unused.size(); ++u)
                if (fits_gently(unused[u], distance)) among.push_back(u);
        if (among.empty())
            for (size_t u = 0; u < unused.size(); ++u) among.push_back(u);
        size_t pick = among[static_cast<size_t>(RandomRange(0, static_cast<int>(among.size())))];
        const EntityTemplate& t = modules[unused[pick]];
        unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(pick));
        Entity* copy = SpawnAt(engine, t, static_cast<float>(distance));
        if (!copy) continue;
        // Children are moved along z in order; copy the list first since moving never reorders it.
        std::vector<Entity*> rows = copy->Children();
        for (Entity* row : rows) {
            glm::vec3 p = row->Position();
            row->SetPosition({p.x, p.y, static_cast<float>(distance)});
            distance += increase;
        }
    }
}

}  // namespace salvo

// The gun half of a level at its heaviest, headless: level 2 as shipped (its gates, money, pillar
// run, physics and camera) with the gun firing split bullets every frame. The gun is sent back to
// the start of its track before it reaches the pillars, with its gates built again where they
// stood (the game frees a gate the gun passed) and its pillars set up again, so every timed frame
// is a frame of the gun run.
//
// Also the pool after a minute of that fire: it stays the size of what is in the air at once.
#include <benchmark/benchmark.h>

#include "bench/game_bench.h"
#include "core/main_controller.h"
#include "gun/bullet_pool.h"
#include "gun/gun_auto_shooter.h"
#include "gun/gun_movement.h"
#include "gun/pillar_element.h"
#include "gun/shooter_gate_element.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "scenes/gun_templates.h"
#include "scenes/level_data.h"

namespace {

using namespace salvo;
using namespace salvo::bench;

struct GunRun {
    Engine engine;
    GunMovement* gun = nullptr;
    float startZ = 0.0f, turnZ = 0.0f;
    // A gate as the level placed it, and the one standing there now (empty once passed).
    struct Gate {
        LevelUpgradeGate made;
        float width = 0.0f;
        Ref<Entity> parent;
        glm::vec3 position{0.0f};
        Ref<Entity> standing;
    };
    std::vector<Gate> gates;

    GunRun() {
        SetUpGame(engine);
        engine.LoadSceneNow(2);
        engine.Frame();
        MainController::instance->SetActionType(GameState::FinishReached);
        gun = engine.FindComponent<GunMovement>(true);
        for (ShooterGateElement* g : engine.FindComponents<ShooterGateElement>()) {
            Entity& e = g->GetEntity();
            Gate gate;
            gate.made.type = g->shooterGateType;
            gate.made.value = g->value;
            // The builder makes the trigger 0.1 narrower than the gate.
            if (auto* trigger = e.GetComponent<BoxCollider>()) gate.width = trigger->size.x + 0.1f;
            gate.parent = e.Parent() ? e.Parent()->Handle() : Ref<Entity>();
            gate.position = e.Position();
            gate.standing = e.Handle();
            gates.push_back(gate);
        }
        PillarElement* first = engine.FindComponent<PillarElement>();
        startZ = gun->GetEntity().Position().z;
        turnZ = first->GetEntity().Position().z - 8.0f;
        gun->StartMovement();
        for (int i = 0; i < 30; ++i) engine.Frame();  // the swing-in
        auto* shooter = gun->GetComponent<GunAutoShooter>();
        shooter->fireRate = 0.0f;
        shooter->bulletSplitType = 2;
    }

    void Frame() {
        engine.Frame();
        Entity& g = gun->GetEntity();
        if (g.Position().z < turnZ) return;
        g.SetPosition({g.Position().x, g.Position().y, startZ});
        for (Gate& gate : gates) {
            if (gate.standing) continue;
            Engine::BuildScope scope(engine);
            Entity& e = BuildUpgradeGate(engine.ActiveScene(), gate.made, gate.width);
            e.SetParent(gate.parent.Get(), false);
            e.SetPosition(gate.position);
            gate.standing = e.Handle();
        }
        for (PillarElement* p : engine.FindComponents<PillarElement>(true)) {
            if (!p->Broken()) continue;
            p->SetupValue(1);
            if (Collider* c = p->GetComponent<Collider>()) c->SetEnabled(true);
            SetActive(p->showCasePart, true);
            if (p->healthText) p->healthText->GetEntity().SetActive(true);
        }
    }

    double PoolCopies() const {
        double n = 0;
        for (const auto& [name, copies] : BulletPool::instance->bulletPools)
            if (name != kBulletRowTemplate) n += static_cast<double>(copies.size());
        return n;
    }
    static constexpr const char* kBulletRowTemplate = "Bullet Row";
};

void BM_HeaviestGunFrame(benchmark::State& state) {
    GunRun run;
    for (int i = 0; i < 120; ++i) run.Frame();
    for (auto _ : state) run.Frame();
    state.counters["poolCopies"] = run.PoolCopies();
    state.counters["entities"] = static_cast<double>(run.engine.EntityCount());
}
BENCHMARK(BM_HeaviestGunFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A minute of game time of that fire, then the pool's size: bounded by what flies at once.
void BM_PoolAfterAMinuteOfFire(benchmark::State& state) {
    for (auto _ : state) {
        GunRun run;
        for (int i = 0; i < 60 * 60; ++i) run.Frame();
        state.counters["poolCopiesAfter60s"] = run.PoolCopies();
        for (int i = 0; i < 60 * 60; ++i) run.Frame();
        state.counters["poolCopiesAfter120s"] = run.PoolCopies();
    }
}
BENCHMARK(BM_PoolAfterAMinuteOfFire)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

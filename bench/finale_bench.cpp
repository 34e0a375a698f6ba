// The minigun finale held down, headless: the shipped level 4 with its finale grown to 30 enemies
// (half of them walking) and 5 driving tanks, the fire button held so a shot's ray is cast every
// frame. Timed: whole frames of the finale (physics, the walkers and tanks, the ray, camera).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "army/bullet_interactions.h"
#include "bench/game_bench.h"
#include "core/main_controller.h"
#include "finales/enemy_element.h"
#include "finales/mini_gun_heli_shooter.h"
#include "finales/sniper_collider_element.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"

namespace {

using namespace salvo;
using namespace salvo::bench;
namespace fs = std::filesystem;

// A content folder holding level 4 with the bench's crowd, and the default level beside it.
fs::path CrowdedContent() {
    // Its own name: other runs of the bench may share the temporary folder.
    fs::path dir = fs::temp_directory_path() / ("salvo-finale-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "levels");
    fs::path shipped = fs::path(ContentDir()) / "levels";
    fs::copy_file(shipped / "default.json", dir / "levels" / "default.json",
                  fs::copy_options::overwrite_existing);
    nlohmann::json level = nlohmann::json::parse(std::ifstream(shipped / "level_04.json"));
    nlohmann::json& finale = level["sniper"];
    finale["enemies"] = nlohmann::json::array();
    for (int i = 0; i < 30; ++i) {
        float x = -14.0f + 4.0f * static_cast<float>(i % 8), z = 20.0f + 4.0f * static_cast<float>(i / 8);
        nlohmann::json enemy = {{"position", {x, 0, z}}};
        if (i % 2) enemy["path"] = {{x + 3.0f, 0, z + 1.0f}};
        finale["enemies"].push_back(enemy);
    }
    finale["tanks"] = nlohmann::json::array();
    for (int i = 0; i < 5; ++i) {
        float z = 24.0f + 5.0f * static_cast<float>(i);
        finale["tanks"].push_back({{"path", {{-16, 0, z}, {16, 0, z}}}, {"speed", 2.0 + 0.3 * i}});
    }
    finale["targetKills"] = 35;
    std::ofstream(dir / "levels" / "level_04.json") << level.dump();
    return dir;
}

void BM_MinigunHeldFrame(benchmark::State& state) {
    fs::path content = CrowdedContent();
    setenv("SALVO_CONTENT_DIR", content.c_str(), 1);
    Engine engine;
    SetUpGame(engine);
    engine.LoadSceneNow(4);
    engine.Frame();
    MainController::instance->SetActionType(GameState::Gameplay);
    // The army's head meets the sniper collider; the finale opens after the bullet show.
    auto* sniper = engine.FindComponent<SniperColliderElement>();
    auto* head = engine.FindComponent<BulletInteractions>();
    head->OnTriggerContact(*sniper->GetEntity().GetComponent<Collider>());
    while (MainController::instance->GameState() != GameState::Shooting) engine.Frame();
    engine.Frame();
    auto* minigun = engine.FindComponent<MiniGunHeliShooter>();
    glm::vec2 button = minigun->scopeButton->GetComponent<RectTransform>()->ScreenCenter();
    engine.GetInput().PointerMove(button);
    engine.Frame();
    engine.GetInput().PointerDown(button);
    for (int i = 0; i < 60; ++i) engine.Frame();

    for (auto _ : state) engine.Frame();

    int standing = 0;
    for (EnemyElement* e : engine.FindComponents<EnemyElement>()) standing += !e->IsDead();
    state.counters["firing"] = minigun->_isScoped && engine.GetInput().GetMouseButton(0);
    state.counters["kills"] = minigun->_killCounter;
    state.counters["standing"] = standing;
    state.counters["entities"] = static_cast<double>(engine.EntityCount());
    unsetenv("SALVO_CONTENT_DIR");
    fs::remove_all(content);
}
BENCHMARK(BM_MinigunHeldFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

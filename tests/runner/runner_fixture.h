// A small runner scene: the progress keeper, the sound table, the screen's panels and labels, and
// a runner with `slots` pistol slots whose pistol is a plain test template. Tests call the
// components directly (contacts included) and step frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sound_clips.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runner/game_manager.h"
#include "runner/operation_type.h"
#include "runner/pistol.h"
#include "runner/player.h"
#include "runner/sound_manager.h"
#include "runner/ui_manager.h"

namespace salvo::testing {

// Gives the runner tests an engine with one empty scene, and builds the objects they need into it
// by hand. Build comes first: it sets ui and, when slots are asked for, player, and both pointers
// are null until then. Door and Tagged then add things to meet, Touch hands their collider
// straight to the player's contact handler, and Frames or RunFor let time pass. The remaining
// helpers read results back from the label, the panels, the log and the record of sounds.
inline constexpr double kFrame = Engine::kTick;
inline constexpr const char* kTestPistol = "TestPistol";

// How often the clip of that name has been started.
inline int Played(Engine& engine, const std::string& clip) {
    int n = 0;
    // The cast is unchecked and relies on the engine running with NullAudio, which keeps a history
    // of what was started. The clip name has to match exactly.
    for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History()) n += p.clip == clip ? 1 : 0;
    return n;
}

inline bool LogHas(Engine& engine, const std::string& text) {
    // A fragment is enough, so tests can look for the telling part of a line and leave out the
    // rest.
    for (const std::string& line : engine.GetLog().Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class RunnerTest : public ::testing::Test {
  protected:
    Engine engine;
    Player* player = nullptr;
    UiManager* ui = nullptr;

    // The scene's builder is empty, so loading scene 0 again gives a blank scene that the test has
    // to fill with another Build. The template's model is child 0 of the pistol, and tests reach
    // its renderer by that index.
    RunnerTest() {
        engine.Build().Add("Test", [](Scene&) {});
        engine.GetTemplates().Register(kTestPistol, [](Scene& s) -> Entity& {
            Entity& root = s.CreateEntity("Pistol");
            Entity& model = s.CreateEntity("Model", &root);
            model.AddComponent<MeshRenderer>();
            root.AddComponent<Pistol>();
            return root;
        });
    }

    Scene& SceneNow() { return engine.ActiveScene(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    // Seconds become ticks through the engine's own tick length, so waits stay right if that
    // length changes.
    void RunFor(double seconds) { Frames(static_cast<int>(engine.TicksFor(seconds))); }

    // The keeper, the sounds and the screen; and a runner with `slots` slots when asked.
    void Build(int slots = 4) {
        Scene& scene = SceneNow();
        Engine::BuildScope scope(engine);
        scene.CreateEntity("GameManager").AddComponent<GameManager>();
        auto& sounds = scene.CreateEntity("SoundManager").AddComponent<SoundManager>();
        for (const char* name :
             {"barrell", "wall", "enemy", "car_explosion", "openskin", "click", "collect_cube"})
            sounds.sounds.push_back({name, 1.0f, SoundClip(name), 1.0f, nullptr});
        Entity& canvas = scene.CreateEntity("Canvas");
        ui = &canvas.AddComponent<UiManager>();
        auto panel = [&](const char* name, bool shown) -> Entity& {
            Entity& e = scene.CreateEntity(name, &canvas);
            e.SetActive(shown);
            return e;
        };
        ui->swipe = panel("Swipe", true);
        ui->ingame = panel("InGame", false);
        ui->winpanel = panel("WinPanel", false);
        ui->losepanel = panel("LosePanel", false);
        ui->select_weapons = panel("Shop", false);
        auto label = [&](const char* name) -> Label& {
            return scene.CreateEntity(name, &canvas).AddComponent<Label>();
        };
        ui->counter = label("Count");
        ui->txt_mmoney = label("Coins");
        ui->level_nbr_txt = label("Level");
        ui->level_nbr_win_panel = label("WinLevel");
        // Returning here leaves player as it was: null on a first build, or still pointing at the
        // earlier scene's runner after a reload. Tests that use player need at least one slot.
        if (slots <= 0) return;
        Entity& runner = scene.CreateEntity("Player");
        auto& body = runner.AddComponent<RigidBody>();
        // Without this the runner could fall in a test that adds a physics world, since the scene
        // has no ground.
        body.useGravity = false;
        runner.AddComponent<BoxCollider>();
        player = &runner.AddComponent<Player>();
        Entity& row = scene.CreateEntity("Pistols", &runner);
        player->pistols_parent = row;
        for (int i = 0; i < slots; ++i) {
            Entity& slot = scene.CreateEntity("Slot" + std::to_string(i), &row);
            // Slots stand one unit apart along x, so a pistol's x tells which slot it took.
            slot.SetLocalPosition({static_cast<float>(i), 0.0f, 1.0f});
            player->pistols.push_back(slot);
        }
        // One weapon means that skin 0 is the only index with a template.
        player->weapons = {kTestPistol};
    }

    // A lone door of that operation, its first frame run.
    OperationType& Door(type_operation type, int number, const std::string& name = "Door") {
        OperationType* op;
        {
            Engine::BuildScope scope(engine);
            Entity& e = SceneNow().CreateEntity(name);
            e.SetTag("opera");
            e.AddComponent<BoxCollider>().isTrigger = true;
            op = &e.AddComponent<OperationType>();
        }
        // The frame comes before type and number are set, so nothing the door does on its first
        // frame can replace them. It also moves the whole scene on by one tick, which counts
        // towards anything being timed.
        engine.Frame();
        op->type = type;
        op->number = number;
        return *op;
    }

    // No physics step is involved. The collider is dereferenced unchecked, so whatever is touched
    // must have one, as the entities from Door and Tagged do.
    void Touch(Component& other) { player->OnTriggerContact(*other.GetEntity().GetComponent<Collider>()); }
    void Touch(Entity& other) { player->OnTriggerContact(*other.GetComponent<Collider>()); }

    // A tagged trigger to touch: a barrel, wall, finish or anything else the runner meets.
    Entity& Tagged(const std::string& tag, Entity* parent = nullptr) {
        // Unlike Door, this runs no frame; a test that adds a component to the entity steps the
        // frames itself.
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity(tag, parent);
        e.SetTag(tag);
        e.AddComponent<BoxCollider>().isTrigger = true;
        return e;
    }

    // Pistols shown and firing.
    int Shown() const {
        int n = 0;
        // Counts the pistols' own active flag, not the entity's state. The bare slots from Build
        // carry no Pistol, so this may be called only after the frames in which the player
        // replaces them.
        for (const Ref<Entity>& p : player->pistols) n += p->GetComponent<Pistol>()->active ? 1 : 0;
        return n;
    }
    std::string CountLabel() const { return ui->counter->Text(); }
    bool Showing(const Ref<Entity>& panel) const { return panel->ActiveSelf(); }
    PrefStore& Prefs() { return engine.Prefs(); }
};

}  // namespace salvo::testing

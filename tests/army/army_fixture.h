// A small army scene without physics: the state machine, the sounds, the pool and an army whose
// rows are the game's own row template (ten rounds, the first shown). Tests call the components
// directly and step frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "army/bullet_interactions.h"
#include "army/bullets_controller.h"
#include "army/bullets_row.h"
#include "core/main_controller.h"
#include "core/sound_clips.h"
#include "core/sounds_controller.h"
#include "gun/bullet_pool.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "scenes/army_templates.h"
#include "scenes/game_scenes.h"

namespace salvo::testing {

inline constexpr double kFrame = Engine::kTick;

class ArmyTest : public ::testing::Test {
  protected:
    Engine engine;
    BulletsController* army = nullptr;
    BulletInteractions* head = nullptr;
    LevelRowTemplate row;  // ten rounds, one shown

    // An army of `w` × `l` with `placed` rows in the scene (l when negative); runs its first frame.
    void Build(int w, int l, int placed = -1, int poolSize = 4) {
        RegisterArmyTemplates(engine, row);
        Scene& scene = engine.ActiveScene();
        {
            Engine::BuildScope scope(engine);
            scene.CreateEntity("GameManager").AddComponent<MainController>();
            BuildSounds(scene);
            auto& pool = scene.CreateEntity("BulletPool").AddComponent<BulletPool>();
            pool.bulletPrefabs = {kBulletRowTemplate};
            pool.poolSize = poolSize;

            Entity& root = scene.CreateEntity("Army");
            army = &root.AddComponent<BulletsController>();
            army->w = w;
            army->l = l;
            army->bulletRowPrefab = kBulletRowTemplate;
            army->bulletPrefab = kLooseBulletTemplate;
            Entity& lead = scene.CreateEntity("Head", &root);
            head = &lead.AddComponent<BulletInteractions>();
            for (int i = 0; i < (placed < 0 ? l : placed); ++i) {
                Entity& r = BuildBulletRow(scene, row);
                r.SetParent(&root, false);
                r.SetLocalPosition({0.0f, 0.0f, -0.7f * static_cast<float>(i + 1)});
            }
        }
        engine.Frame();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }

    int Rows() const { return static_cast<int>(army->_bulletRowsList.size()); }
    // Whether listed row i is still there and on (a spent row the pool does not hold is freed).
    bool RowOn(int i) const {
        const Ref<Entity>& r = army->_bulletRowsList.at(static_cast<size_t>(i));
        return r && r->ActiveSelf();
    }
    // Rounds switched on in listed row i.
    int Shown(int i) const {
        int n = 0;
        for (const Ref<Entity>& b :
             army->_bulletRowsList.at(static_cast<size_t>(i))->GetComponent<BulletsRow>()->childBullets)
            n += b->ActiveSelf();
        return n;
    }
    // Loose rounds spawned so far (they live at the scene's root).
    int LooseBullets() {
        int n = 0;
        for (Entity* e : engine.ActiveScene().Roots())
            n += e->Name() == kLooseBulletTemplate && !e->IsDestroying();
        return n;
    }
    int Played(std::string_view clip) {
        int n = 0;
        for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History()) n += p.clip == clip;
        return n;
    }
    GameState State() const { return MainController::instance->GameState(); }
    bool Logged(const std::string& line) {
        for (const std::string& l : engine.GetLog().Lines())
            if (l == line) return true;
        return false;
    }
};

}  // namespace salvo::testing

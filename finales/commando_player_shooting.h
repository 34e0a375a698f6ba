// The commando finale: the commando stands in cover; every release of the finger while the level
// is Shooting sends it out to its firing position, fires a ray from the main camera through the
// pointer's point half a second later, and brings it back. At half the kills a second wave runs
// in; at shotCapacity kills the level returns to Gameplay and the shooting environment closes.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class Animator;
class Camera;
class EnemyElement;
class Label;

class CommandoPlayerShooting : public Component {
  public:
    SALVO_KIND(CommandoPlayerShooting, Component);
    Animator* _animator = nullptr;
    Camera* _camera = nullptr;
    // Template of the second wave's enemies (carries an EnemyElement).
    std::string enemyPrefab;
    Ref<Entity> enemySpawnPos;
    // One enemy of the second wave per entry.
    std::vector<Ref<Entity>> enemyShootPos;
    Ref<Entity> playerShootPos;
    // A hint shown until the first kill (optional).
    Ref<Entity> shootHelp;
    int shotCapacity = 1;
    int _killCounter = 0;
    // Optional: the tally of enemies down against the target, kept as they fall.
    Label* targetTally = nullptr;
    glm::vec3 origPosition{0.0f};
    // Layers the shots can hit (all by default).
    uint32_t shotLayers = 0xffffffffu;
    // Optional: the finale's camera (an entity with a virtual camera). When no standing enemy is
    // in its view as the finale opens, it starts turned to the nearest one.
    Ref<Entity> viewCamera;

    Routine Shoot();
    Routine KillEnemy(EnemyElement& enemyElement);

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void OpenOnEnemies();
    void SendSecondWave();
    void ShowTally();
};

}  // namespace salvo

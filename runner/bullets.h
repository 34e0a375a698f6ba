// The pistols' bullets in flight. Each flies along world z at its pistol's speed for 1.2 seconds
// and is spent on the first wall, barrel, enemy, devil or car it hits (other things it passes
// through). A bullet is data, not an entity: a sensor of the physics world, which moves it and
// tests its way, and a copy of the scene's bullet mesh, drawn where it is.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <vector>

#include "platform/entity.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace salvo {

class Bullets : public Component, public SensorListener {
  public:
    SALVO_KIND(Bullets, Component);
    static constexpr float kLifeSeconds = 1.2f;
    // The sphere a bullet is tested as, and its physics layer.
    float radius = 0.4f;
    int layer = 0;
    // Draws the bullets, one copy each (optional): they are handed to it when it draws.
    Ref<MeshInstances> look;

    // A bullet from `position` along world z at `speed` units a second, drawn turned as `rotation`.
    void fire(glm::vec3 position, glm::quat rotation, float speed);
    // Spends every bullet in flight.
    void clear_all();
    // Where each bullet in flight is now, oldest first.
    std::vector<glm::vec3> in_flight() const;
    // What a bullet does to the collider it hit: counts down a wall, a barrel, the devil or the
    // car, or knocks an enemy over. Whether `other` takes bullets at all is takes_bullets.
    static bool takes_bullets(const Collider& other);
    static void strike(Collider& other);

    void OnSensorContact(SensorId sensor, Collider& other) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivate() override;

  private:
    struct Flying {
        SensorId sensor;
        glm::quat rotation;
        int64_t firedTick;  // the real tick it was fired in
        // The game tick at which it is spent unless it hit something: counted from the tick
        // after the one it was fired in.
        std::optional<int64_t> spentAt;
    };
    void spend(size_t index);
    // The bullets from this one on have no end tick yet: they were fired in the last tick or this.
    size_t _unsetFrom = 0;
    void show(std::vector<MeshInstances::Copy>& copies) const;
    // In the order they were fired, which is the order they end in.
    std::vector<Flying> _flying;
};

}  // namespace salvo

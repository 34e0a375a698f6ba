// The army's shots in flight. Each flies in a straight line from its muzzle to the point it was
// aimed at, in the flight time it was given, and waits there; it is spent by the first box or enemy
// it meets, or a second after it was fired. A shot is data, not an entity: a sensor of the physics
// world, moved where a straight tween would carry it, and a copy of each mesh of the shot's look.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/entity.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace salvo {

class VolleyShots : public Component, public SensorListener {
  public:
    SALVO_KIND(VolleyShots, Component);
    static constexpr float kLifeSeconds = 1.0f;
    // The sphere a shot is tested as, and its physics layer.
    float radius = 0.25f;
    int layer = 0;
    // The meshes of a shot's look: one copy of each a shot, handed to them when they draw.
    std::vector<Ref<MeshInstances>> looks;

    // A shot from `from` that reaches `to` after `seconds` (counted in ticks from the next one, as
    // a tween's), or stays where it was fired without a point to fly to.
    void Fire(glm::vec3 from, std::optional<glm::vec3> to, float seconds);
    // Where each shot in flight is now, oldest first.
    std::vector<glm::vec3> InFlight() const;

    void OnSensorContact(SensorId sensor, Collider& other) override;
    void OnFirstFrame() override;
    void OnLateFrame() override;
    void OnDeactivate() override;

  private:
    struct Shot {
        SensorId sensor;
        glm::vec3 from;
        std::optional<glm::vec3> to;
        int64_t flightTicks;
        int64_t firedGameTick;
        int64_t firedRealTick;
    };
    void Spend(size_t index);
    void Show(std::vector<MeshInstances::Copy>& copies) const;
    std::vector<Shot> _shots;
};

}  // namespace salvo

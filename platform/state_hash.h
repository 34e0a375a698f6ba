// A hash of the simulation's state, folded in at the end of every tick, so that two runs of one
// game (two builds, a run and its replay) can be compared tick by tick and the first tick where
// they part be named.
//
// Each tick that the game advances (not the ticks a full-screen ad holds still) folds in: the
// tick's number, the game time and time scale, the random generator's place in its stream, the
// number of entities, the active scene, the physics world's step, collider and body counts, every
// body's position, rotation, velocity and angular velocity, the sensors' count and each one's
// position and velocity, the position and rotation of every collider's entity, and the main
// camera's pose. Floats go in by their bits (every NaN as one), so the hash is equal only when the
// state is the same to the last bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"
#include "platform/physics.h"

namespace salvo {

class StateHash : public Subsystem {
  public:
    SALVO_KIND(StateHash, Subsystem);
    // The per-tick list keeps an hour of ticks (about 0.9 MB); the fold goes on past it.
    static constexpr size_t kKeptTicks = 60 * 60 * 60;

    explicit StateHash(Engine& engine) : _engine(engine) {}
    void EndTick() override;

    // The fold of every tick so far (a fixed start value before the first).
    uint64_t Value() const { return _value; }
    // The tick (the game's frame count) last folded in.
    int64_t Tick() const { return _tick; }
    // The low 32 bits of the fold after each tick, from the first tick on, at most kKeptTicks.
    const std::vector<uint32_t>& PerTick() const { return _perTick; }

    // Value() as 16 hexadecimal digits, and PerTick() as 8 a tick, in tick order.
    static std::string Hex(uint64_t value);
    static std::string TickHex(const std::vector<uint32_t>& perTick);
    // The reverse of TickHex (white space between the groups is allowed); nothing when `text` is
    // not a whole number of 8-digit groups.
    static std::optional<std::vector<uint32_t>> ParseTickHex(std::string_view text);
    // The first tick (1 is the first) at which two per-tick lists differ, over the ticks both hold;
    // nothing when they agree there.
    static std::optional<int64_t> FirstDifference(const std::vector<uint32_t>& a,
                                                  const std::vector<uint32_t>& b);

  private:
    void Fold(uint64_t word);
    void FoldFloat(float value);
    void FoldVec(glm::vec3 v);
    void FoldQuat(glm::quat q);

    Engine& _engine;
    uint64_t _value = 0x5A17'0D0C'0FFE'E5EDull;
    int64_t _tick = 0;
    std::vector<uint32_t> _perTick;
    // Reused from tick to tick.
    std::vector<PhysicsWorld::BodyState> _bodies;
    std::vector<std::pair<glm::vec3, glm::quat>> _colliders;
};

}  // namespace salvo

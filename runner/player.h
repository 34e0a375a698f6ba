// The runner: runs forward along z, is steered sideways by dragging, carries the row of pistols
// whose number is the count, and meets gates, obstacles, the devil and the finish line.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/entity.h"
#include "runner/operation_type.h"

namespace salvo {

class Car;
class OperationType;
class RigidBody;

class Player : public Component {
  public:
    SALVO_KIND(Player, Component);
    // Forward speed along world z, units per second.
    float speed_player = 16.0f;
    // Steering gain: 60 × the world units the runner moves sideways per screen pixel of drag.
    float horizontal_speed = 1.7f;
    Ref<RigidBody> rb;
    glm::vec2 presspos{0.0f}, actualpos{0.0f};
    // The count: the number of pistols in play.
    int counter = 1;
    // The countdown of the finale.
    float final_counter = 0.0f;
    Ref<Car> car_final;
    bool gamerun = false;
    bool is_final = false;
    Ref<Entity> pistols_parent;
    // The pistol slots, index 0 first: placeholders, replaced by copies on the first frame.
    std::vector<Ref<Entity>> pistols;
    // One pistol template per skin (template names), indexed by the active skin.
    std::vector<std::string> weapons;

    void instantiate_weapons();
    void manage_pistols();
    // Ends the run where it stands: no more running, steering, firing or contacts.
    void stop_run();
    // World units of sideways motion per screen pixel the finger moves.
    float steer_per_pixel() const;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnTriggerContact(Collider& other) override;

    // The skin whose pistols are spawned: the stored one, or 0 when it names no template.
    int SkinInUse() const;

    // Where a door's change rises over the runner (in its own frame), and how large it reads.
    static constexpr glm::vec3 kChangeAt{0.0f, 6.0f, 1.0f};
    static constexpr float kChangeScale = 3.0f;

  private:
    // A door's change said over the runner as it rises: "+12", "-5", "×3", "÷2".
    void show_change(type_operation type, int number);
    // The game tick before the finale's first frame: its countdown counts the ticks since.
    std::optional<int64_t> _finalFrom;
    void pistols_visible();
    void player_movements();
    void apply_gate(OperationType& gate);
    void lose(const std::string& why, const char* told);
};

}  // namespace salvo

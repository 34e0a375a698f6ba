// A gain or a loss said where it happens: its number rises from there and fades, green for a gain,
// red for a loss. Changes that follow one another within a moment add up on the same number.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/entity.h"

namespace salvo {

class Label;

class FloatingNumber : public Component {
  public:
    SALVO_KIND(FloatingNumber, Component);
    static constexpr float kLifeSeconds = 1.0f;
    // How long after its start a number still takes on a change that follows.
    static constexpr float kMergeSeconds = 0.35f;

    // A new number at `at`, turned as `rotation` (the way the labels there read), in the active
    // scene; `caption` follows the number ("+5 射速"). Given a parent, it travels with it.
    static FloatingNumber& Spawn(glm::vec3 at, glm::quat rotation, int value, const std::string& caption = "",
                                 Entity* parent = nullptr);
    // A change told in words of its own ("×3", "÷2"), green for a gain, red for a loss; it takes on
    // no change that follows.
    static FloatingNumber& SpawnText(glm::vec3 at, glm::quat rotation, const std::string& text, bool gain,
                                     Entity* parent = nullptr);
    // Adds a change that follows at once, when this number is still young and of the same sign.
    bool TryMerge(int more);
    int Value() const { return _value; }

    void OnFrame() override;

  private:
    void Show();
    Label* _label = nullptr;
    int _value = 0;
    int64_t _bornAt = 0;  // the game tick it was made in
    std::string _caption;
    // Set for a change told in words: shown as it is.
    std::string _told;
    bool _gain = true;
};

}  // namespace salvo

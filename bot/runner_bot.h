// A bot that plays the pistol runner through its real controls: it taps the start panel, holds
// and drags to steer toward the better door of each row (a hidden "?" door counts as what it
// might be on average, never as what it holds), shoots down what its pistols can break in time
// and steers around what they cannot. With `replay` it also spends its coins in the shop and
// goes on to the next run from the win or lose panel.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/entity.h"
#include "platform/scene.h"

namespace salvo {

class Player;

class RunnerBot : public Component {
  public:
    SALVO_KIND(RunnerBot, Component);
    // Play on: next or retry from the end panels, and buy and use skins when coins allow.
    bool replay = false;
    // False for a player who taps to start and never steers: the runner keeps to the middle.
    bool steers = true;
    // Seconds the bot looks at a screen before it taps, like a player reading it.
    float thinkSeconds = 0.5f;
    // Fastest pointer travel, in screen pixels a second of game time (alike at any frame rate).
    float maxDragPixelsPerSecond = 3600.0f;

    // What a door's label promises to a count: the count after passing it, as the player would
    // reckon it from the label. A hidden "?" door counts as the mean of what it may hold.
    static double Outcome(const std::string& label, int count);

    void OnFrame() override;

  private:
    // A tap on a UI element: pressed this frame, released the next.
    void Tap(Entity& element);
    bool Tapping();
    void Steer(Player& player);
    float ChooseX(Player& player);
    void Shop();

    int64_t _since = 0;  // the game tick the current screen was first seen in
    std::string _screen;
    int _tapPhase = 0;  // 1: pressed, waiting to release
    glm::vec2 _tapAt{0.0f};
    bool _holding = false;
    bool _shopDone = false;
    int _lastCount = 1;
    float _targetX = 0.0f;
    // The runner, found once it is in the scene.
    Ref<Player> _player;
};

// Puts a RunnerBot into a freshly built "levels" scene; other scenes are left as they are.
// Returns the bot, or null.
RunnerBot* AddRunnerBot(Scene& scene, bool replay, bool steers = true);

}  // namespace salvo

// Animation playback by name: triggers and states. Clips are code: a clip is a function that
// animates its entity (usually with tweens) when the trigger fires or the state plays.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/entity.h"

namespace salvo {

class Animator : public Component {
  public:
    SALVO_KIND(Animator, Component);
    using Clip = std::function<void(Entity&)>;
    std::map<std::string, Clip, std::less<>> clips;

    void SetTrigger(const std::string& name);
    void Play(const std::string& state);
    const std::string& CurrentState() const { return _state; }
    // Every trigger and state played, in order.
    const std::vector<std::string>& History() const { return _history; }

  private:
    void Run(const std::string& name);
    std::string _state;
    std::vector<std::string> _history;
};

}  // namespace salvo

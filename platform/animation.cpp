/*
 * Logs each requested name, then runs the clip filed under it, if there is one, on the animator's
 * own entity.
 */
#include "platform/animation.h"

namespace salvo {

SALVO_DEFINE_KIND(Animator);

void Animator::Run(const std::string& name) {
    _history.push_back(name);
    auto it = clips.find(name);
    if (it != clips.end() && it->second) it->second(GetEntity());
}

void Animator::SetTrigger(const std::string& name) {
    Run(name);
}

void Animator::Play(const std::string& state) {
    _state = state;
    Run(state);
}

}  // namespace salvo

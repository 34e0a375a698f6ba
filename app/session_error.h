// The one error of a run's start and of a scene that cannot load: its message is one line for
// standard error, and the exit code is 2.
#pragma once

#include <stdexcept>
#include <string>

namespace salvo {

class SessionError : public std::runtime_error {
  public:
    // `storeUnusable`: the preference store's file is there but cannot be used (damaged, or
    // another program's), so a host that can offer a new store may ask the player.
    explicit SessionError(const std::string& what, bool storeUnusable = false)
        : std::runtime_error(what), _storeUnusable(storeUnusable) {}
    bool StoreUnusable() const { return _storeUnusable; }

  private:
    bool _storeUnusable;
};

}  // namespace salvo

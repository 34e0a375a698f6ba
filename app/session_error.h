// The one error of a run's start and of a scene that cannot load: its message is one line for
// standard error, and the exit code is 2.
#pragma once

#include <stdexcept>

namespace salvo {

class SessionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace salvo

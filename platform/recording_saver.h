// A run that writes down its input (a recording) and lets the player save what it holds so far,
// from the settings: the engine knows nothing of recordings, only that this run can save one.
#pragma once

#include <functional>
#include <utility>

#include "platform/loop.h"

namespace salvo {

class RecordingSaver : public Subsystem {
  public:
    SALVO_KIND(RecordingSaver, Subsystem);
    explicit RecordingSaver(std::function<void()> save) : _save(std::move(save)) {}
    void Save() { _save(); }

  private:
    std::function<void()> _save;
};

}  // namespace salvo

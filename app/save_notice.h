// Tells the player, once per run of failed saves, that progress is kept and saved later: a toast
// at the start of the next frame and a line in the log.
#pragma once

#include <string>

#include "platform/loop.h"

namespace salvo {

class SaveNotice : public Subsystem {
  public:
    SALVO_KIND(SaveNotice, Subsystem);
    // Listens to the engine's preference store.
    explicit SaveNotice(Engine& engine);
    ~SaveNotice() override;
    void AfterInput() override;

  private:
    Engine& _engine;
    bool _due = false;
};

}  // namespace salvo

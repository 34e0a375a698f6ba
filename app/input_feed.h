// The run's input from outside the game, tick by tick: a script's events, due by the end of the
// tick, go into the engine's input just before the tick's snapshot.
#pragma once

#include "app/input_script.h"
#include "platform/loop.h"

namespace salvo {

class InputFeed : public Subsystem {
  public:
    InputFeed(Engine& engine, InputScript script) : _engine(engine), _script(std::move(script)) {}
    void BeforeInput() override;

  private:
    Engine& _engine;
    InputScript _script;
};

}  // namespace salvo

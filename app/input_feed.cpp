#include "app/input_feed.h"

namespace salvo {

void InputFeed::BeforeInput() {
    // The clocks have already moved to the end of this tick.
    _script.Feed(_engine, _engine.GetTime().time);
}

}  // namespace salvo

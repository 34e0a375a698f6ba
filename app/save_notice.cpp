#include "app/save_notice.h"

#include "AdEvent/ad_event_utils.h"
#include "core/texts.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace salvo {

SALVO_DEFINE_KIND(SaveNotice);

namespace {
constexpr float kToastSeconds = 2.0f;
}

SaveNotice::SaveNotice(Engine& engine) : _engine(engine) {
    // A failed save can come in the middle of a component's frame tick: the log hears of it at
    // once, the toast waits for the frame's start.
    engine.Prefs().SetFailureListener([this](const std::string& line) {
        _engine.GetLog().Write(line);
        _due = true;
    });
}

SaveNotice::~SaveNotice() {
    _engine.Prefs().SetFailureListener(nullptr);
}

void SaveNotice::AfterInput() {
    if (!_due) return;
    _due = false;
    AdEventUtils::Notify(texts::kSaveFailed, kToastSeconds);
}

}  // namespace salvo

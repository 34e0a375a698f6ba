/*
 * Taps at most one button, then stays idle: successive frames wait, press and release, with the
 * progress kept in _since, _pressed and _done.
 */
#include "bot/menu_bot.h"

#include "core/scene_indices.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(MenuBot);

std::string MenuBot::Target() const {
    const std::string& scene = GetEntity().GetScene().Name();
    if (scene == kStartSceneName) return "Canvas/AgreeForm/Panel/Agree";
    if (scene == kMainSceneName) return "Canvas/StartButton";
    return "";
}

void MenuBot::OnFrame() {
    if (_done) return;
    Engine& engine = GetEngine();
    Input& input = engine.GetInput();
    const int64_t now = engine.GetTime().gameTicks;
    // The wait runs from the first frame handled here; tick 0 is a valid start, so only a negative
    // value means unset.
    if (_since < 0) _since = now;
    if (_pressed) {
        // The release a frame after the press makes the click.
        input.PointerUp(_at);
        _done = true;
        return;
    }
    if (now - _since < engine.TicksFor(thinkSeconds)) return;
    std::string path = Target();
    Entity* button = path.empty() ? nullptr : engine.Find(path);
    auto* rect = button ? button->GetComponent<RectTransform>() : nullptr;
    // Checked once, after the wait: a button missing or hidden at that moment, or a scene without
    // a path, ends the attempt for good.
    if (!rect || !button->ActiveInHierarchy()) {
        LogLine("autoplay: nothing to tap on " + GetEntity().GetScene().Name());
        _done = true;
        return;
    }
    LogLine("autoplay: tapping " + path);
    // Kept so the next frame's release lands exactly where the press did.
    _at = rect->ScreenCenter();
    input.PointerMove(_at);
    input.PointerDown(_at);
    _pressed = true;
}

}  // namespace salvo

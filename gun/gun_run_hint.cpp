#include "gun/gun_run_hint.h"

#include "gun/gun_movement.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"

namespace salvo {

SALVO_DEFINE_KIND(GunRunHint);

void GunRunHint::OnFirstFrame() {
    SetActive(hint, false);
    _done = GetEngine().Prefs().GetInt(kSeenKey, 0) != 0;
}

void GunRunHint::OnFrame() {
    if (_done) return;
    if (!_shown) {
        GunMovement* movement = gun.Get();
        if (!movement || !movement->_canMove) return;
        _shown = true;
        SetActive(hint, true);
        // Seen once is enough: stored as it shows, so a level left at once does not show it again.
        GetEngine().Prefs().SetInt(kSeenKey, 1);
        _shownAt = GetEngine().GetTime().gameTicks;
        return;
    }
    const Engine& engine = GetEngine();
    const int64_t age = engine.GetTime().gameTicks - _shownAt;
    const Input& input = GetEngine().GetInput();
    // A finger already dragging lets it go sooner, but never before it can be read.
    bool dragging = input.GetMouseButton() && input.GetAxis("Mouse X") != 0.0f;
    if (age >= engine.TicksFor(seconds) || (age >= engine.TicksFor(kLeastSeconds) && dragging)) Hide();
}

void GunRunHint::Hide() {
    _done = true;
    SetActive(hint, false);
}

}  // namespace salvo

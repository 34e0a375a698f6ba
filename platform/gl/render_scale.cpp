#include "platform/gl/render_scale.h"

#include <algorithm>
#include <cmath>

namespace salvo {

void RenderScale::Restart() {
    _since = 0;
    _paced = 0;
    _average = 0.0;
}

float RenderScale::Update(double frameMs) {
    if (!(frameMs > 0.0) || !std::isfinite(frameMs)) return Scale();
    // A stall (a scene loading, the page hidden) says nothing of the GPU's pace.
    if (frameMs > kStallMs) return Scale();
    // A tenth of each frame: a few frames' mean, so one slow frame does not move the scale.
    _average = _average == 0.0 ? frameMs : _average * 0.9 + frameMs * 0.1;
    ++_since;
    _paced = _average <= kPacedMs ? _paced + 1 : 0;
    if (_downBlocked > 0) --_downBlocked;
    if (_beforeDown > 0.0 && _since >= kSettleFrames) {
        // The last step down, judged once its frames have settled.
        const bool paid = _average < _beforeDown * 0.9;
        _beforeDown = 0.0;
        if (!paid) {
            _longAtAnyScale = true;
            --_steps;
            _downBlocked = kLongestProbeFrames;
            _lastWasUp = false;
            Restart();
            return Scale();
        }
    }
    const int lowest = static_cast<int>(std::lround((1.0f - kLowest) / kStep));
    if (_steps == lowest && _average > kLongMs && _since >= kSettleFrames) _longAtAnyScale = true;
    if (_average > kLongMs && _since >= kSettleFrames && _steps < lowest && _downBlocked == 0) {
        // A step up that made the frames long again is tried later next time.
        if (_lastWasUp) _probeWait = std::min(_probeWait * 2, kLongestProbeFrames);
        _beforeDown = _average;
        ++_steps;
        _lastWasUp = false;
        Restart();
        return Scale();
    }
    // A step up that kept the pace as long as it waited for holds: the next waits as the first.
    if (_lastWasUp && _since >= _probeWait) {
        _lastWasUp = false;
        _probeWait = kFirstProbeFrames;
    }
    if (_paced >= _probeWait && _steps > 0) {
        --_steps;
        _lastWasUp = true;
        Restart();
    }
    return Scale();
}

}  // namespace salvo

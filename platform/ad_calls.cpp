/*
 * Names the ad kinds and keeps a bounded list of requests beside counts that never shrink.
 */
#include "platform/ad_calls.h"

namespace salvo {

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::TreasureBox:
            return "treasure box";
        case AdKind::RewardedVideo:
            return "rewarded video";
    }
    return "?";
}

AdCall& AdCallLog::Add(AdCall call) {
    // Counted first, because the move below takes `call.what` away.
    ++_counts[call.what];
    ++_total;
    _calls.push_back(std::move(call));
    // After 501 requests the list holds 500, while Total() still gives 501.
    if (_calls.size() > kKept) _calls.pop_front();
    return _calls.back();
}

size_t AdCallLog::Count(std::string_view what) const {
    auto it = _counts.find(what);
    return it == _counts.end() ? 0 : it->second;
}

size_t AdCallLog::Shown(std::string_view what) const {
    auto it = _shown.find(what);
    return it == _shown.end() ? 0 : it->second;
}

}  // namespace salvo

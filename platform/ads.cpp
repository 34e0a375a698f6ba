#include "platform/ads.h"

#include <algorithm>

#include "platform/clear_data_dialog.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/ticks.h"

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

AdService::Call& AdService::Record(std::string what, std::vector<std::string> args) {
    Call call;
    call.what = std::move(what);
    call.args = std::move(args);
    if (Engine::Exists()) {
        Engine& engine = Engine::Get();
        call.time = engine.GetTime().time;
        call.gameTick = engine.GetTime().gameTicks;
        call.scene = engine.ActiveScene().Name();
    }
    ++_counts[call.what];
    ++_totalCalls;
    _calls.push_back(std::move(call));
    if (_calls.size() > kKeptCalls) _calls.pop_front();
    return _calls.back();
}

bool AdService::BoxAllowedHere() const {
    if (pacing.treasureBoxScenes.empty()) return true;
    if (!Engine::Exists()) return false;
    const std::string& scene = Engine::Get().ActiveScene().Name();
    return std::find(pacing.treasureBoxScenes.begin(), pacing.treasureBoxScenes.end(), scene) !=
           pacing.treasureBoxScenes.end();
}

std::string AdService::DeclineReason(AdKind kind) const {
    switch (kind) {
        case AdKind::RewardedVideo:
            // The player asked for it, and a reward hangs on it: it is always shown.
            return "";
        case AdKind::TreasureBox:
            return BoxAllowedHere() ? "" : "scene";
        case AdKind::Interstitial:
            break;
    }
    if (!pacing.gracePreference.empty()) {
        // Nothing stored yet is a player who has not got there.
        bool graceOver = false;
        if (Engine::Exists()) {
            PrefStore& prefs = Engine::Get().Prefs();
            graceOver = prefs.HasKey(pacing.gracePreference) &&
                        prefs.GetInt(pacing.gracePreference, 0) >= pacing.graceEndsAt;
        }
        if (!graceOver) return "grace";
    }
    if (_lastFullScreen && Engine::Exists() &&
        Engine::Get().GetTime().gameTicks - *_lastFullScreen < TicksFor(pacing.minIntervalSeconds))
        return "interval";
    if (pacing.capPerSession && _interstitialsShown >= *pacing.capPerSession) return "cap";
    return "";
}

void AdService::Request(AdKind kind, std::vector<std::string> args) {
    Call& call = Record(AdKindName(kind), args);
    call.isAd = true;
    call.declined = DeclineReason(kind);
    call.shown = call.declined.empty();
    if (!call.shown) return;
    ++_shownCounts[call.what];
    if (kind != AdKind::TreasureBox) _lastFullScreen = call.gameTick;
    if (kind == AdKind::Interstitial) ++_interstitialsShown;
    Show(kind, args);
}

void AdService::ShowOwnVideo(const std::string& what, std::vector<std::string> args) {
    Call& call = Record(what, args);
    call.isAd = true;
    call.shown = true;
    ++_shownCounts[call.what];
    _lastFullScreen = call.gameTick;
    Show(AdKind::RewardedVideo, args);
}

int64_t AdService::TicksFor(double seconds) const {
    return salvo::TicksFor(seconds, _tickSeconds);
}

void AdService::Subscribe(const std::string& key, Handler handler) {
    _handlers[key] = std::move(handler);
}

void AdService::Unsubscribe(const std::string& key) {
    _handlers.erase(key);
}

void AdService::DeliverMessages() {
    // Only what was queued before this call: a handler that asks for more waits a frame.
    size_t count = _outbox.size();
    for (size_t i = 0; i < count && !_outbox.empty(); ++i) {
        std::string key = std::move(_outbox.front());
        _outbox.pop_front();
        auto it = _handlers.find(key);
        if (it == _handlers.end()) continue;
        Handler handler = it->second;  // a copy: the handler may unsubscribe itself
        handler(key);
    }
}

void AdService::ShowPage(Page page) {
    if (page != Page::ClearPackageData || !Engine::Exists()) return;
    ShowClearDataDialog(Engine::Get(), texts.clearData, [this] { Record("package data cleared"); });
}

size_t AdService::CountCalls(std::string_view what) const {
    auto it = _counts.find(what);
    return it == _counts.end() ? 0 : it->second;
}

size_t AdService::CountShown(std::string_view what) const {
    auto it = _shownCounts.find(what);
    return it == _shownCounts.end() ? 0 : it->second;
}

void ScriptedAdService::Show(AdKind kind, const std::vector<std::string>& args) {
    // The treasure-box offer is a small icon, not a cover: the game goes on beside it.
    if (kind == AdKind::TreasureBox) return;
    _pays = kind == AdKind::RewardedVideo && _answer == Answer::Reward && !args.empty();
    _payKey = _pays ? args.front() : std::string();
    if (adSeconds <= 0.0) {
        Closed();
        return;
    }
    _closesAt = Clock() + TicksFor(adSeconds);
}

void ScriptedAdService::Update(int64_t clock) {
    if (_closesAt && clock >= *_closesAt) Closed();
}

void ScriptedAdService::Closed() {
    _closesAt.reset();
    if (_pays) Report(_payKey);
    _pays = false;
}

AdService& Ads() {
    return Engine::Get().Ads();
}

}  // namespace salvo

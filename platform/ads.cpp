#include "platform/ads.h"

#include "platform/clear_data_dialog.h"
#include "platform/loop.h"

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

void AdService::Request(AdKind kind, std::vector<std::string> args) {
    Record(AdKindName(kind), args);
    Show(kind, args);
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

void ScriptedAdService::Show(AdKind kind, const std::vector<std::string>& args) {
    if (kind == AdKind::RewardedVideo && _answer == Answer::Reward && !args.empty()) Report(args.front());
}

AdService& Ads() {
    return Engine::Get().Ads();
}

}  // namespace salvo

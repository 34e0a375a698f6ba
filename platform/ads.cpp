/*
 * Takes an ad request from the game to the screen: it is logged, put to the pacer, and handed to
 * the virtual Show unless declined. Pages and the service's own videos use the same log but are
 * not put to Decline. Log entries and pacing read the same attached clock, and both see tick 0
 * without one.
 */
#include "platform/ads.h"

#include "platform/clear_data_dialog.h"
#include "platform/scene.h"
#include "platform/ticks.h"

namespace salvo {

AdMoment AdService::Now() const {
    AdMoment now;
    now.gameTick = _context.time ? _context.time->gameTicks : 0;
    now.tickSeconds = _tickSeconds;
    now.scene = _scene;
    return now;
}

AdCall& AdService::Record(std::string what, std::vector<std::string> args) {
    AdCall call;
    call.what = std::move(what);
    call.args = std::move(args);
    if (_context.time) {
        call.time = _context.time->time;
        call.gameTick = _context.time->gameTicks;
    }
    call.scene = _scene;
    return _calls.Add(std::move(call));
}

void AdService::Request(AdKind kind, std::vector<std::string> args) {
    // `call` refers to the entry inside the log, so the outcome written below lands there.
    AdCall& call = Record(AdKindName(kind), args);
    call.isAd = true;
    const AdMoment now = Now();
    // An interstitial's first argument is where the game asks for it (its placement).
    const std::string placement = args.empty() ? std::string() : args.front();
    _pacer.Asked(kind, placement, now);
    call.declined = _pacer.Decline(kind, placement, now, _context.prefs);
    call.shown = call.declined.empty();
    if (!call.shown) return;
    _calls.CountShown(call.what);
    // The log and the pacer are updated before Show, so a request made from within it is judged
    // with this ad counted.
    _pacer.Shown(kind, now);
    Show(kind, args);
}

void AdService::ShowOwnVideo(const std::string& what, std::vector<std::string> args) {
    AdCall& call = Record(what, args);
    call.isAd = true;
    call.shown = true;
    _calls.CountShown(call.what);
    _pacer.Shown(AdKind::RewardedVideo, Now());
    Show(AdKind::RewardedVideo, args);
}

void AdService::OpenPage(AdPage page) {
    Record(AdPageName(page));
    ShowPage(page);
}

int64_t AdService::TicksFor(double seconds) const {
    // The qualifier reaches the free function; the bare name would find this one-argument member.
    return salvo::TicksFor(seconds, _tickSeconds);
}

void AdService::ShowPage(AdPage page) {
    // The overlay is tested because Overlay() dereferences it.
    if (page != AdPage::ClearPackageData || !_context.overlay) return;
    ShowClearDataDialog(Overlay().GetEngine(), texts.clearData, [this] { Record("package data cleared"); });
}

}  // namespace salvo

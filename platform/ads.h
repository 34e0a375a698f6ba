// The outside ad and player-compliance service, as the game sees it.
//
// The game asks for interstitials, treasure-box ads and rewarded videos with an argument list
// (for a rewarded video, the first argument is the reward key). When a rewarded video pays out,
// the service sends the key back on its native-message channel; the handler subscribed under
// that key is called with it, always on the frame thread, at the frame's input step.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_pacing.h"

namespace salvo {

class SimulatedAdService;

enum class AdKind { Interstitial, TreasureBox, RewardedVideo };
const char* AdKindName(AdKind kind);

// What the confirmation before clearing the application's data says.
struct ClearDataTexts {
    std::string title;
    std::string warning;
    std::string cancel;
    std::string confirm;
};

// Everything a service that shows its ads and pages on screen writes there. The engine knows no
// language: the game fills these in when it registers.
struct AdServiceTexts {
    std::string close;  // the caption of the button that closes an ad or a page
    std::string rewardedTitle;
    std::string rewardedBody;
    std::string noRewardBody;  // the body of a rewarded video asked for without a reward key
    std::string interstitialTitle;
    std::string treasureBoxTitle;
    std::string treasureBoxCaption;  // the word under the treasure-box offer's chest
    std::string placeholderBody;     // the body of an interstitial or a treasure-box ad
    std::string privacyTitle;
    std::string privacyBody;
    std::string customerServiceTitle;
    std::string customerServiceBody;
    std::string moreGamesTitle;
    std::string moreGamesBody;
    ClearDataTexts clearData;
};

// The service decides what it shows: it paces interstitials (AdPacing), keeps its treasure-box
// offer to the scenes it was given, and answers a request it declines as a real service does:
// nothing is shown and nothing is paid. Every request is kept, shown or not, in the order made.
// A full-screen ad (an interstitial or a rewarded video) covers the game: while CoversScreen()
// the engine runs no game tick, and the service's own clock (Advance) still runs.
class AdService {
  public:
    using Handler = std::function<void(const std::string& message)>;

    virtual ~AdService() = default;

    AdServiceTexts texts;
    AdPacing pacing = AdPacing::ShowEverything();

    void Request(AdKind kind, std::vector<std::string> args);
    // One handler per key; subscribing again replaces it. Unsubscribing an unknown key does nothing.
    void Subscribe(const std::string& key, Handler handler);
    void Unsubscribe(const std::string& key);
    bool IsSubscribed(const std::string& key) const { return _handlers.count(key) != 0; }
    size_t SubscriptionCount() const { return _handlers.size(); }

    enum class Page { PrivacyPolicy, CustomerService, MoreGames, ClearPackageData };
    void OpenPrivacyPolicy() { Open(Page::PrivacyPolicy, "privacy policy"); }
    void OpenCustomerService() { Open(Page::CustomerService, "customer service"); }
    void OpenMoreGames() { Open(Page::MoreGames, "more games"); }
    // Asks the player first (a dialog that confirms or cancels); only a confirmation deletes the data,
    // which is recorded as "package data cleared", and restarts on the first scene.
    void ClearPackageData() { Open(Page::ClearPackageData, "clear package data"); }
    void HideLoadingPanel() { Record("hide loading panel"); }
    void DisableLogCanvas() { Record("disable log canvas"); }

    // Queues a reward report for `key`; it reaches its handler at the next DeliverMessages.
    void Report(std::string key) { _outbox.push_back(std::move(key)); }
    // Called by the engine on the frame thread: hands queued reports to their handlers.
    void DeliverMessages();
    // The service's own clock counts the engine's ticks: Advance is called at every tick, whether
    // or not the game ran, so what it shows counts down while the game stands still. Its seconds
    // (how long an ad stays up, how far apart interstitials come) become ticks of the length the
    // engine gives it.
    void SetTickLength(double seconds) { _tickSeconds = seconds; }
    void Advance() { Update(++_clock); }
    int64_t Clock() const { return _clock; }
    int64_t TicksFor(double seconds) const;
    // Whether a full-screen ad is on screen now: the game stands still under it.
    virtual bool CoversScreen() const { return false; }
    // Ticks of the service's clock the full-screen ad on screen has been up (0 without one).
    virtual int64_t AdOpenTicks() const { return 0; }
    // This service as the one that shows its ads over the game's own screen, or null for another.
    virtual SimulatedAdService* AsSimulated() { return nullptr; }

    struct Call {
        std::string what;  // "interstitial", "treasure box", "rewarded video" or a page's name
        std::vector<std::string> args;
        double time = 0.0;     // game time of the request, in seconds
        int64_t gameTick = 0;  // and in game ticks
        std::string scene;     // the active scene's name then
        bool isAd = false;     // an ad request (then `shown` and `declined` say what became of it)
        bool shown = false;
        std::string declined;  // why not: "interval", "grace", "cap" or "scene"
    };
    // The last kKeptCalls requests, oldest first: a long run keeps no more.
    static constexpr size_t kKeptCalls = 500;
    const std::deque<Call>& Calls() const { return _calls; }
    // Requests of that kind since the start (kept or not), of every kind, and shown ads of a kind.
    size_t CountCalls(std::string_view what) const;
    size_t TotalCalls() const { return _totalCalls; }
    size_t CountShown(std::string_view what) const;

  protected:
    // What the service does with a request it shows, after it has been recorded.
    virtual void Show(AdKind kind, const std::vector<std::string>& args) = 0;
    // Lets the service advance what it shows (a countdown) to its clock's reading.
    virtual void Update(int64_t clock) { (void)clock; }
    // What the service shows for one of its pages: by default nothing, but the confirmation
    // before clearing the data.
    virtual void ShowPage(Page page);
    Call& Record(std::string what, std::vector<std::string> args = {});
    // Whether the treasure-box offer may be on screen in the active scene.
    bool BoxAllowedHere() const;
    // The service shows a rewarded video of its own accord (its treasure-box offer was tapped):
    // recorded as the service's, and keeping full-screen ads apart like any other.
    void ShowOwnVideo(const std::string& what, std::vector<std::string> args);

  private:
    // Why the service would not show `kind` now; empty when it would.
    std::string DeclineReason(AdKind kind) const;
    void Open(Page page, std::string what) {
        Record(std::move(what));
        ShowPage(page);
    }
    std::map<std::string, Handler> _handlers;
    std::deque<std::string> _outbox;
    std::deque<Call> _calls;
    std::map<std::string, size_t, std::less<>> _counts;
    std::map<std::string, size_t, std::less<>> _shownCounts;
    size_t _totalCalls = 0;
    int64_t _clock = 0;
    double _tickSeconds = 1.0 / 60.0;
    // The game tick of the last full-screen ad shown; none yet.
    std::optional<int64_t> _lastFullScreen;
    int _interstitialsShown = 0;
};

// Answers every rewarded video: paid out (Reward) or closed early (Close). A full-screen ad it
// shows stays open `adSeconds` of the service's own time (0: it closes at once); a rewarded video
// pays out when it closes. The treasure-box offer has nothing on screen to tap.
class ScriptedAdService : public AdService {
  public:
    enum class Answer { Reward, Close };
    explicit ScriptedAdService(Answer answer = Answer::Close) : _answer(answer) {}
    void SetAnswer(Answer answer) { _answer = answer; }
    double adSeconds = 0.0;
    bool CoversScreen() const override { return _closesAt.has_value(); }

  protected:
    void Show(AdKind kind, const std::vector<std::string>& args) override;
    void Update(int64_t clock) override;

  private:
    void Closed();
    Answer _answer;
    std::optional<int64_t> _closesAt;  // the service's tick
    std::string _payKey;               // the key a rewarded video being shown pays when it closes
    bool _pays = false;
};

// The running engine's ad service.
AdService& Ads();

}  // namespace salvo

// The outside ad and player-compliance service, as the game sees it.
//
// The game asks for interstitials, treasure-box ads and rewarded videos with an argument list
// (for a rewarded video, the first argument is the reward key). When a rewarded video pays out,
// the service sends the key back on its native-message channel; the handler subscribed under
// that key is called with it, always on the frame thread, at the frame's input step.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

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
    std::string interstitialTitle;
    std::string treasureBoxTitle;
    std::string placeholderBody;  // the body of an interstitial or a treasure-box ad
    std::string privacyTitle;
    std::string privacyBody;
    std::string customerServiceTitle;
    std::string customerServiceBody;
    std::string moreGamesTitle;
    std::string moreGamesBody;
    ClearDataTexts clearData;
};

class AdService {
  public:
    using Handler = std::function<void(const std::string& message)>;

    virtual ~AdService() = default;

    AdServiceTexts texts;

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
    // Lets the service advance anything it shows (a countdown); called once a frame.
    virtual void Update(double realTime) { (void)realTime; }

    struct Call {
        std::string what;  // "interstitial", "treasure box", "rewarded video" or a page's name
        std::vector<std::string> args;
    };
    // The last kKeptCalls requests, oldest first: a long run keeps no more.
    static constexpr size_t kKeptCalls = 500;
    const std::deque<Call>& Calls() const { return _calls; }
    // Requests of that kind since the start, and of every kind, kept or not.
    size_t CountCalls(std::string_view what) const;
    size_t TotalCalls() const { return _totalCalls; }

  protected:
    // What the service does with a request, after it has been recorded.
    virtual void Show(AdKind kind, const std::vector<std::string>& args) = 0;
    // What the service shows for one of its pages: by default nothing, but the confirmation
    // before clearing the data.
    virtual void ShowPage(Page page);
    void Record(std::string what, std::vector<std::string> args = {}) {
        ++_counts[what];
        ++_totalCalls;
        _calls.push_back({std::move(what), std::move(args)});
        if (_calls.size() > kKeptCalls) _calls.pop_front();
    }

  private:
    void Open(Page page, std::string what) {
        Record(std::move(what));
        ShowPage(page);
    }
    std::map<std::string, Handler> _handlers;
    std::deque<std::string> _outbox;
    std::deque<Call> _calls;
    std::map<std::string, size_t, std::less<>> _counts;
    size_t _totalCalls = 0;
};

// Answers every rewarded video at once: paid out (Reward) or closed early (Close). Interstitials
// and treasure-box ads close at once.
class ScriptedAdService : public AdService {
  public:
    enum class Answer { Reward, Close };
    explicit ScriptedAdService(Answer answer = Answer::Close) : _answer(answer) {}
    void SetAnswer(Answer answer) { _answer = answer; }

  protected:
    void Show(AdKind kind, const std::vector<std::string>& args) override;

  private:
    Answer _answer;
};

// The running engine's ad service.
AdService& Ads();

}  // namespace salvo

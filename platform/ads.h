// The outside ad and player-compliance service, as the game sees it.
//
// The game asks for interstitials, treasure-box ads and rewarded videos with an argument list
// (for a rewarded video, the first argument is the reward key). The service decides what it shows
// (its pacing, ad_pacer.h), keeps every request in its call log (ad_calls.h), pays rewarded videos
// back on its reward channel (reward_channel.h) and opens its pages (ad_pages.h). It looks nothing
// up for itself: the engine gives it the game's clock, the store and the scene to build in when it
// is attached, and says which scene opens at each load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ad_calls.h"
#include "platform/ad_pacer.h"
#include "platform/ad_pages.h"
#include "platform/ad_texts.h"
#include "platform/game_time.h"
#include "platform/reward_channel.h"

namespace salvo {

class PrefStore;
class Scene;
class SimulatedAdService;

// What the engine gives the ad service it runs, for as long as it runs.
struct AdServiceContext {
    const Time* time = nullptr;        // the game's clock: when a request is made
    const PrefStore* prefs = nullptr;  // read for a new player's grace
    Scene* overlay = nullptr;          // where a service that shows things builds them
};

// A full-screen ad (an interstitial or a rewarded video) covers the game: while CoversScreen() the
// engine runs no game tick, and the service's own clock (Advance) still runs.
class AdService {
  public:
    virtual ~AdService() = default;

    AdServiceTexts texts;

    // Given by the engine once, before anything is asked of the service.
    void Attach(const AdServiceContext& context) { _context = context; }
    // Told by the engine at every scene load.
    void SceneOpened(std::string name) { _scene = std::move(name); }

    void Request(AdKind kind, std::vector<std::string> args);
    void OpenPage(AdPage page);
    void OpenPrivacyPolicy() { OpenPage(AdPage::PrivacyPolicy); }
    void OpenCustomerService() { OpenPage(AdPage::CustomerService); }
    void OpenMoreGames() { OpenPage(AdPage::MoreGames); }
    // Asks the player first (a dialog that confirms or cancels); only a confirmation deletes the data,
    // which is recorded as "package data cleared", and restarts on the first scene.
    void ClearPackageData() { OpenPage(AdPage::ClearPackageData); }
    void HideLoadingPanel() { Record("hide loading panel"); }
    void DisableLogCanvas() { Record("disable log canvas"); }

    RewardChannel& Rewards() { return _rewards; }
    const AdCallLog& Calls() const { return _calls; }
    AdPacer& Pacer() { return _pacer; }

    // The service's own clock counts the engine's ticks: Advance is called at every tick, whether
    // or not the game ran, so what it shows counts down while the game stands still. Its seconds
    // (how long an ad stays up) become ticks of the length the engine gives it.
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

  protected:
    // What the service does with a request it shows, after it has been recorded.
    virtual void Show(AdKind kind, const std::vector<std::string>& args) = 0;
    // Lets the service advance what it shows (a countdown) to its clock's reading.
    virtual void Update(int64_t clock) { (void)clock; }
    // What the service shows for one of its pages: by default nothing, but the confirmation
    // before clearing the data.
    virtual void ShowPage(AdPage page);
    AdCall& Record(std::string what, std::vector<std::string> args = {});
    // The scene a service that shows things builds them in (the engine's persistent scene).
    Scene& Overlay() const { return *_context.overlay; }
    // Whether the treasure-box offer may be on screen in the scene open now.
    bool BoxAllowedHere() const { return _pacer.BoxAllowedIn(_scene); }
    // The service shows a rewarded video of its own accord (its treasure-box offer was tapped):
    // recorded as the service's, and keeping full-screen ads apart like any other.
    void ShowOwnVideo(const std::string& what, std::vector<std::string> args);

  private:
    AdMoment Now() const;

    AdServiceContext _context;
    std::string _scene;
    AdCallLog _calls;
    RewardChannel _rewards;
    AdPacer _pacer;
    int64_t _clock = 0;
    double _tickSeconds = 1.0 / 60.0;
};

}  // namespace salvo

// The ad service's call log: every request the game made of it, in the order made, shown or not,
// with when and where it was made (the headless report's "ads").
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

// What the game asks the service for: the kinds of ad.
enum class AdKind { Interstitial, TreasureBox, RewardedVideo };
const char* AdKindName(AdKind kind);

struct AdCall {
    std::string what;  // "interstitial", "treasure box", "rewarded video" or a page's name
    std::vector<std::string> args;
    double time = 0.0;     // game time of the request, in seconds
    int64_t gameTick = 0;  // and in game ticks
    std::string scene;     // the active scene's name then
    bool isAd = false;     // an ad request (then `shown` and `declined` say what became of it)
    bool shown = false;
    std::string declined;  // why not, as the pacing says (ad_pacer.h)
};

class AdCallLog {
  public:
    // The last kKept requests are kept, oldest first: a long run keeps no more.
    static constexpr size_t kKept = 500;

    // Keeps `call` (and counts it) and returns the kept copy, to fill in what became of it.
    AdCall& Add(AdCall call);
    // Counts an ad of `what` as shown.
    void CountShown(const std::string& what) { ++_shown[what]; }

    // Requests of that kind since the start (kept or not), of every kind, and shown ads of a kind.
    size_t Count(std::string_view what) const;
    size_t Total() const { return _total; }
    size_t Shown(std::string_view what) const;

    // The kept requests, oldest first.
    auto begin() const { return _calls.begin(); }
    auto end() const { return _calls.end(); }
    size_t size() const { return _calls.size(); }
    bool empty() const { return _calls.empty(); }
    const AdCall& back() const { return _calls.back(); }
    const AdCall& operator[](size_t i) const { return _calls[i]; }

  private:
    std::deque<AdCall> _calls;
    std::map<std::string, size_t, std::less<>> _counts;
    std::map<std::string, size_t, std::less<>> _shown;
    size_t _total = 0;
};

}  // namespace salvo

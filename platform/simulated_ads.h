// The ad service as the window shows it: a full-screen placeholder with a countdown and a close
// button; it closes itself when the countdown ends. A rewarded video watched to the end reports
// its key; one closed early reports nothing.
// The service's pages (privacy policy, customer service, more games) open as a readable panel
// with a close button; clearing the package data asks for confirmation first (clear_data_dialog.h).
// Everything written on screen comes from the service's `texts` (ads.h).
#pragma once

#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/entity.h"

namespace salvo {

class SimulatedAdService : public AdService {
  public:
    // Seconds a placeholder runs before a rewarded video pays out or an interstitial may close.
    float rewardedSeconds = 3.0f;
    float interstitialSeconds = 0.75f;

    void Update(double realTime) override;
    bool Showing() const { return static_cast<bool>(_overlay); }
    // Closes what is shown, as the close button does (a rewarded video closed early pays nothing).
    void Close();

  protected:
    void Show(AdKind kind, const std::vector<std::string>& args) override;
    void ShowPage(Page page) override;

  private:
    void Open(const std::string& title, const std::string& body, bool countdown);
    Ref<Entity> _overlay;
    Ref<Entity> _countdownLabel;
    Ref<Entity> _closeButton;
    double _endsAt = 0.0;
    double _now = 0.0;
    bool _rewarded = false;
    bool _counting = false;
    std::string _key;
};

}  // namespace salvo

// The ad service as the window shows it.
//
// A full-screen ad is an opaque card over a dimmed screen, with a countdown; its close button
// comes after `closeButtonSeconds`, and it closes itself when the countdown ends. A rewarded video
// watched to the end reports its key; one closed early reports nothing. While one is up the game
// stands still under it (CoversScreen).
// The treasure-box offer is a small chest in a corner, where the player may tap it (it opens a
// rewarded video, asked for with the empty key, as the game's box asks) or leave it; it goes when
// the scene is one it may not be shown in.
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
    // Seconds a placeholder runs before a rewarded video pays out or an interstitial closes.
    float rewardedSeconds = 8.0f;
    float interstitialSeconds = 5.0f;
    // Seconds before a full-screen ad offers its close button.
    float closeButtonSeconds = 3.0f;
    // Where the treasure-box chest sits: a corner of the 1080 × 1920 screen and the offset of its
    // centre from it, clear of the menu's buttons.
    glm::vec2 offerAnchor{1.0f, 1.0f};
    glm::vec2 offerPosition{-110.0f, -245.0f};
    float offerSize = 160.0f;

    // Anything the service has on screen over the game: an ad or a page.
    bool Showing() const { return static_cast<bool>(_overlay); }
    bool CoversScreen() const override { return _overlay && _fullScreen; }
    bool OfferShowing() const { return static_cast<bool>(_offer); }
    int64_t AdOpenTicks() const override { return CoversScreen() ? Clock() - _openedAt : 0; }
    SimulatedAdService* AsSimulated() override { return this; }
    // Closes what is shown, as the close button does (a rewarded video closed early pays nothing).
    void Close();
    // The treasure-box chest tapped: it goes, and its video opens.
    void OpenOffer();

  protected:
    void Show(AdKind kind, const std::vector<std::string>& args) override;
    void ShowPage(AdPage page) override;
    void Update(int64_t clock) override;

  private:
    void Open(const std::string& title, const std::string& body, bool fullScreen);
    void ShowOffer();
    void CloseOffer();
    Ref<Entity> _overlay;
    Ref<Entity> _countdownLabel;
    Ref<Entity> _closeButton;
    Ref<Entity> _offer;
    int64_t _openedAt = 0;  // ticks of the service's clock
    int64_t _endsAt = 0;
    bool _fullScreen = false;
    bool _rewarded = false;
    bool _counting = false;
    std::string _key;
};

}  // namespace salvo

// Everything a service that shows its ads and pages on screen writes there. The engine knows no
// language: the game fills these in when it registers (frontend/service_texts.h).
#pragma once

#include <string>

namespace salvo {

// What the confirmation before clearing the application's data says.
struct ClearDataTexts {
    std::string title;
    std::string warning;
    std::string cancel;
    std::string confirm;
};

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

}  // namespace salvo

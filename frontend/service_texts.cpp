/*
 * Fills the ad service's text structure from the front end's constants, adding the build's company
 * and address to the customer service page.
 */
#include "frontend/service_texts.h"

#include <string>

#include "frontend/constant_data.h"
#include "frontend/texts.h"

namespace salvo {

AdServiceTexts ServiceTexts() {
    namespace t = frontend_texts;
    AdServiceTexts texts;
    texts.close = t::kClose;
    texts.rewardedTitle = t::kRewardedAdTitle;
    texts.rewardedBody = t::kRewardedAdBody;
    texts.interstitialTitle = t::kInterstitialAdTitle;
    texts.treasureBoxTitle = t::kTreasureBoxAdTitle;
    texts.treasureBoxCaption = t::kTreasureBoxAdCaption;
    texts.noRewardBody = t::kNoRewardAdBody;
    texts.placeholderBody = t::kAdPlaceholderBody;
    texts.privacyTitle = t::kPrivacy;
    texts.privacyBody = t::kPrivacyPageSummary;
    texts.customerServiceTitle = t::kCustomerServiceTitle;
    // These are the values the consent text is made from, so both name the same company and
    // address.
    ConsentValues build = ConstantData::BuildValues();
    // The leading std::string makes every + in the chain a string join.
    texts.customerServiceBody = std::string(t::kCustomerServiceIntro) + "\n" + t::kCustomerServiceCompany +
                                build.company + "\n" + t::kCustomerServiceAddress + build.address;
    texts.moreGamesTitle = t::kMoreGames;
    texts.moreGamesBody = t::kMoreGamesBody;
    // Filled by position, so the order of these four matters.
    texts.clearData = {t::kClearData, t::kClearDataWarning, t::kClearDataCancel, t::kClearDataConfirm};
    return texts;
}

}  // namespace salvo

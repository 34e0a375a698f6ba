/*
 * Maps each page to its name in the log and to the words it shows.
 */
#include "platform/ad_pages.h"

namespace salvo {

const char* AdPageName(AdPage page) {
    switch (page) {
        case AdPage::PrivacyPolicy:
            return "privacy policy";
        case AdPage::CustomerService:
            return "customer service";
        case AdPage::MoreGames:
            return "more games";
        case AdPage::ClearPackageData:
            return "clear package data";
    }
    // Reached only by a value outside the enum; with no default case, compilers that check enum
    // switches can report a page added without a name.
    return "?";
}

AdPageWords PageWords(const AdServiceTexts& texts, AdPage page) {
    switch (page) {
        case AdPage::PrivacyPolicy:
            return {texts.privacyTitle, texts.privacyBody};
        case AdPage::CustomerService:
            return {texts.customerServiceTitle, texts.customerServiceBody};
        case AdPage::MoreGames:
            return {texts.moreGamesTitle, texts.moreGamesBody};
        case AdPage::ClearPackageData:
            break;
    }
    // Title and body are both empty here.
    return {};
}

}  // namespace salvo

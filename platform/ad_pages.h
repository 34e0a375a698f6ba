// The service's pages: its privacy policy, customer service and more games, each a readable panel
// (in a service that shows things), and the clearing of the application's data, which asks first
// (clear_data_dialog.h). Opening one is a request in the call log, under the page's name.
#pragma once

#include <string>

#include "platform/ad_texts.h"

namespace salvo {

enum class AdPage { PrivacyPolicy, CustomerService, MoreGames, ClearPackageData };

// "privacy policy", "customer service", "more games", "clear package data".
const char* AdPageName(AdPage page);

// What a page shows: its title and body, from the service's texts (none for ClearPackageData,
// whose dialog has its own).
struct AdPageWords {
    std::string title;
    std::string body;
};
AdPageWords PageWords(const AdServiceTexts& texts, AdPage page);

}  // namespace salvo

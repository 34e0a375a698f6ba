/*
 * Forwards each menu link straight to the engine's ad service; the component keeps no state of its
 * own between calls.
 */
#include "frontend/apk_manager.h"

#include "platform/ads.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(APKManager);

void APKManager::Privacy() {
    GetEngine().Ads().OpenPrivacyPolicy();
}

void APKManager::Service() {
    GetEngine().Ads().OpenCustomerService();
}

void APKManager::More() {
    GetEngine().Ads().OpenMoreGames();
}

void APKManager::CleanPackage() {
    GetEngine().Ads().ClearPackageData();
}

}  // namespace salvo

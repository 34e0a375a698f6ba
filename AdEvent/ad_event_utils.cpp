/*
 * Passes the game's ad requests to the ad service and wraps label text in colour and size tags. A
 * request returns nothing: the outcome of a rewarded video comes back later to whoever subscribed
 * its key with the service's rewards, as AutoEvent does. Toasts go through the Notification
 * instance and are dropped when there is none.
 */
#include "AdEvent/ad_event_utils.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "AdEvent/auto_event.h"
#include "AdEvent/notification.h"
#include "platform/ads.h"

namespace salvo {

const std::array<std::string, 16> AdEventUtils::Hex = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                       "8", "9", "A", "B", "C", "D", "E", "F"};

void AdEventUtils::ShowInterstitialAd(const std::string& placement) {
    Ads().Request(AdKind::Interstitial, {placement});
}

void AdEventUtils::BaoXiang() {
    Ads().Request(AdKind::TreasureBox, {});
}

void AdEventUtils::BaoXiangReward(std::vector<std::string> args) {
    if (args.empty()) args = {""};
    Ads().Request(AdKind::RewardedVideo, std::move(args));
}

// The id sent here is the one AutoEvent::Register subscribes, so the event must still be
// registered when the service reports it.
void AdEventUtils::PostEvent(const AutoEvent& event) {
    Ads().Request(AdKind::RewardedVideo, {event.EventId()});
}

std::string AdEventUtils::SetColor(const std::string& s, glm::vec4 color) {
    return "<color=#" + ToHexString(color) + ">" + s + "</color>";
}

namespace {
// channel × 255 truncated toward zero; NaN counts as 0 and the result is held to 32 bits.
int32_t ChannelValue(float channel) {
    double v = static_cast<double>(channel) * 255.0;
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    // The limits are checked before the cast because converting an out-of-range double to int32_t
    // is undefined behaviour.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
}  // namespace

std::string AdEventUtils::ToHexString(glm::vec4 color) {
    std::string digits;
    for (int i = 0; i < 4; ++i) {
        // Example: 0.5 gives 127 and the digits 7F. Only the low byte is written, so 2.0 gives 510
        // (0x1FE) and the digits FE.
        int32_t v = ChannelValue(color[i]);
        digits += Hex[static_cast<size_t>((v >> 4) & 15)];
        digits += Hex[static_cast<size_t>(v & 15)];
    }
    return digits;
}

std::string AdEventUtils::SetSize(const std::string& s, int size) {
    return "<size=" + std::to_string(size) + ">" + s + "</size>";
}

void AdEventUtils::Notify(const std::string& s, float seconds) {
    if (Notification* n = Notification::Instance()) n->Notify(s, seconds);
}

void AdEventUtils::Notify(const std::string& s, glm::vec4 bgColor, float seconds) {
    if (Notification* n = Notification::Instance()) n->Notify(s, bgColor, seconds);
}

}  // namespace salvo

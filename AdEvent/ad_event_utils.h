// The game's narrow entry to the ad service, rich-text markup for labels, the debug log and the
// toast notification.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"

namespace salvo {

class AutoEvent;

class AdEventUtils {
  public:
    AdEventUtils() = delete;

    static const std::array<std::string, 16> Hex;

    // Asks for an interstitial at `placement` (core/ad_placements.h), which the service paces by.
    static void ShowInterstitialAd(const std::string& placement);
    static void BaoXiang();
    // Empty args become one empty string, so the service always gets a key.
    static void BaoXiangReward(std::vector<std::string> args = {});
    // Asks for a rewarded video whose reward key is the event's id.
    static void PostEvent(const AutoEvent& event);

    static std::string SetColor(const std::string& s, glm::vec4 color);
    // Eight upper-case hex digits: the lowest byte of each channel × 255, red, green, blue, alpha.
    static std::string ToHexString(glm::vec4 color);
    static std::string SetSize(const std::string& s, int size);

    // Writes t to the debug log and returns it unchanged.
    template <class T>
    static T Log(T t) {
        std::ostringstream line;
        line << t;
        LogLine(line.str());
        return t;
    }

    static void Notify(const std::string& s, float seconds);
    static void Notify(const std::string& s, glm::vec4 bgColor, float seconds);
};

}  // namespace salvo

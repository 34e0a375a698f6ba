// Texts of the build: the consent text shown on the start scene, made from the build's values.
#pragma once

#include <string>

namespace salvo {

struct ConsentValues {
    std::string productTitle;
    std::string company;
    std::string address;
    std::string effectiveDate;
    std::string jurisdiction;
};

class ConstantData {
  public:
    ConstantData() = delete;

    // The consent text, in Simplified Chinese, its lines separated by "\r\n".
    static const std::string AgreeString;

    // The values this build was made with (content/build_settings.json).
    static ConsentValues BuildValues();
    // The consent text for a set of values.
    static std::string MakeAgreeString(const ConsentValues& values);
};

}  // namespace salvo

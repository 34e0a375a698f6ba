/*
 * Builds the consent text once at start-up: BuildValues gathers the build's constants, and
 * MakeAgreeString sets them between fixed clauses and joins the lines.
 */
#include "frontend/constant_data.h"

#include <initializer_list>

#include "build_settings.h"
#include "frontend/texts.h"

namespace salvo {

ConsentValues ConstantData::BuildValues() {
    return {build_settings::kProductTitle, build_settings::kCompany, build_settings::kAddress,
            build_settings::kEffectiveDate, build_settings::kJurisdiction};
}

std::string ConstantData::MakeAgreeString(const ConsentValues& v) {
    namespace t = frontend_texts;
    // The list owns its strings, so the joined temporaries live until the loop is done.
    std::initializer_list<std::string> lines = {
        t::kPolicyTitle,
        t::kCompanyPrefix + v.company,
        t::kAddressPrefix + v.address,
        t::kEffectivePrefix + v.effectiveDate,
        t::kNoticeClause,
        t::kDeviceInfo,
        t::kNetworkInfo,
        t::kUsageInfo,
        t::kStoragePrefix + v.jurisdiction + t::kStorageSuffix,
        t::kRefusalClause,
        "",
        "",
        "",
        v.productTitle,
        t::kReminderHeading,
        t::kReminderIntro,
        t::kReminderPoint1,
        t::kReminderPoint2,
        t::kReminderClose,
    };
    std::string text;
    for (const std::string& line : lines) {
        // Comparing addresses singles out the first entry even if another has equal text; 19
        // entries get 18 separators.
        if (&line != lines.begin()) text += "\r\n";
        text += line;
    }
    return text;
}

// Another file's static initializer must not read this, as the order between files is not fixed.
const std::string ConstantData::AgreeString = ConstantData::MakeAgreeString(ConstantData::BuildValues());

}  // namespace salvo

/*
 * Turns the JSON settings file into an AdPacing. ReadAdPacing loads the text under a size limit,
 * parses it, and reads each section in turn; a field left out keeps the struct's default. Grace,
 * level ends and retry are optional as sections, but once one is present its fields are required.
 * Placements lists the placements under the same field paths the reading uses, so a message about
 * one can point at its place in the file.
 */
#include "platform/ad_pacing.h"

#include "platform/json_reader.h"

namespace salvo {

AdPacing AdPacing::ShowEverything() {
    AdPacing pacing;
    // Only the interval needs clearing: the other defaults (zeros, empty strings and lists, no
    // cap) already leave their rules off.
    pacing.minIntervalSeconds = 0.0;
    return pacing;
}

std::vector<std::pair<std::string, std::string>> AdPacing::Placements() const {
    std::vector<std::pair<std::string, std::string>> named;
    for (size_t i = 0; i < levelEndPlacements.size(); ++i)
        named.emplace_back(JsonReader::Index("levelEnds.placements", i), levelEndPlacements[i]);
    if (!failPlacement.empty()) named.emplace_back("retry.fail", failPlacement);
    if (!retryPlacement.empty()) named.emplace_back("retry.start", retryPlacement);
    return named;
}

AdPacing ReadAdPacing(const std::string& path, const std::string& displayName) {
    // A settings file of a few fields: anything larger is not one.
    JsonLimits limits;
    limits.maxBytes = 64u << 10;
    const std::string text = ReadJsonText(path, displayName, limits);
    const nlohmann::json root = ParseJson(text, displayName, limits);
    JsonReader r(displayName);
    r.Object(root, "",
             {"minIntervalSeconds", "firstAfterSeconds", "grace", "levelEnds", "retry", "capPerSession",
              "treasureBoxScenes"});
    AdPacing pacing;
    // The upper bound for each duration read below, in seconds.
    constexpr double kDay = 86400.0;
    if (const auto* v = r.Optional(root, "minIntervalSeconds"))
        pacing.minIntervalSeconds = r.Number(*v, "minIntervalSeconds", 0.0, kDay);
    if (const auto* v = r.Optional(root, "firstAfterSeconds"))
        pacing.firstAfterSeconds = r.Number(*v, "firstAfterSeconds", 0.0, kDay);
    // An explicit null counts as absent here, as it does for the level ends, the retry and the
    // cap.
    if (const auto* v = r.Optional(root, "grace"); v && !v->is_null()) {
        r.Object(*v, "grace", {"preference", "endsAt"});
        pacing.gracePreference = r.String(r.Required(*v, "grace", "preference"), "grace.preference");
        // AdPacer::Decline takes an empty key to mean no grace, so letting one through would
        // silently drop the rule the file asks for.
        if (pacing.gracePreference.empty()) r.Fail("grace.preference", "must name a preference key");
        pacing.graceEndsAt = r.Int(r.Required(*v, "grace", "endsAt"), "grace.endsAt");
    }
    if (const auto* v = r.Optional(root, "levelEnds"); v && !v->is_null()) {
        r.Object(*v, "levelEnds", {"placements", "perInterstitial"});
        const nlohmann::json& list =
            r.Array(r.Required(*v, "levelEnds", "placements"), "levelEnds.placements", 20);
        // With no placements the pacer's level-end count would stay at 0, and as `perInterstitial`
        // is at least 1, every interstitial would be declined.
        if (list.empty()) r.Fail("levelEnds.placements", "must name at least one placement");
        for (size_t i = 0; i < list.size(); ++i)
            pacing.levelEndPlacements.push_back(
                r.String(list[i], JsonReader::Index("levelEnds.placements", i)));
        pacing.levelEndsPerInterstitial =
            r.Int(r.Required(*v, "levelEnds", "perInterstitial"), "levelEnds.perInterstitial", 1, 1000);
    }
    if (const auto* v = r.Optional(root, "retry"); v && !v->is_null()) {
        r.Object(*v, "retry", {"fail", "start", "seconds"});
        pacing.failPlacement = r.String(r.Required(*v, "retry", "fail"), "retry.fail");
        pacing.retryPlacement = r.String(r.Required(*v, "retry", "start"), "retry.start");
        pacing.retrySeconds = r.Number(r.Required(*v, "retry", "seconds"), "retry.seconds", 0.0, kDay);
    }
    // 0 is a valid cap and declines every interstitial; a null or missing field leaves the cap
    // unset.
    if (const auto* v = r.Optional(root, "capPerSession"); v && !v->is_null())
        pacing.capPerSession = r.Int(*v, "capPerSession", 0, 1000000);
    // An empty list has the same effect as leaving the field out: the offer may appear in every
    // scene.
    if (const auto* v = r.Optional(root, "treasureBoxScenes")) {
        const nlohmann::json& list = r.Array(*v, "treasureBoxScenes", 100);
        for (size_t i = 0; i < list.size(); ++i)
            pacing.treasureBoxScenes.push_back(r.String(list[i], JsonReader::Index("treasureBoxScenes", i)));
    }
    return pacing;
}

}  // namespace salvo

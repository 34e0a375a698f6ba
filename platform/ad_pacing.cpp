/*
 * Builds the pacing rules, either without limits or from a settings file. Reading starts from the
 * defaults in AdPacing and overwrites just the fields present, so a file may name only what it
 * changes.
 */
#include "platform/ad_pacing.h"

#include "platform/json_reader.h"

namespace salvo {

// Only the interval needs clearing: the other defaults already mean no grace, no cap and every
// scene.
AdPacing AdPacing::ShowEverything() {
    AdPacing pacing;
    pacing.minIntervalSeconds = 0.0;
    return pacing;
}

AdPacing ReadAdPacing(const std::string& path, const std::string& displayName) {
    // A settings file of a few fields: anything larger is not one.
    JsonLimits limits;
    limits.maxBytes = 64u << 10;
    const std::string text = ReadJsonText(path, displayName, limits);
    const nlohmann::json root = ParseJson(text, displayName, limits);
    JsonReader r(displayName);
    r.Object(root, "", {"minIntervalSeconds", "grace", "capPerSession", "treasureBoxScenes"});
    AdPacing pacing;
    if (const auto* v = r.Optional(root, "minIntervalSeconds"))
        pacing.minIntervalSeconds = r.Number(*v, "minIntervalSeconds", 0.0, 86400.0);
    if (const auto* v = r.Optional(root, "grace"); v && !v->is_null()) {
        r.Object(*v, "grace", {"preference", "endsAt"});
        pacing.gracePreference = r.String(r.Required(*v, "grace", "preference"), "grace.preference");
        // An empty name would mean "no grace" to the service, so a grace block with one is refused
        // instead of being silently switched off.
        if (pacing.gracePreference.empty()) r.Fail("grace.preference", "must name a preference key");
        pacing.graceEndsAt = r.Int(r.Required(*v, "grace", "endsAt"), "grace.endsAt");
    }
    // Null, like a missing field, leaves no cap, while 0 is a real cap that declines every
    // interstitial.
    if (const auto* v = r.Optional(root, "capPerSession"); v && !v->is_null())
        pacing.capPerSession = r.Int(*v, "capPerSession", 0, 1000000);
    if (const auto* v = r.Optional(root, "treasureBoxScenes")) {
        const nlohmann::json& list = r.Array(*v, "treasureBoxScenes", 100);
        for (size_t i = 0; i < list.size(); ++i)
            pacing.treasureBoxScenes.push_back(r.String(list[i], JsonReader::Index("treasureBoxScenes", i)));
    }
    return pacing;
}

}  // namespace salvo

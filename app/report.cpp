// The session's report (--report, the page's salvoReport()) and its one-line summary.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/session.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/state_hash.h"
#include "platform/ui.h"
#include "scenes/level_data.h"

namespace salvo {

namespace {

// The "text" key exists only for an entity that has a Label, so a reader of the report has to test
// for the key; an empty label still gives one.
nlohmann::json EntityJson(const Entity& e) {
    nlohmann::json j;
    j["path"] = e.Path();
    j["active"] = e.ActiveInHierarchy();
    if (auto* label = e.GetComponent<Label>()) j["text"] = label->Text();
    return j;
}

// Walks depth first, a parent before its children, into one flat array: nesting shows only in each
// entry's "path".
void CollectEntities(const Entity& e, nlohmann::json& out) {
    out.push_back(EntityJson(e));
    for (const Entity* child : e.Children()) CollectEntities(*child, out);
}

}  // namespace

nlohmann::json Session::Report() const {
    Engine& engine = *_engine;
    nlohmann::json report;
    report["scene"] = {{"name", engine.ActiveScene().Name()}, {"index", engine.ActiveScene().BuildIndex()}};
    // Both branches are wrapped as json because the conditional needs one common type; with no
    // controller the state is null and the key stays.
    report["state"] = MainController::instance
                          ? nlohmann::json(GameStateName(MainController::instance->GameState()))
                          : nlohmann::json(nullptr);
    int index = engine.ActiveScene().BuildIndex();
    // Both ends of the range count as levels; in other scenes the key is left out.
    if (index >= kFirstLevelScene && index <= kLastLevelScene)
        report["levelFile"] =
            HasLevelFile(index) ? LevelFilePath(index) : DefaultLevelFilePath() + " (the default level)";
    report["time"] = engine.GetTime().time;
    report["frames"] = engine.GetTime().realTicks;
    report["prefs"] = engine.Prefs().All();
    report["log"] = engine.GetLog().Last(40);
    nlohmann::json ads = nlohmann::json::array();
    for (const auto& call : engine.Ads().Calls()) {
        nlohmann::json entry = {
            {"request", call.what}, {"args", call.args}, {"time", call.time}, {"scene", call.scene}};
        // A missing "shown" means the request was not an ad, while false means an ad that did not
        // show.
        if (call.isAd) entry["shown"] = call.shown;
        if (!call.declined.empty()) entry["declined"] = call.declined;
        ads.push_back(std::move(entry));
    }
    report["ads"] = ads;
    // The list keeps the last requests only; this counts them all.
    report["adsTotal"] = engine.Ads().Calls().Total();
    nlohmann::json entities = nlohmann::json::array();
    // The active scene's entities come first, then those of the persistent scene, with nothing in
    // an entry to mark which scene it came from.
    for (const Entity* root : engine.ActiveScene().Roots()) CollectEntities(*root, entities);
    for (const Entity* root : engine.PersistentScene().Roots()) CollectEntities(*root, entities);
    report["entities"] = entities;
    report["stateHash"] = StateHash::Hex(_stateHash->Value());
    report["tickHashes"] = StateHash::TickHex(_stateHash->PerTick());
    return report;
}

// Gives, for a scene Game at index 2 after 12.5 seconds, "Game (scene 2), state X, 12.50 s of game
// time"; the state part drops out when there is no controller.
std::string Session::Summary() const {
    Engine& engine = *_engine;
    const Scene& scene = engine.ActiveScene();
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", engine.GetTime().time);
    std::string line = scene.Name() + " (scene " + std::to_string(scene.BuildIndex()) + ")";
    if (MainController::instance)
        line += std::string(", state ") + GameStateName(MainController::instance->GameState());
    return line + ", " + time + " s of game time";
}

void Session::WriteReport(const nlohmann::json& report) const {
    const std::string& file = _plan.options.reportFile;
    std::string text = report.dump(2) + "\n";
    if (file == "-") {
        std::cout << text;
        return;
    }
    std::ofstream out(file);
    // The flush forces buffered text out while a failure, such as a full disk, can still be
    // thrown; the stream's destructor would swallow it.
    if (!out || !(out << text) || !out.flush())
        throw SessionError("--report " + file + ": cannot be written");
}

}  // namespace salvo

/*
 * Names the scenes with the functions that build them and hands them to the engine, along with the
 * stored notification template and the ad service's texts. The list holds functions, so making it
 * builds no scene.
 */
#include "scenes/game_scenes.h"

#include <string>

#include "AdEvent/notification.h"
#include "frontend/service_texts.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "scenes/front_scenes.h"
#include "scenes/ui_builders.h"

namespace salvo {

Entity& BuildNotification(Scene& scene) {
    Entity& root = ui::MakeCanvas(scene, "Notification", 100);
    Entity& body = ui::Box(scene, root, "Body", {0.5f, 0.78f}, {0, 0}, {860, 150});
    ui::AddImage(body, {0.12f, 0.14f, 0.2f, 0.9f}, Image::Shape::Rounded, 40);
    Entity& text = ui::Fill(scene, body, "Text");
    ui::AddLabel(text, "", 46);
    // Just the body is hidden; the root, which carries Notification, stays active.
    body.SetActive(false);
    root.AddComponent<Notification>();
    return root;
}

BuildList GameScenes() {
    BuildList build;
    // Added in build-index order: the consent form, the menu, the levels, the runner.
    build.Add(kStartSceneName, [](Scene& s) { BuildStartScene(s); });
    build.Add(kMainSceneName, [](Scene& s) { BuildMainScene(s); });
    // The name's number is one less than the index: index 3 is "Level2".
    for (int i = kFirstLevelScene; i <= kLastLevelScene; ++i)
        build.Add("Level" + std::to_string(i - 1), [](Scene& s) { BuildLevelScene(s); });
    build.Add(kRunnerSceneName, [](Scene& s) { BuildRunnerScene(s); });
    return build;
}

void RegisterGame(Engine& engine, BuildList scenes) {
    engine.Build() = std::move(scenes);
    engine.GetTemplates().Register("Notification", [](Scene& s) -> Entity& { return BuildNotification(s); });
    engine.Ads().texts = ServiceTexts();
}

}  // namespace salvo

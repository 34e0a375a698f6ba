/*
 * Builds a modal question from plain UI entities and wires its buttons to either close it or wipe
 * the preferences and load scene 0. The dialog lives in the persistent scene, and an earlier one
 * is found by its root's name and destroyed first. Cancel and Back share one callback; Confirm
 * clears the store, runs the caller's callback, destroys the dialog and then loads the scene, in
 * that order. The callbacks run after the building function has returned, so they hold the dialog
 * through a Ref and the engine, which must outlive it, by pointer.
 */
#include "platform/clear_data_dialog.h"

#include <string>

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace salvo {

namespace {

Entity& Part(Scene& scene, Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size) {
    Entity& e = scene.CreateEntity(name, &parent);
    // The same anchor serves as both corners, so the part keeps the given size instead of
    // stretching with its parent.
    Layout(e, anchor, anchor, {0, 0}, size);
    return e;
}

Label& Text(Entity& e, const std::string& text, float size, glm::vec4 color) {
    auto& label = e.AddComponent<Label>();
    label.SetText(text);
    label.fontSize = size;
    label.color = color;
    return label;
}

void MakeButton(Scene& scene, Entity& parent, const std::string& name, const std::string& caption,
                glm::vec2 anchor, glm::vec4 color, std::function<void()> onClick) {
    Entity& e = Part(scene, parent, name, anchor, {340, 150});
    auto& image = e.AddComponent<Image>();
    image.color = color;
    image.shape = Image::Shape::Rounded;
    image.cornerRadius = 45;
    e.AddComponent<Button>().AddListener(std::move(onClick));
    Entity& text = scene.CreateEntity("Text", &e);
    // Anchors at opposite corners with no extra size make the caption's box fill the button.
    Layout(text, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text(text, caption, 60, {1, 1, 1, 1});
}

}  // namespace

void ClearAllPreferences(Engine& engine) {
    PrefStore& prefs = engine.Prefs();
    PrefChange change;
    // Only collects the keys; the store is not altered while its entries are being walked. An
    // empty store causes no commit.
    for (const auto& [key, value] : prefs.All()) change.Delete(key);
    if (!change.Empty()) prefs.Commit(change);
}

Entity& ShowClearDataDialog(Engine& engine, const ClearDataTexts& texts, std::function<void()> onCleared) {
    Scene& scene = engine.PersistentScene();
    for (Entity* root : scene.Roots())
        if (root->Name() == "ClearDataDialog") engine.Destroy(*root);
    // Lives until the function returns, so the whole dialog is built inside one scope.
    Engine::BuildScope scope(engine);
    Entity& root = scene.CreateEntity("ClearDataDialog");
    root.AddComponent<Canvas>().sortOrder = 1001;
    root.AddComponent<RectTransform>().sizeDelta = {kScreenWidth, kScreenHeight};
    // Half the screen size puts the full-screen root at the middle of the screen.
    root.SetLocalPosition({kScreenWidth / 2, kScreenHeight / 2, 0});
    root.AddComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.6f};

    Entity& panel = Part(scene, root, "Panel", {0.5f, 0.5f}, {880, 760});
    auto& card = panel.AddComponent<Image>();
    card.color = {0.98f, 0.98f, 1.0f, 1.0f};
    card.shape = Image::Shape::Rounded;
    card.cornerRadius = 56;
    Text(Part(scene, panel, "Title", {0.5f, 0.84f}, {800, 130}), texts.title, 78, {0.13f, 0.15f, 0.2f, 1.0f});
    Text(Part(scene, panel, "Body", {0.5f, 0.55f}, {760, 260}), texts.warning, 46, {0.3f, 0.33f, 0.4f, 1.0f});

    Ref<Entity> dialog = root;
    Engine* e = &engine;
    // The Ref is looked up at call time, so a second cancel, or one after the dialog was replaced,
    // finds nothing and does nothing.
    auto cancel = [dialog, e] {
        if (Entity* d = dialog.Get()) e->Destroy(*d);
    };
    // The two buttons' anchors are 0.46 of the 880-wide panel apart, about 405 units, so buttons
    // 340 wide do not overlap.
    MakeButton(scene, panel, "Cancel", texts.cancel, {0.27f, 0.17f}, {0.6f, 0.64f, 0.7f, 1.0f}, cancel);
    // Back cancels, as on any question.
    root.AddComponent<BackHandler>().onBack = cancel;
    MakeButton(scene, panel, "Confirm", texts.confirm, {0.73f, 0.17f}, {0.9f, 0.25f, 0.22f, 1.0f},
               [dialog, e, onCleared] {
                   ClearAllPreferences(*e);
                   // The default onCleared is empty, and calling an empty std::function throws.
                   if (onCleared) onCleared();
                   // Looked up again because onCleared may already have removed the dialog.
                   if (Entity* d = dialog.Get()) e->Destroy(*d);
                   // As after clearing an application's data: it starts again from its first scene.
                   e->LoadScene(0);
               });
    return root;
}

}  // namespace salvo

// The question before a level or a run is left for the menu, and the 菜单 button that asks it.
#include "frontend/back_to_menu.h"
#include "frontend/texts.h"
#include "scenes/front_scenes.h"
#include "scenes/ui_builders.h"

namespace salvo {

BackToMenu& BuildLeaveRouting(Scene& scene, Entity& host) {
    namespace t = frontend_texts;
    auto& routing = host.AddComponent<BackToMenu>();
    // Its own canvas, over the game's screens and their end panels.
    Entity& canvas = ui::MakeCanvas(scene, "LeaveCanvas", 50);
    Entity& root = ui::Fill(scene, canvas, "LeaveQuestion");
    // The dimmed layer takes every press while it asks: nothing under it is steered or tapped.
    ui::AddImage(root, {0.02f, 0.03f, 0.08f, 0.7f}, Image::Shape::Rect);
    BackToMenu* leave = &routing;
    root.AddComponent<BackHandler>().onBack = [leave] { leave->Cancel(); };
    Entity& panel = ui::Box(scene, root, "Panel", {0.5f, 0.5f}, {0, 0}, {820, 560});
    ui::AddImage(panel, {0.15f, 0.18f, 0.27f, 1.0f}, Image::Shape::Rounded, 56);
    Entity& question = ui::Box(scene, panel, "Question", {0.5f, 0.7f}, {0, 0}, {760, 140});
    ui::AddLabel(question, t::kLeaveQuestion, 84, ui::kWhite);
    ui::MakeButton(scene, panel, "Cancel", t::kLeaveCancel, {0.5f, 0.25f}, {-190, 0}, {330, 140}, ui::kGreen,
                   [leave] { leave->Cancel(); });
    ui::MakeButton(scene, panel, "Confirm", t::kLeaveConfirm, {0.5f, 0.25f}, {190, 0}, {330, 140}, ui::kRed,
                   [leave] { leave->Confirm(); });
    root.SetActive(false);
    routing.question = root;
    return routing;
}

Button& BuildMenuButton(Scene& scene, Entity& parent, BackToMenu& leave, const char* caption, float drop) {
    BackToMenu* routing = &leave;
    Button& button = ui::MakeButton(scene, parent, "MenuButton", caption, {0.0f, 1.0f}, {105, -76 - drop},
                                    {160, 84}, {0.1f, 0.12f, 0.18f, 0.55f}, [routing] { routing->Ask(); });
    button.GetEntity().Find("Text")->GetComponent<Label>()->fontSize = 40;
    return button;
}

}  // namespace salvo

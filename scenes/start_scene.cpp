// The start scene: the consent form with its scrollable text, and the splash that follows it.
#include <string>

#include "frontend/constant_data.h"
#include "frontend/non_breaking_space_text.h"
#include "frontend/start_ui_manage.h"
#include "frontend/texts.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/scroll_view.h"
#include "platform/tween.h"
#include "scenes/front_scenes.h"
#include "scenes/ui_builders.h"

namespace salvo {

namespace {

namespace t = frontend_texts;

constexpr glm::vec4 kPaper{0.98f, 0.98f, 1.0f, 1.0f};
constexpr glm::vec4 kReadingArea{0.94f, 0.95f, 0.97f, 1.0f};
constexpr glm::vec4 kMutedInk{0.45f, 0.48f, 0.55f, 1.0f};
constexpr glm::vec4 kRefuseGrey{0.6f, 0.64f, 0.7f, 1.0f};
constexpr glm::vec4 kSplashBlue{0.12f, 0.2f, 0.38f, 1.0f};
constexpr glm::vec4 kBrass{0.87f, 0.7f, 0.32f, 1.0f};
constexpr glm::vec4 kCopper{0.8f, 0.44f, 0.24f, 1.0f};
constexpr glm::vec4 kRim{0.66f, 0.5f, 0.2f, 1.0f};

// Builds the consent panel and fills in two of `start`'s references on the way, AgreeContent and
// RefusedNotice; the form itself is returned for the caller to store. Inside the 1600-high panel,
// the reading area covers 210 to 1260 below the top, leaving the last 340 for the hint line and
// the buttons.
Entity& BuildAgreeForm(Scene& scene, Entity& canvas, StartUiManage& start) {
    Entity& form = ui::Fill(scene, canvas, "AgreeForm");
    ui::AddImage(form, {0.08f, 0.12f, 0.2f, 0.45f}, Image::Shape::Rect);
    Entity& panel = ui::Box(scene, form, "Panel", {0.5f, 0.5f}, {0, 0}, {960, 1600});
    ui::AddImage(panel, kPaper, Image::Shape::Rounded, 56);
    Entity& title = ui::Box(scene, panel, "Title", {0.5f, 1.0f}, {0, -95}, {880, 110});
    ui::AddLabel(title, t::kAgreeFormTitle, 62, ui::kInk);

    // The text scrolls inside a reading area; its lines never break at a space.
    Entity& viewport = ui::Box(scene, panel, "Scroll", {0.5f, 1.0f}, {0, -735}, {880, 1050});
    ui::AddImage(viewport, kReadingArea, Image::Shape::Rounded, 28);
    Entity& content = scene.CreateEntity("Content", &viewport);
    // The anchors stretch along the viewport's top edge, so a width of -56 means 880 - 56 = 824, a
    // margin of 28 on both sides. The pivot is at the top, so a change of height extends the text
    // downward and its first line stays put.
    Layout(content, {0, 1}, {1, 1}, {0, -24}, {-56, 1000}, {0.5f, 1.0f});
    start.AgreeContent = &ui::AddLabel(content, "", 36, ui::kInk, TextAlign::TopLeft);
    content.AddComponent<NonBreakingSpaceText>();
    viewport.AddComponent<ScrollView>().content = content;

    Entity& hint = ui::Box(scene, panel, "Hint", {0.5f, 0.0f}, {0, 270}, {880, 60});
    ui::AddLabel(hint, t::kScrollHint, 32, kMutedInk);
    // Over the hint, once the player has refused.
    Entity& refused = ui::Box(scene, panel, "RefusedNotice", {0.5f, 0.0f}, {0, 270}, {900, 60});
    // The opaque paper hides the hint, which has the same centre and is 20 narrower. It is no
    // raycast target, so it takes no touches itself.
    ui::AddImage(refused, kPaper, Image::Shape::Rect).raycastTarget = false;
    ui::AddLabel(refused, t::kRefusedNotice, 34, {0.8f, 0.2f, 0.18f, 1.0f});
    refused.SetActive(false);
    start.RefusedNotice = refused;
    // The button callbacks keep this pointer after the function returns, so the component must
    // outlive them; it sits on the canvas that holds the buttons.
    StartUiManage* manage = &start;
    ui::MakeButton(scene, panel, "Refuse", t::kRefuse, {0.5f, 0.0f}, {-220, 130}, {380, 150}, kRefuseGrey,
                   [manage] { manage->OnClickRefuse(); });
    ui::MakeButton(scene, panel, "Agree", t::kAgree, {0.5f, 0.0f}, {220, 130}, {380, 150}, ui::kGreen,
                   [manage] { manage->OnClickAgree(); });
    return form;
}

// Builds the splash hidden, since the consent form comes first. Pieces are placed by fractions of
// the screen height: at 1920 the logo's centre is near 1190, and even at 1.05 scale its lower edge
// stays near 949, above the title box's top at about 935.
Entity& BuildSplashForm(Scene& scene, Entity& canvas) {
    Entity& splash = ui::Fill(scene, canvas, "SplashForm");
    ui::AddImage(splash, kSplashBlue, Image::Shape::Rect);
    AddPulse(BuildLogo(scene, splash, {0.5f, 0.62f}, 460), 1.05f, 0.6f);
    Entity& title = ui::Box(scene, splash, "Title", {0.5f, 0.44f}, {0, 0}, {1000, 180});
    Label& titleText = ui::AddLabel(title, ConstantData::BuildValues().productTitle, 130, ui::kGold);
    titleText.outline = true;
    Entity& tagline = ui::Box(scene, splash, "Tagline", {0.5f, 0.37f}, {0, 0}, {1000, 90});
    ui::AddLabel(tagline, t::kSplashTagline, 48, {0.85f, 0.9f, 1.0f, 1.0f});
    Entity& loading = ui::Box(scene, splash, "Loading", {0.5f, 0.1f}, {0, 0}, {600, 80});
    ui::AddLabel(loading, t::kSplashLoading, 42, {0.75f, 0.8f, 0.9f, 1.0f});
    splash.SetActive(false);
    return splash;
}

}  // namespace

Sky& BuildBackdrop(Scene& scene) {
    Entity& sky = scene.CreateEntity("Sky");
    Entity& camera = scene.CreateEntity("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    return sky.AddComponent<Sky>();
}

// Sets up a uniform scale tween on the entity. Settings not assigned here, such as any looping or
// delay, keep the component's defaults.
void AddPulse(Entity& e, float scale, float seconds) {
    auto& pulse = e.AddComponent<TweenAnimation>();
    pulse.kind = TweenAnimation::Kind::Scale;
    pulse.to = glm::vec3(scale);
    pulse.duration = seconds;
    pulse.ease = Ease::InOutSine;
}

// Draws the logo from nested images, all closed to raycasts so that it never blocks touches. The
// rounds are measured for a diameter of 460 and multiplied by `unit`: a diameter of 230 gives 0.5,
// so bodies become 36 by 85 and stand 52.5 apart.
Entity& BuildLogo(Scene& scene, Entity& parent, glm::vec2 anchor, float diameter) {
    Entity& disc = ui::Box(scene, parent, "Logo", anchor, {0, 0}, {diameter, diameter});
    ui::AddImage(disc, ui::kGold, Image::Shape::Circle).raycastTarget = false;
    Entity& inner = ui::Box(scene, disc, "Inner", {0.5f, 0.5f}, {0, 0}, {diameter * 0.88f, diameter * 0.88f});
    ui::AddImage(inner, {1.0f, 0.9f, 0.5f, 1.0f}, Image::Shape::Circle).raycastTarget = false;
    // Three rounds standing side by side, the middle one raised: a body, a copper tip and a rim.
    const float unit = diameter / 460.0f;
    const float xs[3] = {-105.0f, 0.0f, 105.0f};
    const float lift[3] = {-20.0f, 20.0f, -20.0f};
    for (int i = 0; i < 3; ++i) {
        std::string name = "Round" + std::to_string(i);
        glm::vec2 at{xs[i] * unit, lift[i] * unit};
        Entity& body = ui::Box(scene, disc, name, {0.5f, 0.5f}, at, glm::vec2(72, 170) * unit);
        ui::AddImage(body, kBrass, Image::Shape::Rounded, 14 * unit).raycastTarget = false;
        // Tip and rim are children of the body, anchored to its top and bottom edges, so they
        // follow its lift without offsets of their own.
        Entity& tip =
            ui::Box(scene, body, "Tip", {0.5f, 1.0f}, glm::vec2(0, 8) * unit, glm::vec2(72, 96) * unit);
        ui::AddImage(tip, kCopper, Image::Shape::Circle).raycastTarget = false;
        Entity& rim =
            ui::Box(scene, body, "Rim", {0.5f, 0.0f}, glm::vec2(0, 8) * unit, glm::vec2(84, 22) * unit);
        ui::AddImage(rim, kRim, Image::Shape::Rounded, 8 * unit).raycastTarget = false;
    }
    return disc;
}

// The StartUiManage component has to exist before the forms, because BuildAgreeForm writes into it
// and binds the buttons to it. The scene opens with the consent form active and the splash
// inactive.
void BuildStartScene(Scene& scene) {
    BuildBackdrop(scene);

    Entity& canvas = ui::MakeCanvas(scene, "Canvas");
    auto& start = canvas.AddComponent<StartUiManage>();
    start.AgreeForm = BuildAgreeForm(scene, canvas, start);
    start.SplashForm = BuildSplashForm(scene, canvas);
}

}  // namespace salvo

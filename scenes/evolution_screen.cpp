/*
 * Builds the screen on which the years count up while a row of gun pictures slides past a
 * highlight. The pictures are drawn from flat coloured pieces listed in one table, and that same
 * table supplies the years and the spacing given to the EvolutionController, so the cards and the
 * count stay in step. The controller also receives the year label and the row to move, and the
 * optional EffectsController receives the bullet icon. A transparent button over the whole screen
 * lets a tap finish the count.
 */
#include "scenes/evolution_screen.h"

#include <string>
#include <vector>

#include "core/texts.h"
#include "gun/effects_controller.h"
#include "gun/evolution_controller.h"
#include "scenes/army_templates.h"
#include "scenes/gun_templates.h"
#include "scenes/ui_builders.h"

namespace salvo {

namespace {

constexpr glm::vec4 kWood{0.58f, 0.35f, 0.18f, 1.0f};
constexpr glm::vec4 kDarkWood{0.42f, 0.25f, 0.12f, 1.0f};
constexpr glm::vec4 kSteel{0.62f, 0.64f, 0.7f, 1.0f};
constexpr glm::vec4 kGunmetal{0.22f, 0.23f, 0.27f, 1.0f};
constexpr glm::vec4 kBrassTrim{0.9f, 0.7f, 0.25f, 1.0f};
constexpr glm::vec4 kOrange{1.0f, 0.52f, 0.16f, 1.0f};
constexpr glm::vec4 kCard{0.96f, 0.94f, 0.88f, 1.0f};

// One flat piece of a gun's side view: centre and size in the picture's pixels, turned by degrees.
struct Piece {
    glm::vec2 at;
    glm::vec2 size;
    glm::vec4 color;
    // Entries in the table may leave out their last values; they then take these defaults, an
    // unturned rounded piece.
    float turn = 0.0f;
    Image::Shape shape = Image::Shape::Rounded;
};

struct GunPicture {
    int year;
    std::vector<Piece> pieces;
};

// Side views, muzzle to the right, from the matchlock musket to a modern rifle.
std::vector<GunPicture> Pictures() {
    // Order matters here: a picture's index decides its place in the row and in the controller's
    // list of years, and within a picture later pieces are drawn over earlier ones, so the barrel
    // comes first and grips or trim follow.
    return {
        {1600,
         {{{20, 6}, {190, 12}, kSteel},
          {{-70, -8}, {110, 26}, kWood, -8},
          {{-10, 0}, {60, 20}, kWood},
          {{-30, -18}, {10, 22}, kBrassTrim, 20}}},
        {1700,
         {{{40, 8}, {120, 14}, kSteel},
          {{-30, 0}, {70, 26}, kDarkWood},
          {{-70, -26}, {34, 60}, kDarkWood, 25},
          {{-24, 20}, {16, 18}, kBrassTrim, -30},
          {{-20, -14}, {20, 8}, kSteel}}},
        {1800,
         {{{40, 10}, {100, 16}, kSteel},
          {{-18, 6}, {50, 34}, kGunmetal, 0, Image::Shape::Circle},
          {{-58, -26}, {32, 64}, kWood, 22},
          {{-10, -20}, {24, 8}, kSteel}}},
        {1900,
         {{{56, 10}, {110, 14}, kGunmetal},
          {{-10, 6}, {90, 30}, kGunmetal},
          {{-78, -4}, {70, 24}, kDarkWood, -10},
          {{4, -26}, {30, 44}, kGunmetal, -12},
          {{34, 30}, {16, 14}, kGunmetal}}},
        {1950,
         {{{62, 8}, {90, 12}, kGunmetal},
          {{-6, 4}, {100, 30}, kGunmetal},
          {{-80, 0}, {60, 26}, kWood, -6},
          {{14, -30}, {26, 52}, kGunmetal, 18},
          {{-30, -26}, {20, 34}, kWood, 14}}},
        {2000,
         {{{66, 8}, {80, 14}, kGunmetal},
          {{-4, 6}, {120, 34}, kGunmetal},
          {{-82, 2}, {50, 30}, kGunmetal},
          {{10, 32}, {70, 14}, kOrange},
          {{18, -30}, {24, 48}, kOrange, 12},
          {{-34, -26}, {20, 36}, kGunmetal, 14},
          {{106, 8}, {14, 20}, kOrange}}},
    };
}

}  // namespace

void BuildEvolutionScreen(Scene& scene, Entity& screen, EvolutionController& evolution,
                          EffectsController* effects) {
    ui::AddImage(screen, {0.06f, 0.08f, 0.16f, 0.96f}, Image::Shape::Rect).raycastTarget = false;
    // A tap anywhere finishes the count; the press still reaches the game, so a finger put down
    // early is already steering when the gun starts.
    Entity& skip = ui::Fill(scene, screen, "SkipTap");
    // Fully transparent, but left as a raycast target, which is what lets it receive taps. The
    // other images on this screen turn that off.
    ui::AddImage(skip, {0, 0, 0, 0}, Image::Shape::Rect);
    auto& skipButton = skip.AddComponent<Button>();
    skipButton.passPressToGame = true;
    EvolutionController* counter = &evolution;
    // The callback keeps a plain pointer to the controller, which must therefore outlive this
    // button.
    skipButton.onPress.push_back([counter] { counter->SkipCount(); });
    Entity& hint = ui::Box(scene, screen, "SkipHint", {0.5f, 0.2f}, {0, 0}, {800, 80});
    ui::AddLabel(hint, texts::kTapToSkip, 46, {1, 1, 1, 0.6f});

    Entity& title = ui::Box(scene, screen, "Title", {0.5f, 0.76f}, {0, 0}, {900, 140});
    Label& titleText = ui::AddLabel(title, texts::kGunEvolution, 104, ui::kGold);
    titleText.outline = true;

    // Where the army's bullets fly to.
    Entity& icon = ui::Box(scene, screen, "BulletIcon", {0.5f, 0.85f}, {0, 0}, {60, 130});
    ui::AddImage(icon, kBrass, Image::Shape::Rounded, 22).raycastTarget = false;
    // The circle is as wide as the case and centred 8 below its top edge, so it forms a rounded
    // point standing 22 above it. The rim is 5 wider on either side and ends flush with the case's
    // foot.
    Entity& tip = ui::Box(scene, icon, "Tip", {0.5f, 1.0f}, {0, -8}, {60, 60});
    ui::AddImage(tip, kCopper, Image::Shape::Circle).raycastTarget = false;
    Entity& rim = ui::Box(scene, icon, "Rim", {0.5f, 0.0f}, {0, 7}, {70, 14});
    ui::AddImage(rim, kBrassRim, Image::Shape::Rounded, 6).raycastTarget = false;

    Entity& caption = ui::Box(scene, screen, "YearsCaption", {0.5f, 0.67f}, {0, 0}, {600, 80});
    ui::AddLabel(caption, texts::kYearsCaption, 56, {1, 1, 1, 0.75f});
    Entity& years = ui::Box(scene, screen, "YearsText", {0.5f, 0.6f}, {0, 0}, {800, 220});
    // Filled from the controller straight away, so the label is right before the count first
    // changes it.
    Label& yearsLabel = ui::AddLabel(years, std::to_string(evolution.CurrentYear()), 200, ui::kWhite);
    yearsLabel.outline = true;
    evolution.yearsText = &yearsLabel;

    // The frame that marks the picture in the middle; the row slides under it.
    Entity& frame = ui::Box(scene, screen, "Highlight", {0.5f, 0.42f}, {0, 0}, {320, 260});
    ui::AddImage(frame, ui::kGold, Image::Shape::Rounded, 36).raycastTarget = false;
    // The row's own size does not matter; the cards are placed from its centre. The first sits in
    // the highlight and the others follow to the right, so moving the row left by i spacings
    // brings card i to the middle.
    Entity& row = ui::Box(scene, screen, "GunsRow", {0.5f, 0.42f}, {0, 0}, {10, 10});
    std::vector<GunPicture> pictures = Pictures();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const GunPicture& picture = pictures[i];
        Entity& card = ui::Box(scene, row, "Gun " + std::to_string(picture.year), {0.5f, 0.5f},
                               {kGunPictureSpacing * static_cast<float>(i), 0}, {290, 220});
        ui::AddImage(card, kCard, Image::Shape::Rounded, 30).raycastTarget = false;
        Entity& art = ui::Box(scene, card, "Art", {0.5f, 0.58f}, {0, 0}, {10, 10});
        for (size_t k = 0; k < picture.pieces.size(); ++k) {
            const Piece& p = picture.pieces[k];
            Entity& piece = ui::Box(scene, art, "Piece " + std::to_string(k), {0.5f, 0.5f}, p.at, p.size);
            piece.SetLocalEulerAngles({0.0f, 0.0f, p.turn});
            // Corners are rounded by 35 percent of the shorter side, so thin parts keep their
            // shape: a barrel of 190 by 12 gets a radius of 4.2.
            ui::AddImage(piece, p.color, p.shape, std::min(p.size.x, p.size.y) * 0.35f).raycastTarget = false;
        }
        Entity& label = ui::Box(scene, card, "Year", {0.5f, 0.14f}, {0, 0}, {260, 56});
        ui::AddLabel(label, std::to_string(picture.year), 46, ui::kInk);
    }
    evolution.gunsRow = row;
    // Emptied first, so building the screen again for the same controller does not list the years
    // twice. The years must keep the order of the cards, and the spacing must be the one the cards
    // were placed with.
    evolution.eraYears.clear();
    for (const GunPicture& picture : pictures) evolution.eraYears.push_back(picture.year);
    evolution.eraSpacing = kGunPictureSpacing;
    // Over everything, so a tap anywhere lands on it (it draws nothing).
    skip.SetAsLastSibling();

    // Effects are optional: without them the icon is still drawn, but nothing is told to fly to
    // it.
    if (effects) {
        effects->bulletBundlePrefab = kBulletUiBundleTemplate;
        effects->bulletIcon = icon;
    }
}

}  // namespace salvo

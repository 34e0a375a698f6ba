// The main menu: money and level, the title, the mode buttons, the treasure box and settings, the
// service links, and the quit question of the Back key. Back closes the topmost panel shown.
#include <string>

#include "AdEvent/treasure_box.h"
#include "AdEvent/treasure_box_manager.h"
#include "frontend/apk_manager.h"
#include "frontend/constant_data.h"
#include "frontend/main_menu.h"
#include "frontend/settings_panel.h"
#include "frontend/texts.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "scenes/front_scenes.h"
#include "scenes/ui_builders.h"

namespace salvo {

namespace {

namespace t = frontend_texts;

// Chip colours carry alpha below 1, so the backdrop shows through them. The top bar and the
// settings button use this one, and the links row uses the fainter one below.
constexpr glm::vec4 kChip{0.1f, 0.12f, 0.18f, 0.6f};
constexpr glm::vec4 kLink{0.1f, 0.12f, 0.18f, 0.45f};
constexpr glm::vec4 kOrange{1.0f, 0.55f, 0.2f, 1.0f};
constexpr glm::vec4 kWood{0.62f, 0.38f, 0.2f, 1.0f};
constexpr glm::vec4 kWoodDark{0.45f, 0.26f, 0.13f, 1.0f};
constexpr glm::vec4 kTrack{0.2f, 0.22f, 0.3f, 1.0f};
constexpr glm::vec4 kModalPanel{0.15f, 0.18f, 0.27f, 1.0f};
constexpr glm::vec4 kModalDim{0.02f, 0.03f, 0.08f, 0.7f};

// The pacing of the menu's treasure box: the box advertisement first after 30 s, then every
// 90 s; no interstitials on the menu.
constexpr bool kBoxEnabled = true;
constexpr int kBoxFirstTime = 30;
constexpr int kBoxRepeatTime = 90;
constexpr bool kAdEnabled = false;
// The tap-to-fill box: a bar of 10 that drains 2 a second, each tap adding 1.
constexpr float kBoxMaxValue = 10.0f;

// A dimmed full-screen layer with a centred panel; returns the panel.
Entity& Modal(Scene& scene, Entity& canvas, const std::string& name, glm::vec2 size, Entity*& root) {
    // The layer goes back through `root` because callers need both entities: content is placed in
    // the returned panel, while the BackHandler and SetActive go on the layer, so that the dimming
    // and the panel appear and vanish together.
    root = &ui::Fill(scene, canvas, name);
    ui::AddImage(*root, kModalDim, Image::Shape::Rect);
    Entity& panel = ui::Box(scene, *root, "Panel", {0.5f, 0.5f}, {0, 0}, size);
    ui::AddImage(panel, kModalPanel, Image::Shape::Rounded, 56);
    return panel;
}

// Money hangs from the top left corner and level from the top right. The offsets mirror each
// other, 200 in from either side and 110 down, so a change to one needs the same change to the
// other.
void BuildTopBar(Scene& scene, Entity& canvas, MainMenu& menu) {
    Entity& money = ui::Box(scene, canvas, "Money", {0.0f, 1.0f}, {200, -110}, {320, 100});
    ui::AddImage(money, kChip, Image::Shape::Rounded, 50);
    Entity& coin = ui::Box(scene, money, "Coin", {0.0f, 0.5f}, {50, 0}, {76, 76});
    ui::AddImage(coin, ui::kGold, Image::Shape::Circle);
    Entity& moneyText = ui::Box(scene, money, "Text", {0.5f, 0.5f}, {35, 0}, {230, 90});
    // MainMenu keeps the address of this label, and of the level label below, and writes through
    // it later. Both labels must therefore stay alive for as long as the menu uses them.
    menu.moneyText = &ui::AddLabel(moneyText, "0", 56, ui::kWhite);

    Entity& level = ui::Box(scene, canvas, "Level", {1.0f, 1.0f}, {-200, -110}, {320, 100});
    ui::AddImage(level, kChip, Image::Shape::Rounded, 50);
    Entity& levelText = ui::Fill(scene, level, "Text");
    menu.levelText = &ui::AddLabel(levelText, "", 52, ui::kWhite);
}

// The row is driven by a table: the first two links go to MainMenu, the last two to APKManager.
// The lambdas copy the plain pointers `m` and `a`, since they run long after this function's own
// variables are gone.
void BuildLinks(Scene& scene, Entity& canvas, MainMenu& menu, APKManager& apk) {
    Entity& links = ui::Box(scene, canvas, "Links", {0.5f, 0.0f}, {0, 110}, {1040, 110});
    MainMenu* m = &menu;
    APKManager* a = &apk;
    struct Link {
        const char* name;
        const char* text;
        std::function<void()> click;
    };
    const Link items[] = {
        {"Privacy", t::kPrivacy, [m] { m->OnClickYinsi(); }},
        {"Service", t::kCustomerService, [m] { m->OnClickKf(); }},
        {"More", t::kMoreGames, [a] { a->More(); }},
        {"Clean", t::kClearData, [a] { a->CleanPackage(); }},
    };
    // The bound 4 and the 1.5 in the next line both depend on the length of the table, so a fifth
    // link means changing both, to 5 and 2.0.
    for (int i = 0; i < 4; ++i) {
        // Centres the four buttons on the row: i = 0 to 3 gives x = -382.5, -127.5, 127.5 and
        // 382.5. A step of 255 with buttons 235 wide leaves gaps of 20, and the whole group is
        // 1000 wide inside the row's 1040.
        float x = (static_cast<float>(i) - 1.5f) * 255.0f;
        Button& b = ui::MakeButton(scene, links, items[i].name, items[i].text, {0.5f, 0.5f}, {x, 0},
                                   {235, 96}, kLink, items[i].click);
        // The caption lives on a child that MakeButton names "Text". The result is used without a
        // check, so that name has to stay the same there and here.
        b.GetEntity().Find("Text")->GetComponent<Label>()->fontSize = 38;
    }
}

void BuildQuitDialog(Scene& scene, Entity& canvas, MainMenu& menu) {
    Entity* root = nullptr;
    Entity& panel = Modal(scene, canvas, "QuitDialog", {820, 560}, root);
    Entity& question = ui::Box(scene, panel, "Question", {0.5f, 0.7f}, {0, 0}, {760, 140});
    ui::AddLabel(question, t::kQuitQuestion, 84, ui::kWhite);
    MainMenu* m = &menu;
    ui::MakeButton(scene, panel, "Stay", t::kQuitNo, {0.5f, 0.25f}, {-190, 0}, {330, 140}, ui::kGreen,
                   [m] { m->OnClickStay(); });
    ui::MakeButton(scene, panel, "Quit", t::kQuitYes, {0.5f, 0.25f}, {190, 0}, {330, 140}, ui::kRed,
                   [m] { m->OnClickQuit(); });
    // Back gives the same answer as the Stay button, so only a tap on Quit reaches OnClickQuit.
    // The handler sits on the layer that is hidden and shown, and so belongs to the dialog as a
    // whole.
    root->AddComponent<BackHandler>().onBack = [m] { m->OnClickStay(); };
    root->SetActive(false);
    menu.quitDialog = *root;
}

// One switch row: the caption on the left, a pill with a knob on the right that toggles.
void SwitchRow(Scene& scene, Entity& panel, const std::string& name, float y, Label*& text, Image*& track,
               Ref<Entity>& knob, std::function<void()> toggle) {
    // `text`, `track` and `knob` are out-parameters: the caller passes fields of its
    // SettingsPanel, and each row fills its own three. The caption is created empty, because its
    // wording is left to the code that owns those fields.
    Entity& row = ui::Box(scene, panel, name, {0.5f, y}, {0, 0}, {720, 140});
    ui::AddImage(row, {1.0f, 1.0f, 1.0f, 0.08f}, Image::Shape::Rounded, 36);
    Entity& caption = ui::Box(scene, row, "Text", {0.0f, 0.5f}, {200, 0}, {360, 110});
    text = &ui::AddLabel(caption, "", 58, ui::kWhite, TextAlign::Left);
    Button& pill = ui::MakeButton(scene, row, "Switch", "", {1.0f, 0.5f}, {-130, 0}, {200, 100}, ui::kGreen,
                                  std::move(toggle));
    // Half the pill's height of 100, which makes its ends full half circles.
    pill.GetComponent<Image>()->cornerRadius = 50;
    track = pill.GetComponent<Image>();
    // The knob starts at the right-hand end of the pill. Its centre is 50 from the middle and its
    // radius is 42, so it reaches 92 of the pill's 100 and leaves a rim of 8, the same as above
    // and below it.
    Entity& dot = ui::Box(scene, pill.GetEntity(), "Knob", {0.5f, 0.5f}, {50, 0}, {84, 84});
    // The knob lies on top of the pill, so it is taken out of hit testing; otherwise a tap on it
    // would meet the knob's image before the button's.
    ui::AddImage(dot, ui::kWhite, Image::Shape::Circle).raycastTarget = false;
    knob = dot;
}

// Returns nothing: BuildMainScene finds the layer again by the name "SettingsPanel" and takes the
// SettingsPanel component from it, so both the name and the place of the component matter.
void BuildSettingsPanel(Scene& scene, Entity& canvas) {
    Entity* root = nullptr;
    Entity& panel = Modal(scene, canvas, "SettingsPanel", {860, 860}, root);
    auto& settings = root->AddComponent<SettingsPanel>();
    SettingsPanel* s = &settings;
    Entity& title = ui::Box(scene, panel, "Title", {0.5f, 0.86f}, {0, 0}, {760, 130});
    ui::AddLabel(title, t::kSettingsTitle, 90, ui::kGold);
    // The rows stand at 0.62 and 0.42 of a panel 860 high, which is 172 apart. With rows 140 high
    // that leaves a gap of 32.
    SwitchRow(scene, panel, "Sound", 0.62f, settings.soundText, settings.soundSwitch, settings.soundKnob,
              [s] { s->OnClickSound(); });
    SwitchRow(scene, panel, "Vibration", 0.42f, settings.vibrationText, settings.vibrationSwitch,
              settings.vibrationKnob, [s] { s->OnClickVibration(); });
    // In a run that records, 保存录像 sits in the panel's top left corner, where nothing else is:
    // a replay of the recording, which has no button there, takes the same tap on the panel and
    // plays on as the recorded game did.
    Button& save = ui::MakeButton(scene, panel, "SaveRecording", t::kSaveRecording, {0.0f, 1.0f}, {165, -80},
                                  {230, 84}, ui::kGreen, [s] { s->OnClickSaveRecording(); });
    save.GetEntity().Find("Text")->GetComponent<Label>()->fontSize = 40;
    // Nothing in this function asks whether the run records. The button is built each time, and
    // the panel code gets its entity to deal with.
    settings.saveRecordingButton = save.GetEntity();
    ui::MakeButton(scene, panel, "Close", t::kClose, {0.5f, 0.15f}, {0, 0}, {420, 140}, ui::kBlue,
                   [s] { s->Close(); });
    // The Back key and the Close button both go through SettingsPanel::Close, so anything done on
    // closing happens either way.
    root->AddComponent<BackHandler>().onBack = [s] { s->Close(); };
    root->SetActive(false);
}

// The chest, drawn in code: a wooden body, a lid, iron bands and a golden lock.
void BuildChest(Scene& scene, Entity& parent, glm::vec2 anchor) {
    // An empty frame that holds the parts and draws nothing itself. From its bottom edge the body
    // covers 0 to 190 and the lid 165 to 295, so the lid overlaps the body by 25 and no gap shows
    // between them.
    Entity& chest = ui::Box(scene, parent, "Chest", anchor, {0, 0}, {380, 300});
    Entity& body = ui::Box(scene, chest, "Body", {0.5f, 0.0f}, {0, 95}, {380, 190});
    ui::AddImage(body, kWood, Image::Shape::Rounded, 22).raycastTarget = false;
    Entity& lid = ui::Box(scene, chest, "Lid", {0.5f, 1.0f}, {0, -70}, {400, 130});
    ui::AddImage(lid, kWoodDark, Image::Shape::Rounded, 50).raycastTarget = false;
    for (float x : {-120.0f, 120.0f}) {
        Entity& band =
            ui::Box(scene, chest, x < 0 ? "BandLeft" : "BandRight", {0.5f, 0.5f}, {x, -10}, {36, 300});
        ui::AddImage(band, {0.3f, 0.3f, 0.34f, 1.0f}, Image::Shape::Rounded, 8).raycastTarget = false;
    }
    // Created after the bands and the lid so that it draws over them, since later siblings are
    // drawn on top.
    Entity& lock = ui::Box(scene, chest, "Lock", {0.5f, 0.5f}, {0, 0}, {96, 110});
    ui::AddImage(lock, ui::kGold, Image::Shape::Rounded, 24).raycastTarget = false;
    // The pulse is on the frame, not on a part, so the whole chest grows and shrinks as one.
    AddPulse(chest, 1.06f, 0.35f);
}

// Returns the dimmed layer, not the inner panel, because the caller shows, hides and reorders the
// box as a whole.
Entity& BuildBoxPanel(Scene& scene, Entity& canvas) {
    Entity* root = nullptr;
    Entity& panel = Modal(scene, canvas, "BoxPanel", {900, 1160}, root);
    Entity& title = ui::Box(scene, panel, "Title", {0.5f, 0.9f}, {0, 0}, {800, 130});
    ui::AddLabel(title, t::kBoxTitle, 92, ui::kGold);
    BuildChest(scene, panel, {0.5f, 0.64f});

    Entity& bar = ui::Box(scene, panel, "Bar", {0.5f, 0.4f}, {0, 0}, {740, 64});
    ui::AddImage(bar, kTrack, Image::Shape::Rounded, 32);
    auto& slider = bar.AddComponent<Slider>();
    Entity& fill = ui::Fill(scene, bar, "Fill");
    // The fill spans the whole bar and is cut by its fillAmount, so it starts at 0 to keep the bar
    // from appearing full before the slider first sets it.
    ui::AddImage(fill, ui::kGold, Image::Shape::Rounded, 32).fillAmount = 0.0f;
    slider.fill = fill;
    // The half-way mark: the bar opens the box when it reaches it.
    Entity& mark = ui::Box(scene, bar, "Half", {0.5f, 0.5f}, {0, 0}, {8, 84});
    // The mark is 84 high on a bar of 64, so it sticks out by 10 above and below. With a maximum
    // of 10, it stands at a value of 5.
    ui::AddImage(mark, ui::kWhite, Image::Shape::Rect).raycastTarget = false;

    Entity& hint = ui::Box(scene, panel, "Hint", {0.5f, 0.31f}, {0, 0}, {800, 110});
    ui::AddLabel(hint, t::kBoxHint, 42, {0.85f, 0.88f, 0.95f, 1.0f});

    auto& box = root->AddComponent<TreasureBoxManager>();
    box.BoxSlider = &slider;
    box.MaxValue = kBoxMaxValue;
    TreasureBoxManager* manager = &box;
    ui::MakeButton(scene, panel, "Tap", t::kBoxTap, {0.5f, 0.15f}, {0, 0}, {460, 170}, kOrange,
                   [manager] { manager->OnClickOpenBox(); });
    // A way out for a player who does not want the box.
    Entity* close = root;
    ui::MakeButton(scene, panel, "Close", "×", {1.0f, 1.0f}, {-40, -40}, {110, 110}, ui::kRed,
                   [close] { close->SetActive(false); });
    // Like the "×" button, Back only hides the layer and calls nothing on the manager, so neither
    // way out counts as opening the box.
    root->AddComponent<BackHandler>().onBack = [close] { close->SetActive(false); };
    root->SetActive(false);
    return *root;
}

}  // namespace

// The order matters. The menu and APK components come first because the buttons capture their
// addresses, and each panel is built before the button that opens it. The drawing order is settled
// at the very end, once all the siblings exist.
void BuildMainScene(Scene& scene) {
    Sky& gradient = BuildBackdrop(scene);
    gradient.top = {0.36f, 0.64f, 0.96f, 1.0f};
    gradient.bottom = {0.86f, 0.94f, 1.0f, 1.0f};

    Entity& canvas = ui::MakeCanvas(scene, "Canvas");
    auto& menu = canvas.AddComponent<MainMenu>();
    auto& apk = canvas.AddComponent<APKManager>();
    MainMenu* m = &menu;

    BuildTopBar(scene, canvas, menu);
    BuildLogo(scene, canvas, {0.5f, 0.76f}, 380);
    Entity& title = ui::Box(scene, canvas, "Title", {0.5f, 0.62f}, {0, 0}, {1000, 190});
    // The title is taken from the build's values rather than from the shared texts, so it can
    // differ from one build to another.
    Label& titleText = ui::AddLabel(title, ConstantData::BuildValues().productTitle, 140, ui::kGold);
    titleText.outline = true;

    Button& start = ui::MakeButton(scene, canvas, "StartButton", t::kStartGame, {0.5f, 0.36f}, {0, 0},
                                   {660, 190}, ui::kGreen, [m] { m->StartGame(); });
    AddPulse(start.GetEntity(), 1.05f, 0.5f);
    ui::MakeButton(scene, canvas, "RunnerButton", t::kRunnerMode, {0.5f, 0.25f}, {0, 0}, {660, 160},
                   ui::kBlue, [m] { m->Start2(); });

    // The treasure box: its pacing object (kept across loads when it is the first) and its panel.
    Entity& boxPanel = BuildBoxPanel(scene, canvas);
    // Made directly in the scene, not under the canvas, so that its life is not tied to the menu's
    // own tree. It reaches the panel only through the `boxPanel` field set below.
    Entity& boxEntity = scene.CreateEntity("TreasureBox");
    auto& box = boxEntity.AddComponent<TreasureBox>();
    box.boxEnabled = kBoxEnabled;
    box.boxFirstTime = kBoxFirstTime;
    box.boxRepeatTime = kBoxRepeatTime;
    box.adEnabled = kAdEnabled;
    box.boxPanel = boxPanel;
    TreasureBox* treasure = &box;
    ui::MakeButton(scene, canvas, "BoxButton", t::kTreasureBox, {0.8f, 0.48f}, {0, 0}, {220, 130}, kOrange,
                   [treasure] { treasure->ShowBoxHanler(); });
    BuildSettingsPanel(scene, canvas);
    // Neither this lookup nor the component fetched from it is checked, so BuildSettingsPanel must
    // already have run on this canvas.
    Entity* settingsPanel = canvas.Find("SettingsPanel");
    SettingsPanel* settings = settingsPanel->GetComponent<SettingsPanel>();
    ui::MakeButton(scene, canvas, "SettingsButton", t::kSettings, {0.2f, 0.48f}, {0, 0}, {220, 130}, kChip,
                   [settings] { settings->Open(); });

    BuildLinks(scene, canvas, menu, apk);
    BuildQuitDialog(scene, canvas, menu);
    // The panels draw over everything else on the menu.
    boxPanel.SetAsLastSibling();
    // Each call moves its panel to the very end, so the last one called ends up on top: box, then
    // settings, then the quit question over both. Without these calls the buttons and links
    // created after the box panel would draw over it.
    settingsPanel->SetAsLastSibling();
    canvas.Find("QuitDialog")->SetAsLastSibling();
}

}  // namespace salvo

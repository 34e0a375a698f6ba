// The UI model: rect layout against the reference screen, button clicks and hit order, label
// rebuilds.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;

// Shared helpers for building canvases and buttons and feeding the pointer. Positions are in
// screen pixels from the bottom left of a 1080 × 1920 screen. Input is handed over here but
// handled when a frame runs, so a test has to call Frames() before it looks at clicks.
class UiTest : public EngineTest {
  protected:
    Entity& MakeCanvas(int sortOrder = 0) {
        Entity& e = SceneNow().CreateEntity("Canvas");
        e.AddComponent<Canvas>().sortOrder = sortOrder;
        return e;
    }
    // A button centred at `center` (screen pixels) on a canvas, counting its clicks.
    Button& MakeButton(Entity& canvas, const std::string& name, glm::vec2 center, glm::vec2 size,
                       int* clicks) {
        Entity& e = SceneNow().CreateEntity(name, &canvas);
        // Both anchors sit at the canvas's bottom-left corner, so the anchored position is the
        // same as the screen position of the centre.
        Layout(e, glm::vec2(0.0f), glm::vec2(0.0f), center, size);
        // The image is what the pointer hits; hit testing looks at its raycastTarget.
        e.AddComponent<Image>();
        auto& button = e.AddComponent<Button>();
        // Keeps the caller's pointer, so the counter has to stay alive for as long as the button
        // can be clicked.
        button.AddListener([clicks] { ++*clicks; });
        return button;
    }
    void Press(glm::vec2 p) { engine.GetInput().PointerDown(p); }
    void Release(glm::vec2 p) { engine.GetInput().PointerUp(p); }
    void Move(glm::vec2 p) { engine.GetInput().PointerMove(p); }
};

// A click needs the press and the release both over the button; what happens between them does not
// matter. The button spans x 440 to 640 and y 910 to 1010, so the first two points lie on it and
// the third well above.
TEST_F(UiTest, ButtonClicksWhenPressedAndReleasedOverIt) {
    const glm::vec2 in{540, 960}, alsoIn{620, 1000}, out{540, 1200};
    struct Case {
        const char* what;
        // One inner list for each engine frame, holding the events pushed before it. An empty list
        // is a frame without input.
        std::vector<std::vector<InputEvent>> frames;
        int clicks;
    };
    using K = InputEvent::Kind;
    const Case cases[] = {
        {"press and release inside", {{{K::PointerDown, in}}, {{K::PointerUp, alsoIn}}}, 1},
        {"both within one frame", {{{K::PointerDown, in}, {K::PointerUp, in}}}, 1},
        {"released outside", {{{K::PointerDown, in}}, {{K::PointerMove, out}}, {{K::PointerUp, out}}}, 0},
        {"dragged out and back", {{{K::PointerDown, in}}, {{K::PointerMove, out}}, {{K::PointerUp, in}}}, 1},
        {"pressed outside", {{{K::PointerDown, out}}, {{K::PointerMove, in}}, {{K::PointerUp, in}}}, 0},
        {"held, not released", {{{K::PointerDown, in}}, {}, {}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& canvas = MakeCanvas();
        int clicks = 0;
        Button& button = MakeButton(canvas, "Play", {540, 960}, {200, 100}, &clicks);
        for (const auto& frame : c.frames) {
            for (const InputEvent& e : frame) engine.GetInput().Push(e);
            Frames(1);
        }
        EXPECT_EQ(clicks, c.clicks);
        // True only for the row that is still holding: it has no click and its last frame is
        // empty. The other rows without a click end in a release.
        EXPECT_EQ(button.IsPressed(), c.clicks == 0 && c.frames.back().empty());
        // Ends the press of the row that never released, so it does not reach the next row; being
        // off the button, it cannot click either.
        Release(out);
        Frames(1);
        engine.DestroyImmediate(canvas);
    }
}

// What a game component reads of the pointer in each frame: "d" pressed, "h" held, "u" released,
// "x" a sideways axis step, "t" a touch, "-" nothing.
class GamePointerProbe : public Component {
  public:
    SALVO_KIND(GamePointerProbe, Component);
    std::string seen;
    // Adds one word for each frame, with the letters in the fixed order d, h, u, x, t, so a test
    // can compare a whole gesture with one string.
    void OnFrame() override {
        const Input& input = GetEngine().GetInput();
        std::string frame;
        if (input.GetMouseButtonDown(0)) frame += "d";
        if (input.GetMouseButton(0)) frame += "h";
        if (input.GetMouseButtonUp(0)) frame += "u";
        if (input.GetAxis("Mouse X") != 0.0f) frame += "x";
        if (input.TouchCount() > 0) frame += "t";
        // An idle frame still writes a dash, which keeps the number of words equal to the number
        // of frames.
        seen += (seen.empty() ? "" : " ") + (frame.empty() ? "-" : frame);
    }
};
SALVO_DEFINE_KIND(GamePointerProbe);

// Who gets a gesture is settled when it is pressed: one begun on the button stays hidden from the
// game even after leaving it, and one begun elsewhere stays with the game even when released on
// the button.
TEST_F(UiTest, APressTheUiTakesIsNeverTheGamesFromDownToUp) {
    const glm::vec2 on{540, 960}, off{300, 960}, farOff{900, 300};
    using K = InputEvent::Kind;
    struct Case {
        const char* what;
        std::vector<std::vector<InputEvent>> frames;
        const char* seen;  // by the game, frame by frame, and one frame after
    };
    // In "dh hx u -" the press frame reads both down and held, the move adds the sideways step,
    // the release at the same point reads only up, and the dash is the extra frame. The last row
    // has no x in its second frame: a press at a new place is not a drag.
    const Case cases[] = {
        {"a tap on the button within one frame", {{{K::PointerDown, on}, {K::PointerUp, on}}}, "- -"},
        {"pressed on the button, dragged off, released",
         {{{K::PointerDown, on}}, {{K::PointerMove, off}}, {{K::PointerUp, farOff}}},
         "- - - -"},
        {"a finger on the button",
         {{{K::TouchDown, on}}, {{K::TouchMove, off}}, {{K::TouchUp, off}}},
         "- - - -"},
        {"pressed off the button, released on it",
         {{{K::PointerDown, off}}, {{K::PointerMove, on}}, {{K::PointerUp, on}}},
         "dh hx u -"},
        {"the next press off the button is the game's again",
         {{{K::PointerDown, on}, {K::PointerUp, on}}, {{K::PointerDown, off}}, {{K::PointerUp, off}}},
         "- dh u -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& canvas = MakeCanvas();
        int clicks = 0;
        MakeButton(canvas, "Play", on, {200, 100}, &clicks);
        // A new probe for each row, so its record starts empty.
        auto& probe = SceneNow().CreateEntity("Probe").AddComponent<GamePointerProbe>();
        for (const auto& frame : c.frames) {
            for (const InputEvent& e : frame) engine.GetInput().Push(e);
            Frames(1);
        }
        // The extra frame shows that nothing of the gesture reaches the game late.
        Frames(1);
        EXPECT_EQ(probe.seen, c.seen);
        engine.DestroyImmediate(canvas);
        engine.DestroyImmediate(probe.GetEntity());
    }
}

// With passPressToGame set, the button and the game both get the gesture. A finger also reads as
// mouse button 0, so the d, h and u letters appear next to the t.
TEST_F(UiTest, AButtonThatPassesItsPressOnLetsTheGameSeeItWhole) {
    const glm::vec2 on{540, 960}, off{700, 900};
    Entity& canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Aim", on, {200, 100}, &clicks).passPressToGame = true;
    auto& probe = SceneNow().CreateEntity("Probe").AddComponent<GamePointerProbe>();
    engine.GetInput().TouchDown(0, on);
    Frames(1);
    // Passing the press on does not stop the button from being selected.
    EXPECT_EQ(Ui().Selected(), &canvas.GetComponentInChildren<Button>()->GetEntity());
    engine.GetInput().TouchMove(0, off);
    Frames(1);
    engine.GetInput().TouchUp(0, off);
    // One frame handles the lift, in which the touch is still counted, giving "ut"; the second is
    // idle.
    Frames(2);
    EXPECT_EQ(probe.seen, "dht hxt ut -");
    EXPECT_EQ(clicks, 0);  // lifted off it
}

// A button can be ruled out before the press or while it is held, and neither may lead to a click.
TEST_F(UiTest, ButtonThatCannotBeUsedIsNotClicked) {
    struct Case {
        const char* what;
        // Null marks the row whose button is usable when pressed and is switched off only before
        // the release.
        void (*spoil)(Button&);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"disabled", [](Button& b) { b.SetEnabled(false); }},
        {"inactive", [](Button& b) { b.GetEntity().SetActive(false); }},
        {"deactivated while held", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& canvas = MakeCanvas();
        int clicks = 0;
        Button& button = MakeButton(canvas, "Play", {540, 960}, {200, 100}, &clicks);
        if (c.spoil) c.spoil(button);
        Press({540, 960});
        Frames(1);
        if (!c.spoil) button.GetEntity().SetActive(false);
        Release({540, 960});
        Frames(1);
        EXPECT_EQ(clicks, 0);
        engine.DestroyImmediate(canvas);
    }
}

// Covers the hit order: canvases by sort order, then siblings by creation, with the later one in
// front, skipping images that do not take hits.
TEST_F(UiTest, TopmostElementTakesTheHit) {
    Entity& front = MakeCanvas(5);  // made first, drawn last: its sort order is higher
    Entity& back = MakeCanvas(0);
    int lower = 0, upper = 0, onTop = 0, child = 0;
    MakeButton(back, "lower", {540, 960}, {400, 400}, &lower);
    // Made after the lower button on the same canvas and centred on the same point, so it covers
    // the middle of it: x 440 to 640 and y 860 to 1060.
    Button& upperButton = MakeButton(back, "upper", {540, 960}, {200, 200}, &upper);
    // A label-like image over the upper button that does not take hits.
    Entity& glass = SceneNow().CreateEntity("glass", &back);
    Layout(glass, glm::vec2(0.0f), glm::vec2(0.0f), {540, 960}, {300, 300});
    glass.AddComponent<Image>().raycastTarget = false;
    // The icon inside a button takes hits for that button.
    Button& withIcon = MakeButton(front, "withIcon", {200, 300}, {200, 200}, &child);
    Entity& icon = SceneNow().CreateEntity("icon", &withIcon.GetEntity());
    // Anchored to the middle of its button, so the icon is centred on the screen at (200, 300).
    Layout(icon, glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {50, 50});
    icon.AddComponent<Image>();
    MakeButton(front, "onTop", {900, 960}, {200, 200}, &onTop);

    UiSystem& ui = Ui();
    EXPECT_EQ(ui.HitTest({540, 960}), &upperButton.GetEntity())
        << "the later sibling is drawn over the earlier";
    // This point is above the upper button, which ends at y = 1060, but inside the lower one,
    // which reaches 1160.
    EXPECT_EQ(ui.HitTest({540, 1120})->Name(), "lower");
    // HitTest names the element that was actually struck, here the icon. Finding the button it
    // belongs to is a later step, checked by the click and the selection below.
    EXPECT_EQ(ui.HitTest({200, 300}), &icon);
    EXPECT_EQ(ui.HitTest({50, 50}), nullptr);

    // A higher sort order wins where canvases overlap.
    Entity& cover = SceneNow().CreateEntity("cover", &front);
    Layout(cover, glm::vec2(0.0f), glm::vec2(0.0f), {540, 1000}, {100, 100});
    cover.AddComponent<Image>();
    EXPECT_EQ(ui.HitTest({540, 1000}), &cover);

    // Press and release are both queued before the one frame, which still counts as a click.
    auto click = [&](glm::vec2 p) {
        Press(p);
        Release(p);
        Frames(1);
    };
    // On the upper button but to the right of the cover, so the hit has to pass through the glass
    // that lies over it.
    click({620, 900});
    click({200, 300});
    click({900, 960});
    click({540, 1000});  // the cover blocks the buttons under it
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(child, 1);
    EXPECT_EQ(onTop, 1);
    // Held without a release, to look at the selection while the press is on.
    Press({200, 300});
    Frames(1);
    EXPECT_EQ(ui.Selected(), &withIcon.GetEntity()) << "the selected element is the button, not its icon";
}

// Records what the renderer would see when it draws.
class DrawProbe : public Subsystem {
  public:
    SALVO_KIND(DrawProbe, Subsystem);
    Ref<Label> label;
    std::vector<std::string> drawn;
    void Draw() override {
        // Writes "dirty" instead of the text when the label still waits for its rebuild, so
        // drawing too early shows up in the record.
        if (Label* l = label.Get()) drawn.push_back(l->IsDirty() ? "dirty" : l->Text());
    }
};
SALVO_DEFINE_KIND(DrawProbe);

// Changes to a label are gathered and handled by one rebuild in the next frame, before drawing; a
// hidden label puts its rebuild off until it is shown.
TEST_F(UiTest, LabelRebuildsOncePerChangeBeforeItIsDrawn) {
    Entity& canvas = MakeCanvas();
    Entity& e = SceneNow().CreateEntity("score", &canvas);
    Layout(e, glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {300, 80});
    auto& label = e.AddComponent<Label>();
    std::vector<std::string> rebuilt;
    label.onRebuild.push_back([&](Label& l) { rebuilt.push_back(l.Text()); });
    auto probe = std::make_unique<DrawProbe>();
    // Taken before the engine becomes the owner; the probe itself stays at the same address, so
    // the reference remains good after the move.
    DrawProbe& seen = *probe;
    seen.label = label;
    engine.AddSubsystem(std::move(probe));
    // Lets the new label go through its first frame, then clears both records so they hold only
    // the changes below.
    Frames(1);
    rebuilt.clear();
    seen.drawn.clear();

    // Two changes before a frame lead to one rebuild, with the later text. The "1" must appear in
    // neither record.
    label.SetText("1");
    label.SetText("2");
    Frames(1);
    // Setting the same text does not mark the label as changed: this frame adds a second "2" to
    // what was drawn but nothing to what was rebuilt.
    label.SetText("2");  // no change
    Frames(1);
    label.SetText("3");
    Frames(1);
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(seen.drawn, (std::vector<std::string>{"2", "2", "3"})) << "drawn before its rebuild";

    // A callback that rewrites the text shows the rewritten text, without rebuilding again.
    label.onRebuild.push_back([](Label& l) { l.SetText("<b>" + l.Text() + "</b>"); });
    int before = label.RebuildCount();
    label.SetText("4");
    // Several frames, because a rebuild set off by the callback's own SetText would come later and
    // wrap the text in a second pair of tags.
    Frames(3);
    EXPECT_EQ(label.RebuildCount(), before + 1);
    EXPECT_EQ(label.Text(), "<b>4</b>");
    EXPECT_EQ(seen.drawn.back(), "<b>4</b>");

    // Hidden, it waits; shown, it rebuilds once.
    e.SetActive(false);
    label.SetText("5");
    label.SetText("6");
    Frames(2);
    EXPECT_EQ(label.RebuildCount(), before + 1);
    e.SetActive(true);
    Frames(2);
    EXPECT_EQ(label.RebuildCount(), before + 2);
    EXPECT_EQ(label.Text(), "<b>6</b>");
}

// The anchored position is the offset from the anchor to the pivot, and the rows put both at the
// same corner or at the centre, so a rect hangs inward from there.
TEST_F(UiTest, AnchoredPositionIsMeasuredFromTheAnchors) {
    Entity& canvas = MakeCanvas();
    struct Case {
        glm::vec2 anchor;  // also the pivot
        glm::vec2 position;
        glm::vec2 bottomLeft;  // of a 100 × 50 rect, in screen pixels
    };
    // With the anchor at the bottom right, x is 1080 - 10 - 100 = 970; at the top left, y is 1920
    // - 20 - 50 = 1850. The centred rect begins at 540 - 50 = 490 and 960 - 25 = 935.
    const Case cases[] = {
        {{0, 0}, {10, 20}, {10, 20}},       {{1, 0}, {-10, 20}, {970, 20}},
        {{0, 1}, {10, -20}, {10, 1850}},    {{1, 1}, {-10, -20}, {970, 1850}},
        {{0.5f, 0.5f}, {0, 0}, {490, 935}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.anchor.x, c.anchor.y}));
        Entity& e = SceneNow().CreateEntity("corner", &canvas);
        RectTransform& rt = Layout(e, c.anchor, c.anchor, c.position, {100, 50}, c.anchor);
        // Corner 0 is the bottom left and corner 2 the one opposite, so checking the two fixes
        // both place and size.
        auto corners = rt.ScreenCorners();
        EXPECT_EQ(corners[0], c.bottomLeft);
        EXPECT_EQ(corners[2], c.bottomLeft + glm::vec2(100, 50));
        EXPECT_EQ(rt.AnchoredPosition(), c.position);
        EXPECT_TRUE(rt.ContainsScreenPoint(c.bottomLeft + glm::vec2(1, 1)));
        EXPECT_FALSE(rt.ContainsScreenPoint(c.bottomLeft - glm::vec2(1, 1)));
        engine.DestroyImmediate(e);
    }

    // Stretched to its parent, with a margin, inside a panel whose pivot is its corner.
    Entity& panel = SceneNow().CreateEntity("panel", &canvas);
    Layout(panel, {0, 0}, {0, 0}, {100, 200}, {400, 300}, {0, 0});
    Entity& inner = SceneNow().CreateEntity("inner", &panel);
    // With the anchors at opposite corners, the size given is added to the parent's: 400 - 20 by
    // 300 - 20. Centred in the panel, that leaves a margin of 10 on each side, so the corner is at
    // (110, 210).
    RectTransform& rt = Layout(inner, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    EXPECT_EQ(rt.Size(), glm::vec2(380, 280));
    EXPECT_EQ(rt.ScreenCorners()[0], glm::vec2(110, 210));
    EXPECT_EQ(rt.ScreenCenter(), glm::vec2(300, 350));
    // Moves the stretched rect without changing its size, so the centre shifts by the same (5,
    // -5).
    rt.SetAnchoredPosition({5, -5});
    EXPECT_EQ(rt.ScreenCenter(), glm::vec2(305, 345));
}

// The glyphs of every label, shown or not yet, and the digits at each label's size are in the
// atlas before the first frame: drawing the labels, or a counter going up, rasterises nothing.
TEST_F(UiTest, PreparedGlyphsCoverTheLabelsAndTheirCounters) {
    Font font(Font::DefaultPath());
    Entity& hud = SceneNow().CreateEntity("HUD");
    auto& money = SceneNow().CreateEntity("Money", &hud).AddComponent<Label>();
    // The size matters because glyphs are prepared for the size a label uses, so the counter's
    // digits are needed at 58 and not at the title's 110.
    money.fontSize = 58;
    money.SetText("0");
    Entity& later = SceneNow().CreateEntity("WinScreen", &hud);
    auto& title = later.AddComponent<Label>();
    title.fontSize = 110;
    title.SetText("<color=#FFD700>胜利！</color> 下一关");
    // Hidden before the glyphs are prepared, so the title is covered only if inactive labels are
    // visited too.
    later.SetActive(false);

    PrepareGlyphs(engine, font);
    const uint64_t prepared = font.Atlas().Version();
    EXPECT_GT(prepared, 0u);
    const glm::vec2 box(1000, 400);
    // Lays the title out in its own style, as showing the screen later would.
    font.Layout(title.Text(), title.Style(), box);
    // The counter only ever held "0", so the other digits and the plus and times signs have to
    // come from the preparation and not from a label's text.
    money.SetText("+1250 ×3");
    font.Layout(money.Text(), money.Style(), box);
    EXPECT_EQ(font.Atlas().Version(), prepared) << "nothing new to rasterise";
    // This character is in neither label, so the version has to rise, which also shows that the
    // equality above would notice a missing glyph.
    font.Layout("终", money.Style(), box);
    EXPECT_GT(font.Atlas().Version(), prepared) << "a glyph no label showed is still made when asked";
}

}  // namespace
}  // namespace salvo

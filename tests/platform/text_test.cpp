/*
 * Checks text on its way from bytes to pixels: decoding UTF-8, splitting rich text into styled
 * runs, breaking and aligning lines, and drawing glyphs into an atlas that the resulting quads
 * point into. Expected values come from tables of cases, with small helpers that measure widths,
 * count inked pixels and print runs readably on failure. The fixture's tests share the default
 * font, so its atlas keeps glyphs from one test to the next. Tests that count atlas versions or
 * generations therefore build a font of their own.
 */
#include "platform/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace salvo {
namespace {

const glm::vec4 kWhite{1.0f};

// The reverse of DecodeUtf8, for printing runs and building test input. It does not check its
// input, so callers pass valid code points.
std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the bits above the lowest six, the second byte those six: U+00D7
            // becomes C3 97.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits: U+4EFB becomes E4 BB BB.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three, six, six and six bits: U+1D11E becomes F0 9D 84 9E.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- UTF-8 ----

TEST(DecodeUtf8, DecodesChineseAndReplacesMalformedBytes) {
    struct Case {
        std::string input;
        std::u32string expected;
    };
    // The number of replacements is part of the rule. A valid beginning that is cut short, such as
    // E4 BB, gives one in total, while bytes that cannot belong to a sequence give one apiece. ED
    // cannot be followed by A0, so the surrogate's three bytes give three.
    const Case cases[] = {
        {"任务 1", U"任务 1"},
        {"宽度+5€𝄞", U"宽度+5€𝄞"},
        {"a\xE4\xBBz", U"a\uFFFDz"},                        // truncated sequence, then ASCII
        {"\x80x", U"\uFFFDx"},                              // lone continuation byte
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE4\xBB", U"\uFFFD"},                            // cut off at the end
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.input), c.expected) << c.input;
}

// ---- Rich text ----

struct Span {
    std::u32string text;
    glm::vec4 color;
    float size;
    bool bold;
    // Colours and sizes are compared exactly, so an expected value has to be written with the same
    // float arithmetic as the parser's result.
    bool operator==(const Span&) const = default;
};

// Fixes the base style at half transparent white and size 48. The alpha of 0.5 makes it visible
// whether a colour tag keeps, scales or overwrites the base alpha.
std::vector<Span> Runs(std::string_view text, bool richText = true) {
    std::vector<Span> out;
    for (const TextRun& r : ParseRichText(text, glm::vec4(1, 1, 1, 0.5f), 48.0f, richText))
        out.push_back({r.text, r.color, r.size, r.bold});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Span. Without it a failure would show a Span as raw bytes.
void PrintTo(const Span& r, std::ostream* os) {
    *os << "{\"" << Utf8(r.text) << "\" rgba(" << r.color.r << "," << r.color.g << "," << r.color.b << ","
        << r.color.a << ") size " << r.size << (r.bold ? " bold" : "") << "}";
}

TEST(ParseRichText, TagsNestAndClose) {
    const glm::vec4 base(1, 1, 1, 0.5f);  // tag colours keep (and scale) the base alpha
    const glm::vec4 red(1, 0, 0, 0.5f), green(0, 1, 0, 0.5f);
    struct Case {
        std::string input;
        std::vector<Span> expected;
    };
    // A colour's own alpha multiplies the base: 80 in hex is 128, giving 0.5 * 128 / 255, about
    // 0.25. Bold is counted by depth, so in the doubled case the first closing tag leaves one
    // level open; x and y then share a style and merge into one run. A tag left open lasts to the
    // end of the text, and an empty pair produces no run.
    const Case cases[] = {
        {"plain", {{U"plain", base, 48, false}}},
        {"<color=#FF0000>红</color>字", {{U"红", red, 48, false}, {U"字", base, 48, false}}},
        {"<color=#00ff00>g</color>", {{U"g", green, 48, false}}},
        {"<COLOR=#00Ff00>g</Color>", {{U"g", green, 48, false}}},
        {"<color=#0000FF80>b", {{U"b", glm::vec4(0, 0, 1, 0.5f * 128.0f / 255.0f), 48, false}}},
        {"<size=60>a<b>b<color=#FF0000>c</color></b>d</size>e",
         {{U"a", base, 60, false},
          {U"b", base, 60, true},
          {U"c", red, 60, true},
          {U"d", base, 60, false},
          {U"e", base, 48, false}}},
        {"<color=#FF0000>r<color=#00FF00>g</color>r</color>",
         {{U"r", red, 48, false}, {U"g", green, 48, false}, {U"r", red, 48, false}}},
        {"<size=72.5>x</size>", {{U"x", base, 72.5f, false}}},
        {"<b><b>x</b>y</b>z", {{U"xy", base, 48, true}, {U"z", base, 48, false}}},
        {"<b></b>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Runs(c.input), c.expected) << c.input;
}

TEST(ParseRichText, MalformedOrUnknownTagsStayLiteral) {
    // Covers bad values, unknown names, closing tags with nothing open, a tag without its end, and
    // stray angle brackets.
    const std::string literal[] = {
        "<color=#GG0000>x",
        "<color=#FF00>x",
        "<color=red>x",
        "<color=FF0000>x",
        "<size=abc>x",
        "<size=-3>x",
        "<size=0>x",
        "<size=>x",
        "<size=12px>x",
        "<i>x</i>",
        "</b>x",
        "</color>x",
        "</size>x",
        "<b",
        "a < b > c",
        "<color=#FF0000 >x",
        "<>",
    };
    for (const std::string& text : literal) {
        // One run in the base style is expected for the whole string, so a rejected tag may
        // neither change the style nor split the text around it.
        const std::vector<Span> expected{{DecodeUtf8(text), glm::vec4(1, 1, 1, 0.5f), 48, false}};
        EXPECT_EQ(Runs(text), expected) << text;
    }
    // A stray '<' before a good tag stays text; the tag still applies.
    EXPECT_EQ(Runs("<<b>x"), (std::vector<Span>{{U"<", glm::vec4(1, 1, 1, 0.5f), 48, false},
                                                {U"x", glm::vec4(1, 1, 1, 0.5f), 48, true}}));
    // Without rich text every tag is text.
    EXPECT_EQ(Runs("<b>x</b>", false),
              (std::vector<Span>{{U"<b>x</b>", glm::vec4(1, 1, 1, 0.5f), 48, false}}));
}

// ---- Font and layout ----

class TextTest : public ::testing::Test {
  protected:
    // The shared default font, not a copy: glyphs that one test draws are still in the atlas for
    // the next.
    Font& font = Font::Default();

    // The plain sum of regular weight advances, which is what Layout reports as a line's width;
    // bold text comes out wider than this.
    float Width(std::u32string_view text, float size = 48.0f) {
        float width = 0;
        for (char32_t c : text) width += font.Advance(c, size);
        return width;
    }
    // How many atlas pixels under a quad have coverage.
    int Ink(const GlyphQuad& q) {
        const GlyphAtlas& atlas = font.Atlas();
        // Texture coordinates run from 0 to 1, so multiplying by the atlas size gives pixel
        // bounds. The atlas holds one coverage byte per pixel, row after row.
        const int x0 = static_cast<int>(q.uvMin.x * atlas.Width()),
                  x1 = static_cast<int>(q.uvMax.x * atlas.Width());
        const int y0 = static_cast<int>(q.uvMin.y * atlas.Height()),
                  y1 = static_cast<int>(q.uvMax.y * atlas.Height());
        // Coverage above 64 of 255, about a quarter, counts as ink, which leaves out the faintest
        // edge pixels.
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += atlas.Pixels()[y * atlas.Width() + x] > 64;
        return ink;
    }
};

TEST_F(TextTest, WrapsAtSpacesAndBetweenChineseCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string fits;  // the box is just wider than this; empty: no wrapping
        std::vector<std::u32string> expected;
    };
    // The later rows trade a full line for a better break. A comma may not start a line, so 成
    // moves down with it. Eight characters of 看一段视频领取金币 would fit and leave one, so two more move
    // down to make a last line of three. With 任务完成奖 the same move would leave only two characters
    // above, so the single one stays.
    const Case cases[] = {
        {"spaces", "alpha beta gamma", U"alpha beta", {U"alpha beta", U"gamma"}},
        {"spaces hang at the break", "alpha   beta", U"alpha", {U"alpha", U"beta"}},
        {"chinese", "任务完成奖励", U"任务完", {U"任务完", U"成奖励"}},
        {"chinese then latin", "获得金币coins", U"获得金币co", {U"获得金币", U"coins"}},
        {"no break at a no-break space", "go alpha\u00A0beta", U"go alpha be", {U"go", U"alpha\u00A0beta"}},
        {"same text with a space", "go alpha beta", U"go alpha be", {U"go alpha", U"beta"}},
        {"long word", "abcdefghij", U"abcd", {U"abcd", U"efgh", U"ij"}},
        {"long word after a short one", "a bcdefgh", U"bcd", {U"a", U"bcd", U"efg", U"h"}},
        {"closing punctuation never starts a line", "任务完成，好", U"任务完成", {U"任务完", U"成，好"}},
        {"opening punctuation never ends a line", "任务完「成」", U"任务完「", {U"任务完", U"「成」"}},
        {"newlines", "a\nb\r\nc", U"", {U"a", U"b", U"c"}},
        {"empty lines", "a\n\nb\n", U"", {U"a", U"", U"b", U""}},
        {"no wrapping", "alpha beta gamma delta", U"", {U"alpha beta gamma delta"}},
        {"wrapping within lines", "alpha beta\ngamma", U"gamma", {U"alpha", U"beta", U"gamma"}},
        {"tags do not count",
         "<b>任务</b><color=#FF0000>完成</color>奖励金",
         U"任务完成 ",
         {U"任务完成", U"奖励金"}},
        {"no last line of two", "子弹的行数翻倍！", U"子弹的行数翻", {U"子弹的行数", U"翻倍！"}},
        {"no last line of one", "看一段视频领取金币", U"看一段视频领取金", {U"看一段视频领", U"取金币"}},
        {"unless the line before would be as short", "任务完成奖", U"任务完成", {U"任务完成", U"奖"}},
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.wrap = !c.fits.empty();
        // The extra unit keeps rounding in the summed advances from pushing out text that should
        // just fit, and is too little to let another character in. Unwrapped cases get a fixed
        // width that must not affect their lines.
        const float width = c.fits.empty() ? 200.0f : Width(c.fits) + 1.0f;
        EXPECT_EQ(font.Layout(c.text, style, {width, 500.0f}).lines, c.expected) << c.name;
    }
}

TEST_F(TextTest, AlignsWithinTheBox) {
    const glm::vec2 box(600.0f, 300.0f);
    TextStyle style;
    style.halign = HAlign::Left;
    style.valign = VAlign::Bottom;
    // Left and bottom alignment leave no offset, so this layout is the base to which the other
    // alignments add a shift.
    const TextLayout reference = font.Layout("任务 12", style, box);
    // Five characters but four quads, since the space draws nothing.
    ASSERT_EQ(reference.quads.size(), 4u);
    // The default size of 48 times the default line spacing of 1.2, or 57.6.
    const float lineHeight = 48.0f * 1.2f;
    EXPECT_FLOAT_EQ(reference.size.y, lineHeight);
    EXPECT_NEAR(reference.size.x, Width(U"任务 12"), 0.01f);
    for (const GlyphQuad& q : reference.quads) {  // the ink lies in the line's box
        EXPECT_GE(q.min.y, 0.0f);
        EXPECT_LE(q.max.y, lineHeight);
        EXPECT_GE(q.min.x, 0.0f);
    }

    // The room left in the box. Alignment moves the text by none, half or all of it: 300 - 57.6 =
    // 242.4 vertically, so the middle lies 121.2 up.
    const float freeX = box.x - reference.size.x, freeY = box.y - lineHeight;
    const std::pair<HAlign, float> horizontal[] = {
        {HAlign::Left, 0.0f}, {HAlign::Center, freeX / 2}, {HAlign::Right, freeX}};
    const std::pair<VAlign, float> vertical[] = {
        {VAlign::Bottom, 0.0f}, {VAlign::Middle, freeY / 2}, {VAlign::Top, freeY}};
    for (auto [h, dx] : horizontal) {
        for (auto [v, dy] : vertical) {
            style.halign = h;
            style.valign = v;
            const TextLayout layout = font.Layout("任务 12", style, box);
            ASSERT_EQ(layout.quads.size(), reference.quads.size());
            // Comparing glyph by glyph shows that alignment moves the text as a block, without
            // changing its spacing.
            for (size_t i = 0; i < layout.quads.size(); ++i) {
                EXPECT_NEAR(layout.quads[i].min.x, reference.quads[i].min.x + dx, 0.01f);
                EXPECT_NEAR(layout.quads[i].min.y, reference.quads[i].min.y + dy, 0.01f);
            }
        }
    }
}

TEST_F(TextTest, LinesAlignOnTheirOwnWidths) {
    TextStyle style;
    style.halign = HAlign::Right;
    const TextLayout layout = font.Layout("1\n1111", style, {400.0f, 300.0f});
    ASSERT_EQ(layout.quads.size(), 5u);
    // Quad 0 is the whole first line and quad 4 the end of the second. Both show the same digit,
    // so equal right edges mean that each line was aligned by its own width.
    EXPECT_NEAR(layout.quads[0].max.x, layout.quads[4].max.x, 0.01f);  // right edges agree
    // The layout is as wide as its widest line.
    EXPECT_NEAR(layout.size.x, Width(U"1111"), 0.01f);
    EXPECT_FLOAT_EQ(layout.size.y, 2 * 48.0f * 1.2f);
}

TEST_F(TextTest, SizeTagsScaleGlyphsAndLineHeights) {
    TextStyle style;
    style.lineSpacing = 1.5f;
    const TextLayout mixed = font.Layout("<size=96>大</size>大", style, {1000.0f, 500.0f});
    ASSERT_EQ(mixed.quads.size(), 2u);
    EXPECT_FLOAT_EQ(mixed.size.y, 96.0f * 1.5f);  // the largest run sets the line's height
    const glm::vec2 big = mixed.quads[0].max - mixed.quads[0].min,
                    small = mixed.quads[1].max - mixed.quads[1].min;
    EXPECT_NEAR(big.x / small.x, 2.0f, 0.15f);
    EXPECT_NEAR(big.y / small.y, 2.0f, 0.15f);
    EXPECT_NEAR(mixed.size.x, Width(U"大", 96) + Width(U"大", 48), 0.01f);

    // On separate lines each size sets its own height, (96 + 48) * 1.5 = 216, where the shared
    // line above took 144 from the larger one alone.
    EXPECT_FLOAT_EQ(font.Layout("<size=96>大</size>\n大", style, {1000.0f, 500.0f}).size.y,
                    (96.0f + 48.0f) * 1.5f);

    const TextLayout colored = font.Layout("<color=#FF000080>红</color>", style, {1000.0f, 500.0f});
    ASSERT_EQ(colored.quads.size(), 1u);
    // The default base colour is opaque, so here the tag's alpha comes through unscaled.
    EXPECT_EQ(colored.quads[0].color, glm::vec4(1, 0, 0, 128.0f / 255.0f));
}

TEST_F(TextTest, BoldIsWider) {
    TextStyle style;
    const float plain = font.Layout("任务12", style, {1000.0f, 500.0f}).size.x;
    const float bold = font.Layout("<b>任务12</b>", style, {1000.0f, 500.0f}).size.x;
    // More than 4 over four characters, which is more than one unit each on average, so rounding
    // alone could not account for it.
    EXPECT_GT(bold, plain + 4.0f);
}

TEST_F(TextTest, EmptyTextHasNoLines) {
    // Differs from text made of newlines, where empty lines are kept: no characters at all means
    // no line and no height.
    const TextLayout layout = font.Layout("", TextStyle{}, {100.0f, 100.0f});
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_TRUE(layout.quads.empty());
    EXPECT_EQ(layout.size, glm::vec2(0.0f));
}

// Composites the quads into a picture (nearest sampling of the atlas) and checks every glyph
// left ink at its place. With SALVO_TEXT_PNG set, the picture is written there to look at.
TEST_F(TextTest, RendersChineseAndDigitsWithInk) {
    TextStyle style;
    style.size = 64.0f;
    const glm::vec2 box(480.0f, 200.0f);
    const TextLayout layout = font.Layout("任务 1\n<color=#FFCC00>宽度 +5</color>", style, box);
    ASSERT_EQ(layout.lines, (std::vector<std::u32string>{U"任务 1", U"宽度 +5"}));
    // Three glyphs on the first line and four on the second; the two spaces have no quads.
    ASSERT_EQ(layout.quads.size(), 7u);

    const int w = static_cast<int>(box.x), h = static_cast<int>(box.y);
    // Three bytes per pixel, starting black, so that drawing can only brighten it.
    std::vector<uint8_t> picture(static_cast<size_t>(w * h * 3), 0);
    const GlyphAtlas& atlas = font.Atlas();
    for (const GlyphQuad& q : layout.quads) {
        EXPECT_GT(Ink(q), 20);
        int drawn = 0;
        for (int py = static_cast<int>(q.min.y); py < static_cast<int>(q.max.y); ++py) {
            for (int px = static_cast<int>(q.min.x); px < static_cast<int>(q.max.x); ++px) {
                ASSERT_TRUE(px >= 0 && px < w && py >= 0 && py < h)
                    << "glyph outside the box at " << px << "," << py;
                // The pixel's centre as a fraction of the quad, from 0 at its lower left to 1 at
                // its upper right.
                const glm::vec2 t = (glm::vec2(px, py) + 0.5f - q.min) / (q.max - q.min);
                // y up in the layout, v down in the atlas: the quad's top samples uvMin.y.
                const int ax = static_cast<int>((q.uvMin.x + t.x * (q.uvMax.x - q.uvMin.x)) * atlas.Width());
                const int ay = static_cast<int>((q.uvMax.y - t.y * (q.uvMax.y - q.uvMin.y)) * atlas.Height());
                const float coverage = atlas.Pixels()[ay * atlas.Width() + ax] / 255.0f;
                // Picture rows run downwards while the layout's y runs upwards: with a height of
                // 200, y 0 goes to row 199.
                uint8_t* rgb = &picture[static_cast<size_t>(((h - 1 - py) * w + px) * 3)];
                // Keeps the brighter value, so the empty margin of one quad cannot blot out a
                // neighbour that it overlaps.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = std::max(rgb[k], static_cast<uint8_t>(coverage * q.color[k] * 255.0f));
                drawn += coverage > 0.25f;
            }
        }
        // Ink looked at the atlas alone; this count also depends on the quad's position and its
        // texture coordinates agreeing.
        EXPECT_GT(drawn, 20);
    }
    if (const char* path = std::getenv("SALVO_TEXT_PNG")) {
        ASSERT_NE(stbi_write_png(path, w, h, 3, picture.data(), w * 3), 0) << path;
    }
}

TEST(Font, AtlasVersionBumpsOnNewGlyphsOnly) {
    // A font of its own, so that no glyph is cached by an earlier test and the counts below are
    // exact.
    Font font(Font::DefaultPath());
    const GlyphAtlas& atlas = font.Atlas();
    TextStyle style;
    const glm::vec2 box(1000.0f, 500.0f);
    uint64_t version = atlas.Version();
    // Lays the text out and returns how far the atlas version moved since the previous call. The
    // checks below build on one another, because what one call draws is cached for the next;
    // reordering them changes the numbers.
    auto bumped = [&](std::string_view text, float size = 48.0f) {
        style.size = size;
        font.Layout(text, style, box);
        const uint64_t now = atlas.Version();
        const uint64_t added = now - version;
        version = now;
        return added;
    };
    EXPECT_EQ(bumped("任务"), 2u);
    EXPECT_EQ(bumped("任务"), 0u);
    EXPECT_EQ(bumped("务任"), 0u);
    EXPECT_EQ(bumped("  \u00A0 "), 0u);     // spaces have no pixels
    EXPECT_EQ(bumped("任务", 47.0f), 0u);   // the same raster size
    EXPECT_EQ(bumped("任务", 120.0f), 2u);  // a new raster size
    EXPECT_EQ(bumped("<b>任务</b>"), 2u);   // bold is drawn apart
    EXPECT_EQ(bumped("任务1"), 1u);
    // Adding glyphs raised the version without clearing the atlas, so quads made earlier still
    // point at the right places.
    EXPECT_EQ(atlas.Generation(), 0u);
}

// A run that draws nothing lays text out from the glyphs' advances alone: every line break and
// size must be the drawn layout's, and no glyph reaches the atlas.
TEST(Font, LaysOutWithoutGlyphImagesAsWithThem) {
    Font drawn(Font::DefaultPath()), measured(Font::DefaultPath());
    measured.SetGlyphImages(false);
    // Taken before any layout, to compare with once the loops are done.
    const uint64_t generation = measured.Atlas().Generation(), version = measured.Atlas().Version();
    const std::string texts[] = {
        "任务 12\n<color=#FFCC00>宽度 +5</color>, 长度 ×3 ÷ 2 = 99%",
        "<b>粗体 Bold</b> and plain\tafter a tab, a\u00A0no-break space",
        "<size=96>大</size>小<size=20>tiny words that wrap across the narrow box</size>",
        "Missing \u2603\U0001F600 glyphs, punctuation “quoted”。",
    };
    for (const std::string& text : texts)
        for (float size : {14.0f, 33.0f, 48.0f, 150.0f}) {
            TextStyle style;
            style.size = size;
            style.richText = true;
            // The box is narrow enough to force breaks and tall enough not to matter, so differing
            // advances would show up as different lines.
            const TextLayout a = drawn.Layout(text, style, {400.0f, 2000.0f});
            const TextLayout b = measured.Layout(text, style, {400.0f, 2000.0f});
            EXPECT_EQ(b.lines, a.lines) << text << " at " << size;
            // Exact equality, not nearness: a tiny difference in width could move a line break in
            // some other text.
            EXPECT_EQ(b.size, a.size) << text << " at " << size;
            EXPECT_FALSE(a.quads.empty());
            EXPECT_TRUE(b.quads.empty());
            // A letter, an ideograph, a space and a character the font may lack, so the measuring
            // path is checked for fallback and blank glyphs too.
            for (char32_t c : {U'A', U'任', U' ', U'\u2603'})
                EXPECT_EQ(measured.Advance(c, size), drawn.Advance(c, size)) << static_cast<int>(c);
        }
    EXPECT_EQ(measured.Atlas().Version(), version) << "nothing was rasterised";
    // Drawn again, the layouts made before are stale: the atlas starts a new generation.
    measured.SetGlyphImages(true);
    EXPECT_GT(measured.Atlas().Generation(), generation);
    TextStyle style;
    EXPECT_EQ(measured.Layout("任务", style, {400.0f, 200.0f}).quads.size(), 2u);
}

TEST(Font, ClearsAFullAtlasAndLaysOutAgain) {
    Font font(Font::DefaultPath());
    const GlyphAtlas& atlas = font.Atlas();
    TextStyle style;
    style.size = 160.0f;
    // On a single unwrapped line the zero sized box plays no part, and the number of quads depends
    // on the glyphs alone.
    style.wrap = false;
    // Consecutive code points from the first one on. The two ranges used below do not overlap, so
    // the second text finds none of its glyphs cached.
    auto ideographs = [](char32_t first, int count) {
        std::u32string s;
        for (int i = 0; i < count; ++i) s.push_back(first + static_cast<char32_t>(i));
        return Utf8(s);
    };
    // About 170 glyphs of this size fit: the second text fills the atlas part way through.
    font.Layout(ideographs(0x4E00, 120), style, {0.0f, 0.0f});
    ASSERT_EQ(atlas.Generation(), 0u);
    // 120 old and 120 new glyphs exceed the room for about 170, so the atlas is cleared during
    // this call. The 120 new ones fit by themselves, which is why one clear is enough.
    const TextLayout layout = font.Layout(ideographs(0x5000, 120), style, {0.0f, 0.0f});
    EXPECT_EQ(atlas.Generation(), 1u);
    ASSERT_EQ(layout.quads.size(), 120u);
    // Every quad points at its own glyph in the fresh atlas: quads left over from before the
    // clear would share places with glyphs drawn after it.
    std::vector<std::pair<float, float>> places;
    for (const GlyphQuad& q : layout.quads) {
        places.emplace_back(q.uvMin.x, q.uvMin.y);
        const int x0 = static_cast<int>(q.uvMin.x * atlas.Width()),
                  x1 = static_cast<int>(q.uvMax.x * atlas.Width());
        const int y0 = static_cast<int>(q.uvMin.y * atlas.Height()),
                  y1 = static_cast<int>(q.uvMax.y * atlas.Height());
        int ink = 0;
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) ink += atlas.Pixels()[py * atlas.Width() + px] > 64;
        EXPECT_GT(ink, 100);
    }
    // Sorting puts equal places side by side, so adjacent_find catches two quads that share one.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
}

TEST(Font, MissingOrBadFontFileNamesThePathAndThePackage) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process id keeps test runs going on at the same time from writing or removing each
    // other's file.
    const std::string notFont =
        (dir / ("salvo_text_test_not_a_font_" + std::to_string(::getpid()) + ".ttc")).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // Font opens the file.
    std::ofstream(notFont) << "this is not a font";
    // Three ways to fail: a path that does not exist, a file that is no font, and a directory.
    for (const std::string& path : {std::string("/nonexistent/salvo/font.ttc"), notFont, dir.string()}) {
        try {
            Font font(path);
            // Reached only if the constructor did not throw. It records the failure and lets the
            // remaining paths be tried.
            ADD_FAILURE() << "no error for " << path;
        } catch (const FontError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find("fonts-wqy-microhei"), std::string::npos) << message;
            EXPECT_NE(message.find("SALVO_FONT"), std::string::npos) << message;
        }
    }
    std::filesystem::remove(notFont);
}

TEST(Font, DefaultPathFollowsSalvoFont) {
    const char* previous = std::getenv("SALVO_FONT");
    // Copied, because the pointer from getenv may no longer be valid once the environment is
    // changed.
    const std::string saved = previous ? previous : "";
    setenv("SALVO_FONT", "/somewhere/else.ttf", 1);
    EXPECT_EQ(Font::DefaultPath(), "/somewhere/else.ttf");
    unsetenv("SALVO_FONT");
    EXPECT_EQ(Font::DefaultPath(), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    // Puts the variable back for other tests in this process, which load their fonts through
    // DefaultPath. If it was not set before, the unsetenv above has already restored that.
    if (previous) setenv("SALVO_FONT", saved.c_str(), 1);
}

}  // namespace
}  // namespace salvo

// Text: the font, its glyph atlas, rich-text parsing and layout.
//
// Glyphs are rasterised with FreeType on demand into one dynamic atlas (a full Chinese atlas
// would not fit a texture); the renderer uploads the atlas whenever its version changes. Layout
// works without a window, so tests and headless runs can measure text.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

class FontError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One run of text with one style, from rich-text tags.
struct TextRun {
    std::u32string text;
    glm::vec4 color{1.0f};
    float size = 48.0f;
    bool bold = false;
};

// Splits rich text into runs: <color=#RRGGBB[AA]>…</color>, <size=N>…</size>, <b>…</b>, nested.
// An unknown or malformed tag stays as literal text. With richText false, one run of the text.
std::vector<TextRun> ParseRichText(std::string_view utf8, glm::vec4 baseColor, float baseSize,
                                   bool richText = true);
std::u32string DecodeUtf8(std::string_view utf8);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    glm::vec4 color{1.0f};
    float size = 48.0f;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.2f;  // times the font size
};

// A glyph placed in the layout box: pixel rectangle (origin at the box's bottom left, y up) and
// its atlas coordinates. Atlas v grows downwards (row 0 of Pixels() is v = 0): uvMin is the atlas
// corner of the glyph's top left, uvMax that of its bottom right.
struct GlyphQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    glm::vec4 color{1.0f};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<std::u32string> lines;  // the text of each laid-out line, for tests
    glm::vec2 size{0.0f};               // extent of the laid-out text
};

// A single-channel coverage atlas that grows glyph by glyph, packed on shelves with 1 px between
// glyphs. When a glyph no longer fits, the atlas is cleared and filling starts again: the version
// and the generation both increase, and every layout made before refers to pixels that are gone
// (lay the text out again when Generation() differs from the one it was made under).
//
// Its pixels are made (all clear) when first asked for or drawn into: a font that lays out without
// glyph images (a run that draws nothing) never makes them.
class GlyphAtlas {
  public:
    static constexpr int kSize = 2048;
    const uint8_t* Pixels() const { return Made().data(); }
    int Width() const { return kSize; }
    int Height() const { return kSize; }
    // Increments whenever pixels change; the renderer re-uploads when it differs from its copy.
    uint64_t Version() const { return _version; }
    // Increments whenever the atlas is cleared to make room.
    uint64_t Generation() const { return _generation; }

  private:
    friend class Font;
    struct Shelf {
        int y = 0, height = 0, x = 1;
    };
    std::vector<uint8_t>& Made() const {
        if (_pixels.empty()) _pixels.assign(static_cast<size_t>(kSize) * kSize, 0);
        return _pixels;
    }
    mutable std::vector<uint8_t> _pixels;
    uint64_t _version = 0;
    uint64_t _generation = 0;
    std::vector<Shelf> _shelves;
    int _nextShelfY = 1;  // top of the free space below the last shelf
};

class Font {
  public:
    // The font file: $SALVO_FONT if set, else WenQuanYi Micro Hei under the system's fonts.
    static std::string DefaultPath();
    // The game's font, loaded on first use; throws FontError (naming the package to install)
    // when the file is missing or unreadable.
    static Font& Default();

    explicit Font(const std::string& path, int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Lays out text in a box of the given size (pixels). Wrapping breaks at spaces and between
    // Chinese characters, never at U+00A0, never before closing punctuation (it stays with the
    // character before it) nor after opening punctuation; a word longer than the box breaks where
    // it must. A paragraph does not end on a line of one or two characters where an earlier break
    // can give its last line three.
    TextLayout Layout(std::string_view utf8, const TextStyle& style, glm::vec2 box);
    // The advance of one character at a size, in pixels.
    float Advance(char32_t c, float size);
    // Whether layouts carry glyph images: quads, drawn into the atlas. Without them (a run that
    // draws nothing) a layout has the same lines and size, measured from the glyphs' advances
    // alone, no quads, and no glyph is rasterised. A change empties the atlas, so that layouts made
    // before are made again (a new generation).
    void SetGlyphImages(bool on);
    // The same for the game's font, now or when it is first loaded; on by default.
    static void SetDefaultGlyphImages(bool on);
    GlyphAtlas& Atlas() { return _atlas; }

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    GlyphAtlas _atlas;
};

}  // namespace salvo

#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>

namespace salvo {
namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Glyphs are rasterised at one of these pixel sizes and their quads scaled to the size asked for.
// A size picks the smallest raster size it exceeds by at most 10 %, so quads are mostly scaled down
// (crisp under linear filtering) and one glyph is kept at a handful of sizes only.
constexpr std::array<int, 7> kRasterSizes{24, 32, 48, 64, 96, 128, 160};
constexpr int kTabSpaces = 4;

int RasterSizeIndex(float size) {
    for (size_t i = 0; i < kRasterSizes.size(); ++i)
        if (size <= static_cast<float>(kRasterSizes[i]) * 1.1f) return static_cast<int>(i);
    return static_cast<int>(kRasterSizes.size()) - 1;
}

// Decodes the code point at s[i] and moves i past it. A sequence cut short gives one U+FFFD for
// the bytes read so far; a bad lead byte, an overlong form or a surrogate gives U+FFFD per byte.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            i += k;
            return 0xFFFD;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA". The tag's alpha multiplies the base alpha, so fading a label fades
// its coloured words too.
bool ParseHexColor(std::string_view s, float baseAlpha, glm::vec4& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float channels[4] = {0, 0, 0, 1};
    for (size_t c = 0; c * 2 + 1 < s.size(); ++c) {
        const int hi = HexDigit(s[1 + c * 2]), lo = HexDigit(s[2 + c * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = glm::vec4(channels[0], channels[1], channels[2], channels[3] * baseAlpha);
    return true;
}

// A plain decimal number. The web build's standard library has no std::from_chars for floats, so
// strtof reads it, once the text has the shape from_chars would take (no spaces, no leading '+',
// no hexadecimal, no words).
bool ParseSize(std::string_view s, float& out) {
    if (s.empty() || s.front() == '+' || s.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return false;
    const std::string text(s);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0f) return false;
    out = value;
    return true;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF)        // radicals
           || (c >= 0x3000 && c <= 0x303F)     // CJK symbols and punctuation
           || (c >= 0x3040 && c <= 0x31FF)     // kana, bopomofo and friends
           || (c >= 0x3200 && c <= 0x4DBF)     // enclosed, compatibility, extension A
           || (c >= 0x4E00 && c <= 0x9FFF)     // unified ideographs
           || (c >= 0xF900 && c <= 0xFAFF)     // compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)     // vertical and compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)     // full-width forms
           || (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

// Punctuation that must not begin a line ...
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"，。！？、；：」』）》〉】〕〗〙〛｝］’”…‥・ー〜～％,.!?;:)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}

// ... and punctuation that must not end one.
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"「『（《〈【〔〖〘〚｛［‘“([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

// Whether a wrapped line may end between `before` and `after`: after spaces, and before or after
// a CJK character; never next to a no-break space.
bool CanBreakBetween(char32_t before, char32_t after) {
    if (before == 0xA0 || after == 0xA0) return false;
    if (IsSpace(after)) return false;  // spaces stay at the end of the line they follow
    if (IsClosing(after) || IsOpening(before)) return false;
    return IsSpace(before) || IsCjk(before) || IsCjk(after);
}

// A rasterised glyph, in pixels of its raster size.
struct Glyph {
    float advance = 0.0f;
    int left = 0, top = 0;  // bitmap corner from the pen on the baseline (top is up)
    int width = 0, height = 0;
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

std::string MissingFontMessage(const std::string& path, const std::string& what) {
    return "font '" + path + "' " + what +
           ": install the Debian package fonts-wqy-microhei, or set SALVO_FONT to a font file";
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out.push_back(NextCodepoint(utf8, i));
    return out;
}

std::vector<TextRun> ParseRichText(std::string_view utf8, glm::vec4 baseColor, float baseSize,
                                   bool richText) {
    std::vector<TextRun> runs;
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    int bold = 0;

    // Reads a tag at utf8[at] == '<' and applies it; returns its length, or 0 to keep it as text.
    auto applyTag = [&](size_t at) -> size_t {
        const size_t close = utf8.find_first_of("<>", at + 1);
        if (close == std::string_view::npos || utf8[close] != '>') return 0;
        const std::string_view tag = utf8.substr(at + 1, close - at - 1);
        const size_t length = close - at + 1;
        if (EqualsNoCase(tag, "b")) {
            ++bold;
        } else if (EqualsNoCase(tag, "/b")) {
            if (bold == 0) return 0;
            --bold;
        } else if (StartsWithNoCase(tag, "color=")) {
            glm::vec4 color;
            if (!ParseHexColor(tag.substr(6), baseColor.a, color)) return 0;
            colors.push_back(color);
        } else if (EqualsNoCase(tag, "/color")) {
            if (colors.empty()) return 0;
            colors.pop_back();
        } else if (StartsWithNoCase(tag, "size=")) {
            float size = 0;
            if (!ParseSize(tag.substr(5), size)) return 0;
            sizes.push_back(size);
        } else if (EqualsNoCase(tag, "/size")) {
            if (sizes.empty()) return 0;
            sizes.pop_back();
        } else {
            return 0;
        }
        return length;
    };

    for (size_t i = 0; i < utf8.size();) {
        if (richText && utf8[i] == '<') {
            if (const size_t length = applyTag(i)) {
                i += length;
                continue;
            }
        }
        const char32_t c = NextCodepoint(utf8, i);
        const glm::vec4 color = colors.empty() ? baseColor : colors.back();
        const float size = sizes.empty() ? baseSize : sizes.back();
        if (runs.empty() || runs.back().color != color || runs.back().size != size ||
            runs.back().bold != (bold > 0))
            runs.push_back(TextRun{{}, color, size, bold > 0});
        runs.back().text.push_back(c);
    }
    return runs;
}

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float ascender = 0.9f, descender = 0.2f;  // per pixel of font size, both positive
    int activeRasterSize = 0;
    bool images = true;
    std::unordered_map<uint64_t, Glyph> glyphs;

    // One character of the text being laid out.
    struct Char {
        char32_t c;
        uint32_t run;
        float advance;
        float scale;  // layout pixels per raster pixel
        Glyph glyph;  // a copy: a reset of the atlas during the layout must not leave it dangling
    };
    struct Line {
        size_t begin, end;
        float width, fontSize;
        bool wrapped;
    };
    std::vector<Char> chars;
    std::vector<Line> lines;

    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    const Glyph& Get(char32_t c, int sizeIndex, bool bold, GlyphAtlas& atlas);
    void Rasterise(Glyph& glyph, char32_t c, int rasterSize, bool bold, GlyphAtlas& atlas);
    // The glyph's advance alone, as Rasterise finds it, from the font's metrics.
    void Measure(Glyph& glyph, char32_t c, int rasterSize, bool bold);
    void UseRasterSize(int rasterSize);
    bool Place(GlyphAtlas& atlas, int width, int height, int& x, int& y);
    void Clear(GlyphAtlas& atlas);
    float CharAdvance(char32_t c, float size, bool bold, GlyphAtlas& atlas, Glyph* glyphOut, float* scaleOut);
    TextLayout LayOut(std::string_view utf8, const TextStyle& style, glm::vec2 box, GlyphAtlas& atlas);
    void BreakParagraph(size_t begin, size_t end, bool wrap, float maxWidth,
                        const std::vector<TextRun>& runs);
    size_t AvoidShortLastLine(size_t start, size_t end, float maxWidth, const std::vector<TextRun>& runs);
    void AddLine(size_t begin, size_t end, bool wrapped, const std::vector<TextRun>& runs);
};

const Glyph& Font::Impl::Get(char32_t c, int sizeIndex, bool bold, GlyphAtlas& atlas) {
    const uint64_t key = static_cast<uint64_t>(c) | (static_cast<uint64_t>(sizeIndex) << 32) |
                         (static_cast<uint64_t>(bold) << 40);
    if (auto found = glyphs.find(key); found != glyphs.end()) return found->second;
    Glyph glyph;
    const int rasterSize = kRasterSizes[static_cast<size_t>(sizeIndex)];
    if (images)
        Rasterise(glyph, c, rasterSize, bold, atlas);
    else
        Measure(glyph, c, rasterSize, bold);
    return glyphs.emplace(key, glyph).first->second;
}

void Font::Impl::UseRasterSize(int rasterSize) {
    if (activeRasterSize != rasterSize) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(rasterSize));
        activeRasterSize = rasterSize;
    }
}

void Font::Impl::Measure(Glyph& glyph, char32_t c, int rasterSize, bool bold) {
    UseRasterSize(rasterSize);
    // Unhinted and scaled, this is the glyph's linear advance, which Rasterise takes.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING, &advance) != 0) {
        glyph.advance = static_cast<float>(rasterSize) * 0.5f;
        return;
    }
    glyph.advance = static_cast<float>(advance) / 65536.0f;
    if (bold) glyph.advance += static_cast<float>(static_cast<FT_Pos>(rasterSize) * 64 / 24) / 64.0f;
}

void Font::Impl::Rasterise(Glyph& glyph, char32_t c, int rasterSize, bool bold, GlyphAtlas& atlas) {
    UseRasterSize(rasterSize);
    const FT_UInt index = FT_Get_Char_Index(face, c);  // 0, the missing-glyph box, when absent
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        glyph.advance = static_cast<float>(rasterSize) * 0.5f;
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Thickens the strokes by a 24th of the em, widening the advance to match.
        const FT_Pos strength = static_cast<FT_Pos>(rasterSize) * 64 / 24;
        FT_Outline_Embolden(&slot->outline, strength);
        glyph.advance += static_cast<float>(strength) / 64.0f;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;

    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    int x = 0, y = 0;
    if (!Place(atlas, width, height, x, y)) {
        Clear(atlas);
        if (!Place(atlas, width, height, x, y)) return;  // larger than the atlas itself
    }
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                        : bitmap.buffer + (height - 1 - row) * -bitmap.pitch;
        std::memcpy(&atlas.Made()[static_cast<size_t>(y + row) * GlyphAtlas::kSize + static_cast<size_t>(x)],
                    source, static_cast<size_t>(width));
    }
    ++atlas._version;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = width;
    glyph.height = height;
    constexpr float kInv = 1.0f / GlyphAtlas::kSize;
    glyph.uvMin = glm::vec2(static_cast<float>(x), static_cast<float>(y)) * kInv;
    glyph.uvMax = glm::vec2(static_cast<float>(x + width), static_cast<float>(y + height)) * kInv;
}

// Shelf packing: a glyph goes on the lowest-waste shelf that is tall enough (and not far taller),
// or on a new shelf below the others; 1 px of empty space separates glyphs and shelves.
bool Font::Impl::Place(GlyphAtlas& atlas, int width, int height, int& x, int& y) {
    constexpr int kSize = GlyphAtlas::kSize;
    if (width + 2 > kSize) return false;
    GlyphAtlas::Shelf* best = nullptr;
    for (GlyphAtlas::Shelf& shelf : atlas._shelves) {
        if (shelf.height < height || shelf.height > height + height / 2 + 8) continue;
        if (shelf.x + width + 1 > kSize) continue;
        if (!best || shelf.height < best->height) best = &shelf;
    }
    if (!best) {
        const int shelfHeight = (height + 7) / 8 * 8;  // a little headroom for similar glyphs
        if (atlas._nextShelfY + shelfHeight + 1 > kSize) return false;
        atlas._shelves.push_back(GlyphAtlas::Shelf{atlas._nextShelfY, shelfHeight, 1});
        atlas._nextShelfY += shelfHeight + 1;
        best = &atlas._shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += width + 1;
    return true;
}

void Font::Impl::Clear(GlyphAtlas& atlas) {
    std::fill(atlas._pixels.begin(), atlas._pixels.end(), uint8_t{0});  // when made
    atlas._shelves.clear();
    atlas._nextShelfY = 1;
    ++atlas._version;
    ++atlas._generation;
    glyphs.clear();
}

float Font::Impl::CharAdvance(char32_t c, float size, bool bold, GlyphAtlas& atlas, Glyph* glyphOut,
                              float* scaleOut) {
    if (c == U'\n' || c == U'\r' || (c < 0x20 && c != U'\t')) return 0.0f;
    const int sizeIndex = RasterSizeIndex(size);
    const float scale = size / static_cast<float>(kRasterSizes[static_cast<size_t>(sizeIndex)]);
    if (scaleOut) *scaleOut = scale;
    if (c == U'\t') return Get(U' ', sizeIndex, bold, atlas).advance * scale * kTabSpaces;
    // A no-break space looks like a space; only line breaking tells them apart.
    const Glyph& glyph = Get(c == 0xA0 ? U' ' : c, sizeIndex, bold, atlas);
    if (glyphOut) *glyphOut = glyph;
    return glyph.advance * scale;
}

void Font::Impl::AddLine(size_t begin, size_t end, bool wrapped, const std::vector<TextRun>& runs) {
    float fontSize = 0.0f;
    for (size_t i = begin; i < end; ++i) fontSize = std::max(fontSize, runs[chars[i].run].size);
    if (begin == end) {
        // An empty line takes the size of the newline that makes it.
        if (begin < chars.size())
            fontSize = runs[chars[begin].run].size;
        else if (begin > 0)
            fontSize = runs[chars[begin - 1].run].size;
    }
    size_t visibleEnd = end;
    while (visibleEnd > begin && IsSpace(chars[visibleEnd - 1].c)) --visibleEnd;
    float width = 0.0f;
    for (size_t i = begin; i < visibleEnd; ++i) width += chars[i].advance;
    lines.push_back(Line{begin, wrapped ? visibleEnd : end, width, fontSize, wrapped});
}

// Greedy wrapping of chars[begin, end), a paragraph without newlines.
void Font::Impl::BreakParagraph(size_t begin, size_t end, bool wrap, float maxWidth,
                                const std::vector<TextRun>& runs) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    constexpr float kSlack = 0.01f;
    size_t start = begin, lastBreak = kNone;
    float pen = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        const float advance = chars[i].advance;
        if (wrap && i > start) {
            if (CanBreakBetween(chars[i - 1].c, chars[i].c)) lastBreak = i;
            // Spaces may hang past the edge; anything else that overflows starts a new line.
            if (!IsSpace(chars[i].c) && pen + advance > maxWidth + kSlack) {
                const size_t breakAt = lastBreak != kNone && lastBreak > start ? lastBreak : i;
                AddLine(start, breakAt, true, runs);
                start = breakAt;
                lastBreak = kNone;
                pen = 0.0f;
                for (size_t k = start; k < i; ++k) pen += chars[k].advance;
                if (i > start && pen + advance > maxWidth + kSlack) {
                    // The rest of the word still overflows: it breaks here.
                    AddLine(start, i, true, runs);
                    start = i;
                    pen = 0.0f;
                }
            }
        }
        pen += advance;
    }
    if (wrap && start > begin && !lines.empty() && lines.back().begin >= begin)
        start = AvoidShortLastLine(start, end, maxWidth, runs);
    AddLine(start, end, false, runs);
}

// A wrapped paragraph should not end on a line of one or two characters ("倍！" alone): move the
// last break back to an earlier place where a line may end, as long as the last line then fits
// and the line before keeps at least as many characters. Returns where the last line begins.
size_t Font::Impl::AvoidShortLastLine(size_t start, size_t end, float maxWidth,
                                      const std::vector<TextRun>& runs) {
    constexpr size_t kShortest = 3;
    constexpr float kSlack = 0.01f;
    auto visible = [this](size_t from, size_t to) {
        size_t count = 0;
        for (size_t i = from; i < to; ++i) count += !IsSpace(chars[i].c);
        return count;
    };
    if (visible(start, end) >= kShortest) return start;
    const size_t previousBegin = lines.back().begin;
    for (size_t b = start - 1; b > previousBegin; --b) {
        if (!CanBreakBetween(chars[b - 1].c, chars[b].c)) continue;
        float width = 0.0f;
        for (size_t i = b; i < end; ++i) width += chars[i].advance;
        if (width > maxWidth + kSlack || visible(previousBegin, b) < kShortest) return start;
        if (visible(b, end) < kShortest) continue;
        lines.pop_back();
        AddLine(previousBegin, b, true, runs);
        return b;
    }
    return start;
}

TextLayout Font::Impl::LayOut(std::string_view utf8, const TextStyle& style, glm::vec2 box,
                              GlyphAtlas& atlas) {
    TextLayout layout;
    const std::vector<TextRun> runs = ParseRichText(utf8, style.color, style.size, style.richText);
    chars.clear();
    lines.clear();
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        for (char32_t c : run.text) {
            Char ch{c, r, 0.0f, 1.0f, Glyph{}};
            ch.advance = CharAdvance(c, run.size, run.bold, atlas, &ch.glyph, &ch.scale);
            chars.push_back(ch);
        }
    }
    if (chars.empty()) return layout;

    const bool wrap = style.wrap && box.x > 0.0f;
    const size_t n = chars.size();
    for (size_t p = 0;;) {
        size_t e = p;
        while (e < n && chars[e].c != U'\n' && chars[e].c != U'\r') ++e;
        BreakParagraph(p, e, wrap, box.x, runs);
        if (e == n) break;
        p = e + 1;
        if (chars[e].c == U'\r' && p < n && chars[p].c == U'\n') ++p;
    }

    float totalHeight = 0.0f, maxWidth = 0.0f;
    for (const Line& line : lines) {
        totalHeight += line.fontSize * style.lineSpacing;
        maxWidth = std::max(maxWidth, line.width);
    }
    layout.size = glm::vec2(maxWidth, totalHeight);
    float top = box.y;
    if (style.valign == VAlign::Middle)
        top = (box.y + totalHeight) * 0.5f;
    else if (style.valign == VAlign::Bottom)
        top = totalHeight;

    layout.lines.reserve(lines.size());
    layout.quads.reserve(n);
    for (const Line& line : lines) {
        const float height = line.fontSize * style.lineSpacing;
        // The font's ascent-to-descent span sits centred in the line's height.
        const float content = (ascender + descender) * line.fontSize;
        const float baseline = top - (height - content) * 0.5f - ascender * line.fontSize;
        float pen = 0.0f;
        if (style.halign == HAlign::Center)
            pen = (box.x - line.width) * 0.5f;
        else if (style.halign == HAlign::Right)
            pen = box.x - line.width;

        std::u32string& text = layout.lines.emplace_back();
        text.reserve(line.end - line.begin);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Char& ch = chars[i];
            text.push_back(ch.c);
            const Glyph& g = ch.glyph;
            if (g.width > 0) {
                GlyphQuad quad;
                quad.min = glm::vec2(pen + static_cast<float>(g.left) * ch.scale,
                                     baseline + static_cast<float>(g.top - g.height) * ch.scale);
                quad.max = quad.min +
                           glm::vec2(static_cast<float>(g.width), static_cast<float>(g.height)) * ch.scale;
                quad.uvMin = g.uvMin;
                quad.uvMax = g.uvMax;
                quad.color = runs[ch.run].color;
                layout.quads.push_back(quad);
            }
            pen += ch.advance;
        }
        top -= height;
    }
    return layout;
}

std::string Font::DefaultPath() {
    const char* path = std::getenv("SALVO_FONT");
    return path && *path ? std::string(path) : std::string(kDefaultFontPath);
}

namespace {
bool defaultGlyphImages = true;
}  // namespace

Font& Font::Default() {
    static Font font(DefaultPath());  // a throw leaves it unmade, to be tried again on the next call
    font.SetGlyphImages(defaultGlyphImages);
    return font;
}

void Font::SetDefaultGlyphImages(bool on) {
    defaultGlyphImages = on;
}

void Font::SetGlyphImages(bool on) {
    if (_impl->images == on) return;
    _impl->images = on;
    _impl->glyphs.clear();
    _impl->Clear(_atlas);
}

Font::Font(const std::string& path, int faceIndex) : _impl(std::make_unique<Impl>()) {
    if (!std::ifstream(path, std::ios::binary)) throw FontError(MissingFontMessage(path, "cannot be opened"));
    if (FT_Init_FreeType(&_impl->library) != 0) throw FontError("FreeType could not be initialised");
    if (const FT_Error error = FT_New_Face(_impl->library, path.c_str(), faceIndex, &_impl->face); error != 0)
        throw FontError(MissingFontMessage(path, "is not a readable font (face " + std::to_string(faceIndex) +
                                                     ", FreeType error " + std::to_string(error) + ")"));
    const FT_Face face = _impl->face;
    if (!FT_IS_SCALABLE(face)) throw FontError(MissingFontMessage(path, "has no scalable outlines"));
    const float em = static_cast<float>(face->units_per_EM);
    _impl->ascender = static_cast<float>(face->ascender) / em;
    _impl->descender = -static_cast<float>(face->descender) / em;
}

Font::~Font() = default;

TextLayout Font::Layout(std::string_view utf8, const TextStyle& style, glm::vec2 box) {
    // Should the atlas be cleared to make room midway, glyphs placed before are gone: lay out
    // again in the fresh atlas.
    const uint64_t generation = _atlas._generation;
    TextLayout layout = _impl->LayOut(utf8, style, box, _atlas);
    if (_atlas._generation != generation) layout = _impl->LayOut(utf8, style, box, _atlas);
    return layout;
}

float Font::Advance(char32_t c, float size) {
    return _impl->CharAdvance(c, size, false, _atlas, nullptr, nullptr);
}

}  // namespace salvo

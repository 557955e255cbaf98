/*
 * Checks UTF-8 decoding and CachedFont's layout, glyph caching, alignment, clipping and blending
 * against a FakeFont whose glyphs are fixed masks of one coverage value, then repeats key checks
 * on a real system font and the style-keyed font cache. DrawTextLayout owns one CachedFont and
 * swaps FakeFonts into it through Use. Each FakeFont logs every code point it is asked to render
 * into the fixture's requests vector, which is how tests count renders and see caches cleared.
 * Canvas and ChangedArea supply a uniform bitmap and the bounding box of whatever drawing altered.
 */
#include "editor/draw/Blit.h"
#include "editor/draw/Font.h"
#include "editor/draw/FontCache.h"
#include "editor/draw/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvo {
namespace {

// A system font with known glyphs: every mask `maskWidth` × `maskHeight` of one coverage value,
// placed at (1, 2) from the pen, the advance depending on the code point so a mix-up shows.
class FakeFont : public platform::SystemFont {
public:
    // requests is borrowed and must outlive the font; the fixture's member does.
    explicit FakeFont(std::vector<uint32_t>* requests, int lineHeight = 10)
        : requests_(requests), lineHeight_(lineHeight) {}
    int LineHeight() const override { return lineHeight_; }
    // Every request is logged before answering, including the refused '~', so the count reflects
    // calls rather than successes.
    bool RenderGlyph(uint32_t codePoint, platform::GlyphMask& out) override {
        requests_->push_back(codePoint);
        if (codePoint == '~')
            return false; // "no glyph"
        out.width = maskWidth;
        out.height = maskHeight;
        // Every ASCII character, including space and line feed, advances 4, so "ab" is 8 wide.
        // Other code points advance by code point % 7 + 1; for example, é (233) gives 233 % 7 = 2,
        // so 3.
        out.advance = codePoint < 128 ? 4 : static_cast<int>(codePoint % 7) + 1;
        out.offsetX = offsetX;
        out.offsetY = offsetY;
        out.coverage.assign(static_cast<size_t>(maskWidth) * maskHeight, coverage);
        return true;
    }

    // These public knobs are read on each RenderGlyph call; the blending test sets them before
    // handing the font to Use.
    int maskWidth = 2;
    int maskHeight = 3;
    int offsetX = 1;
    int offsetY = 2;
    uint8_t coverage = 255;

private:
    std::vector<uint32_t>* requests_;
    int lineHeight_;
};

struct DrawTextLayout : ::testing::Test {
    std::vector<uint32_t> requests;
    CachedFont font;
    FakeFont* fake = nullptr;

    void SetUp() override { Use(std::make_unique<FakeFont>(&requests)); }
    // fake keeps a raw pointer while ownership moves into the font; it stays valid only until the
    // next Use replaces that font.
    void Use(std::unique_ptr<FakeFont> f, int flags = fontflag::kEditorFont) {
        fake = f.get();
        font.SetFromSystemFont(std::move(f), flags);
    }
    // With a null bitmap and kMeasureOnly nothing is drawn, and DrawText writes the text's extent
    // back into rect from its left and top corner. A count of -1 takes the whole NUL-terminated
    // string.
    ScreenRect Measure(const std::string& text, int format = 0) {
        ScreenRect rect{0, 0, 0, 0};
        font.DrawText(nullptr, text.c_str(), -1, rect, format | textformat::kMeasureOnly);
        return rect;
    }
};

// A bitmap of one colour.
struct Canvas : MemBitmap {
    Canvas(int width, int height, Pixel fill) : MemBitmap(width, height) {
        // A copy at full weight makes every pixel exactly fill, which ChangedArea relies on.
        FillRectangle(this, 0, 0, width, height, fill, 1.0f, kBlitCopy);
    }
};

// The box of pixels that differ from `fill`; empty when none does.
ScreenRect ChangedArea(MemBitmap& bitmap, Pixel fill) {
    ScreenRect box;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Row(y)[x] != fill)
                box = Unite(box, ScreenRect{x, y, x + 1, y + 1});
    return box;
}

// Every malformed byte becomes one replacement character, so the number of bad entries equals the
// number of bytes refused.
TEST(DrawUtf8, DecodesAndReplacesMalformedBytes) {
    const uint32_t bad = kReplacementCharacter;
    const struct {
        std::string text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\xC3(", {bad, '('}},                      // cut short by an ASCII byte
        {"\x80\xBF", {bad, bad}},                   // stray continuations
        {"\xC0\xAF", {bad, bad}},                   // overlong
        {"\xE0\x80\xAF", {bad, bad, bad}},          // overlong three-byte
        {"\xED\xA0\x80", {bad, bad, bad}},          // surrogate
        {"\xF4\x90\x80\x80", {bad, bad, bad, bad}}, // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", {bad, bad, bad, bad, bad}},
        {"a\xE2\x82", {'a', bad, bad}}, // cut short by the end
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> decoded;
        // The loop ends only because NextCodePoint always moves position forward, by one byte for
        // each malformed byte.
        for (size_t position = 0; position < c.text.size();)
            decoded.push_back(NextCodePoint(c.text.data(), c.text.size(), position));
        EXPECT_EQ(decoded, c.expected) << c.text;
    }
}

TEST_F(DrawTextLayout, MeasuresLinesAndTreatsLineFeedsByTheSingleLineFlag) {
    // "ab" is two advances of 4 on one line of height 10. "a\nbc" takes the wider line, "bc" at 8,
    // over two lines, so 20.
    EXPECT_EQ(Measure("ab"), (ScreenRect{0, 0, 8, 10}));
    EXPECT_EQ(Measure("a\nbc"), (ScreenRect{0, 0, 8, 20}));
    EXPECT_EQ(Measure("a\r\nbc"), Measure("a\nbc"));
    // With kSingleLine the line feed is measured as a glyph of advance 4, just like the space in
    // "a bc": 4 × 4 = 16.
    EXPECT_EQ(Measure("a\nbc", textformat::kSingleLine), Measure("a bc"));
    EXPECT_EQ(Measure("a\nbc", textformat::kSingleLine), (ScreenRect{0, 0, 16, 10}));
    // Even empty text occupies one line of height.
    EXPECT_EQ(Measure(""), (ScreenRect{0, 0, 0, 10}));
    EXPECT_EQ(Measure("~~"), (ScreenRect{0, 0, 0, 10})); // no glyph: no room

    ScreenRect rect{5, 7, 100, 100};
    // The result is the height. The rect keeps its corner and grows by the extent: 5 + 8 = 13 and
    // 7 + 20 = 27.
    EXPECT_EQ(font.DrawText(nullptr, "ab\ncd", 4, rect, textformat::kMeasureOnly), 20);
    EXPECT_EQ(rect, (ScreenRect{5, 7, 13, 27})); // only four bytes: "ab\nc"
}

TEST_F(DrawTextLayout, RendersEachGlyphOnceAndFindsOthersInOrder) {
    // Advances beyond ASCII are code point % 7 + 1: U+2603 2, é 3, U+1F600 7, € 7, Ω 7.
    const std::string text = "\xE2\x98\x83\xC3\xA9x\xF0\x9F\x98\x80\xE2\x82\xAC\xCE\xA9\xC3\xA9";
    // The seven code points sum to 33.
    EXPECT_EQ(Measure(text).right, 2 + 3 + 4 + 7 + 7 + 7 + 3);
    const size_t rendered = requests.size();
    // There are six distinct code points, so the second é comes from the cache.
    EXPECT_EQ(rendered, 6u); // é twice, rendered once
    EXPECT_EQ(Measure(text).right, 33);
    EXPECT_EQ(requests.size(), rendered);

    // A new system font empties the caches.
    Use(std::make_unique<FakeFont>(&requests));
    Measure("x");
    EXPECT_EQ(requests.size(), rendered + 1);
}

TEST_F(DrawTextLayout, PrerendersAsciiOnRequestAndNothingForGiantFonts) {
    Use(std::make_unique<FakeFont>(&requests), fontflag::kEditorFont | fontflag::kPrerender);
    // kPrerender renders all 128 ASCII code points as soon as the font is set.
    EXPECT_EQ(requests.size(), 128u);

    requests.clear();
    // With a line height of 1024 in an 8 × 8 bitmap, DrawText still returns the height but renders
    // no glyph and changes no pixel.
    Use(std::make_unique<FakeFont>(&requests, 1024));
    Canvas bitmap(8, 8, 0xFFFFFFFF);
    ScreenRect rect{0, 0, 8, 8};
    EXPECT_EQ(font.DrawText(&bitmap, "ab", -1, rect, textformat::kNoClip), 1024);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(ChangedArea(bitmap, 0xFFFFFFFF).Empty());
}

// rect is 40 × 40 and the text 8 × 10. Centring gives 10 + (40 − 8) / 2 = 26 and 20 + (40 − 10) /
// 2 = 35; right and bottom give 50 − 8 = 42 and 60 − 10 = 50. The masks cover x + 1..x + 3 and x +
// 5..x + 7, and y + 2..y + 5.
TEST_F(DrawTextLayout, PlacesTextByTheAlignmentFlags) {
    using namespace textformat;
    // "ab" is 8 × 10; its first mask starts 1 right and 2 down from the pen.
    const ScreenRect rect{10, 20, 50, 60};
    const struct {
        int format;
        int x, y; // pen position of the first glyph
    } cases[] = {
        {kLeft, 10, 20},   {kCenter, 26, 20},         {kRight, 42, 20},
        {kBottom, 10, 50}, {kVerticalCenter, 10, 35}, {kRight | kBottom, 42, 50},
    };
    for (const auto& c : cases) {
        Canvas bitmap(64, 64, 0xFFFFFFFF);
        ScreenRect r = rect;
        font.DrawText(&bitmap, "ab", -1, r, c.format);
        // Drawing, unlike measuring, leaves the rectangle as it was.
        EXPECT_EQ(r, rect);
        EXPECT_EQ(ChangedArea(bitmap, 0xFFFFFFFF),
                  (ScreenRect{c.x + 1, c.y + 2, c.x + 4 + 3, c.y + 5}))
            << c.format;
    }
}

TEST_F(DrawTextLayout, ClipsToTheRectangleUnlessTold) {
    Canvas bitmap(16, 16, 0xFFFFFFFF);
    ScreenRect rect{0, 0, 3, 4}; // cuts the first mask (1..2, 2..4) and all of the second
    // Format 0 clips to rect, so only columns 1–2 and row 3 of the first mask survive.
    font.DrawText(&bitmap, "ab", -1, rect, 0);
    EXPECT_EQ(ChangedArea(bitmap, 0xFFFFFFFF), (ScreenRect{1, 2, 3, 4}));

    // kNoClip draws both masks in full, from x 1 to 7 and y 2 to 5; the box includes the earlier
    // pixels too.
    font.DrawText(&bitmap, "ab", -1, rect, textformat::kNoClip);
    EXPECT_EQ(ChangedArea(bitmap, 0xFFFFFFFF), (ScreenRect{1, 2, 7, 5}));

    // Beyond the bitmap's edges, either way.
    for (int format : {0, textformat::kNoClip}) {
        Canvas small(4, 4, 0xFFFFFFFF);
        for (const ScreenRect& r : {ScreenRect{-3, -4, 2, 2}, ScreenRect{2, 2, 99, 99},
                                    ScreenRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}) {
            ScreenRect at = r;
            font.DrawText(&small, "abc\nabc", -1, at, format);
            font.DrawGlyph(&small, 'a', r.left, r.top, r);
        }
    }
}

TEST_F(DrawTextLayout, BlendsGlyphsAsTheArithmeticSays) {
    const struct {
        const char* what;
        uint8_t coverage;
        float combineWeight;
        Pixel colour;
        int format;
        Pixel dest;
        Pixel expected;
    } cases[] = {
        {"full", 255, 1.0f, 0xFF102030, 0, 0x00FFFFFF, 0xFF102030},
        // (d - col) * 127 / 256 + col; alpha ((127 * -255) / 256) - 1 as a byte.
        {"half covered", 128, 1.0f, 0xFF000000, 0, 0x00FFFFFF, 0x817E7E7E},
        // k = 128: h = 256 - 127.
        {"half weight", 255, 0.5f, 0xFF000000, 0, 0x00FFFFFF, 0x7F808080},
        {"half weight, light", 64, 0.5f, 0xFFFFFFFF, 0, 0xFF000000, 0xFF202020},
        // The colour's alpha 128 scales the weight only with the flag: 128 / 255 -> k = 128.
        {"alpha flag", 255, 1.0f, 0x80000000, textformat::kAlphaScales, 0x00FFFFFF, 0x7F808080},
        {"alpha ignored", 255, 1.0f, 0x80000000, 0, 0x00FFFFFF, 0xFF000000},
        {"alpha 0 draws nothing", 255, 1.0f, 0x00000000, textformat::kAlphaScales, 0x00FFFFFF,
         0x00FFFFFF},
        {"zero coverage", 0, 1.0f, 0xFF000000, 0, 0x12345678, 0x12345678},
    };
    for (const auto& c : cases) {
        // A 1 × 1 mask at the pen means only pixel (0, 0) is blended, so the result is one ARGB
        // value.
        auto f = std::make_unique<FakeFont>(&requests);
        f->maskWidth = 1;
        f->maskHeight = 1;
        f->offsetX = 0;
        f->offsetY = 0;
        f->coverage = c.coverage;
        Use(std::move(f));
        font.SetTextColour(c.colour);
        font.SetCombineMode(kBlitCopy, c.combineWeight);
        Canvas bitmap(1, 1, c.dest);
        ScreenRect rect{0, 0, 1, 1};
        font.DrawText(&bitmap, "a", -1, rect, c.format);
        // The values are compared as hex text so a failure prints readable ARGB digits.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", bitmap.Row(0)[0]);
        char want[16];
        std::snprintf(want, sizeof want, "%08X", c.expected);
        EXPECT_STREQ(hex, want) << c.what;
    }
}

TEST_F(DrawTextLayout, MeasuringChangesNoPixelAndLongTextIsFine) {
    Canvas bitmap(32, 32, 0xFFFFFFFF);
    ScreenRect rect{2, 3, 30, 30};
    // Measuring with a real bitmap still touches no pixel: 2 + 8 = 10 and 3 + 20 = 23.
    EXPECT_EQ(font.DrawText(&bitmap, "ab\ncd", -1, rect, textformat::kMeasureOnly), 20);
    EXPECT_EQ(rect, (ScreenRect{2, 3, 10, 23}));
    EXPECT_TRUE(ChangedArea(bitmap, 0xFFFFFFFF).Empty());

    std::string longText(100000, 'a');
    // A line feed every 97 bytes gives 1031 of them, so about a thousand lines of height 10.
    for (size_t i = 0; i < longText.size(); i += 97)
        longText[i] = '\n';
    ScreenRect all{0, 0, 32, 32};
    EXPECT_GT(font.DrawText(&bitmap, longText.c_str(), -1, all, textformat::kNoClip), 1000);
    // Null text with a count of 5 draws nothing and still reports one line of height 10.
    EXPECT_EQ(font.DrawText(&bitmap, nullptr, 5, all, 0), 10);
}

// ---- the real system font (FreeType on Linux) -------------------------------------------------

TextStyle ArialStyle(int size) {
    TextStyle style;
    style.SetFace("Arial");
    style.size = size;
    return style;
}

TEST(DrawSystemFont, CellHeightAndBaselineFollowWindowsMetrics) {
    platform::FontRequest request;
    request.face = "Arial";
    request.height = 16;
    const std::unique_ptr<platform::SystemFont> font = platform::CreateSystemFont(request);
    ASSERT_TRUE(font);
    // The line height equals the requested height of 16.
    EXPECT_EQ(font->LineHeight(), 16);
    platform::GlyphMask h;
    ASSERT_TRUE(font->RenderGlyph('H', h));
    // Arial's Windows ascent and descent (1854 + 434 units) fill the 16-pixel cell: the
    // baseline lies at round(16 × 1854 / 2288) = 13, where the H stands.
    EXPECT_EQ(h.offsetY + h.height, 13);
    // The H's top lies at least 2 pixels below the top of the cell.
    EXPECT_GE(h.offsetY, 2);
    EXPECT_GT(h.advance, 6);
    EXPECT_LT(h.advance, 16);

    platform::GlyphMask space;
    ASSERT_TRUE(font->RenderGlyph(' ', space));
    EXPECT_GT(space.advance, 0);
    platform::GlyphMask none;
    EXPECT_FALSE(font->RenderGlyph(0x10FFFD, none)); // a private code point no face has

    request.face = "No Such Face At All";
    // An unknown face still yields a font.
    EXPECT_TRUE(platform::CreateSystemFont(request)); // falls back
    EXPECT_FALSE(platform::SystemTextDrawingAvailable());
}

TEST(DrawSystemFont, QualityOneIsMonochrome) {
    // Quality 1 must give only 0 or 255 coverage, while quality 2 must have partial values on the
    // O's curves.
    for (int quality : {1, 2}) {
        platform::FontRequest request;
        request.face = "Arial";
        request.height = 20;
        request.quality = quality;
        const std::unique_ptr<platform::SystemFont> font = platform::CreateSystemFont(request);
        ASSERT_TRUE(font);
        platform::GlyphMask o;
        ASSERT_TRUE(font->RenderGlyph('O', o));
        bool partial = false;
        for (uint8_t c : o.coverage)
            partial = partial || (c != 0 && c != 255);
        EXPECT_EQ(partial, quality != 1) << quality;
    }
}

TEST(DrawSystemFont, TextStaysInItsRectangleAndAlphaHalvesIt) {
    TextStyle style = ArialStyle(14);
    CachedFont* font = FontForStyle(style);
    ASSERT_TRUE(font);
    font->SetCombineMode(kBlitCopy, 1.0f);

    // Summing 255 minus green makes white count 0 and black 255, so the sum measures how much ink
    // was laid.
    const auto darkness = [](MemBitmap& bitmap) {
        long sum = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                sum += 255 - PixelGreen(bitmap.Row(y)[x]);
        return sum;
    };
    const ScreenRect rect{10, 5, 60, 25};
    Canvas full(100, 30, 0xFFFFFFFF);
    font->SetTextColour(0xFF000000);
    ScreenRect r = rect;
    font->DrawText(&full, "Hello, world", -1, r, 0);
    const ScreenRect drawn = ChangedArea(full, 0xFFFFFFFF);
    EXPECT_FALSE(drawn.Empty());
    // drawn equals its intersection with rect only if every changed pixel lies inside rect.
    EXPECT_EQ(Intersect(drawn, rect), drawn); // the text is wider than the rect: clipped

    Canvas unclipped(100, 30, 0xFFFFFFFF);
    r = rect;
    font->DrawText(&unclipped, "Hello, world", -1, r, textformat::kNoClip);
    // The unclipped run passes rect's right edge, which shows the clip above cut something off.
    EXPECT_GT(ChangedArea(unclipped, 0xFFFFFFFF).right, rect.right);

    Canvas half(100, 30, 0xFFFFFFFF);
    font->SetTextColour(0x80000000);
    r = rect;
    // With kAlphaScales, alpha 0x80 halves the weight, so the ink should come to about half of the
    // opaque run.
    font->DrawText(&half, "Hello, world", -1, r, textformat::kAlphaScales);
    const double ratio = static_cast<double>(darkness(half)) / static_cast<double>(darkness(full));
    EXPECT_NEAR(ratio, 0.5, 0.05);
}

TEST(DrawFontCache, EqualStylesShareOneFont) {
    TextStyle a = ArialStyle(13);
    TextStyle b = ArialStyle(13);
    b.colour = ArgbColor{255, 200, 0, 0}; // not part of the key
    // FontForStyle also stores the font in the style's font field, which the next check reads.
    CachedFont* first = FontForStyle(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(a.font, first);
    EXPECT_EQ(FindCachedFont(b), first);
    EXPECT_EQ(FontForStyle(b), first);
    EXPECT_EQ(b.font, first);
    // The line height equals the style's size of 13.
    EXPECT_EQ(first->LineHeight(), 13);

    TextStyle others[5] = {ArialStyle(17), ArialStyle(13), ArialStyle(13), ArialStyle(13),
                           ArialStyle(13)};
    others[1].style = FontStyle::kBold;
    others[2].style = FontStyle::kItalic;
    others[3].orientation = 90;
    others[4].SetFace("DejaVu Sans");
    // Size, bold, italic, orientation and face each change the key, so each style gets a font
    // other than first.
    for (TextStyle& other : others)
        EXPECT_NE(FontForStyle(other), first) << other.face << " " << other.size;

    // The first font stored for a key stays.
    EXPECT_EQ(StoreCachedFont(std::make_unique<CachedFont>(), a), first);
}

TEST(DrawTextStyle, FaceNamesAreCutTo31Bytes) {
    TextStyle style;
    // SetFace keeps the first 31 bytes of the name; a null name gives an empty face.
    style.SetFace("An extremely long face name that goes on and on");
    EXPECT_EQ(std::string(style.face), "An extremely long face name tha");
    style.SetFace(nullptr);
    EXPECT_EQ(std::string(style.face), "");
}

} // namespace
} // namespace tarvo

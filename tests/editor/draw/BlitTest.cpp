/*
 * Checks BlitImage and FillRectangle byte by byte. The tests cover the blend each mode gives at
 * several weights, clipping against both bitmaps and an optional source area, and calls with null,
 * empty, inverted or extreme arguments, which must leave every pixel untouched. Helpers fill
 * bitmaps with one colour or with a distinct opaque value per pixel, read them back row by row,
 * and print pixels as eight hex digits so a failing byte is easy to spot. The clipping test
 * compares against a plain per-pixel reference loop rather than hand-drawn expected pictures.
 */
#include "editor/draw/Blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace tarvo {
namespace {

std::unique_ptr<MemBitmap> MakeBitmap(int width, int height, Pixel fill) {
    auto bitmap = std::make_unique<MemBitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Row(y)[x] = fill;
    return bitmap;
}

// A source whose every pixel is different and opaque, so a misplaced pixel shows.
std::unique_ptr<MemBitmap> MakeNumbered(int width, int height) {
    auto bitmap = std::make_unique<MemBitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Row(y)[x] = 0xFF000000u | static_cast<Pixel>((y + 1) << 8 | (x + 1));
    return bitmap;
}

std::vector<Pixel> PixelsOf(Bitmap& bitmap) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
    return pixels;
}

// Failing cases compare these strings, so both pixels print as readable hex.
std::string Hex(Pixel p) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", p);
    return text;
}

struct BlendCase {
    const char* what;
    Pixel dest;
    Pixel source;
    float weight;
    int mode;
    Pixel expected;
};

TEST(DrawBlit, BlendsOnePixelAsTheArithmeticSays) {
    // Alpha is the top byte. Copy at 0.5 gives 7F in every byte, the truncated mean (255 + 0) / 2;
    // the general rule with k = 128 would give 80 for the colour bytes. At 0.3, k = int(76.8) =
    // 76, so white over black gives 255 − 255·180/256 → 255 − 179 = 76 = 0x4C. Below 1/256, or at
    // a negative weight, k is 0 and nothing changes. At weight 1, alpha mode adds the two alphas
    // and saturates: 0x64 + 0xC8 = 300 → FF.
    const BlendCase cases[] = {
        {"copy 1.0 copies alpha too", 0x10203040, 0x80FF0000, 1.0f, kBlitCopy, 0x80FF0000},
        {"copy 0.5 halves both", 0xFF000000, 0x00FFFFFF, 0.5f, kBlitCopy, 0x7F7F7F7F},
        // k = 64: s + (d - s) * 192 / 256, the division truncating toward zero (-191.25 -> -191).
        {"copy 0.25 general", 0xFF000000, 0x00FFFFFF, 0.25f, kBlitCopy, 0xBF404040},
        {"copy 0.3 uses int(w*256)", 0x00000000, 0xFFFFFFFF, 0.3f, kBlitCopy, 0x4C4C4C4C},
        {"copy weight below 1/256", 0x11223344, 0xFFFFFFFF, 0.003f, kBlitCopy, 0x11223344},
        {"copy negative weight", 0x11223344, 0xFFFFFFFF, -1.0f, kBlitCopy, 0x11223344},
        {"alpha sa 0 untouched", 0x12345678, 0x00FFFFFF, 1.0f, kBlitAlpha, 0x12345678},
        {"alpha sa 255 opaque", 0x00000000, 0xFF102030, 1.0f, kBlitAlpha, 0xFF102030},
        // alpha 128 + 64; colours s + (d - s) * 127 / 256.
        {"alpha sa 128", 0x40FF0000, 0x800000FF, 1.0f, kBlitAlpha, 0xC07E0081},
        {"alpha sums saturate", 0x64FFFFFF, 0xC8000000, 1.0f, kBlitAlpha, 0xFF363636},
        // k = 128, h = k * 256 / 256: weight 0.5 has no shortcut here.
        {"alpha 0.5 sa 255", 0x00FFFFFF, 0xFF000000, 0.5f, kBlitAlpha, 0x807F7F7F},
        {"alpha 0.5 sa 0", 0x12345678, 0x00000000, 0.5f, kBlitAlpha, 0x12345678},
        // h = 128 * 100 / 256 = 50.
        {"alpha 0.5 sa 99", 0x10000000, 0x63FF8040, 0.5f, kBlitAlpha, 0x4232190D},
        {"unused mode leaves it", 0x11223344, 0xFFFFFFFF, 1.0f, 3, 0x11223344},
    };
    for (const BlendCase& c : cases) {
        auto dest = MakeBitmap(1, 1, c.dest);
        auto source = MakeBitmap(1, 1, c.source);
        // With no area, the whole source is placed with its corner at the given position.
        BlitImage(dest.get(), source.get(), 0, 0, nullptr, c.weight, c.mode);
        EXPECT_EQ(Hex(dest->Row(0)[0]), Hex(c.expected)) << c.what;
    }
}

TEST(DrawBlit, AddAndDodgeBrightenOnly) {
    auto dest = MakeBitmap(1, 1, 0xFF404040);
    auto source = MakeBitmap(1, 1, 0xFF808080);
    // Add sums each colour byte: 0x40 + 0x80 = 0xC0.
    BlitImage(dest.get(), source.get(), 0, 0, nullptr, 1.0f, kBlitAdd | kBlitUseAlpha);
    EXPECT_EQ(Hex(dest->Row(0)[0]), "FFC0C0C0");
    dest = MakeBitmap(1, 1, 0xFF404040);
    BlitImage(dest.get(), source.get(), 0, 0, nullptr, 1.0f, kBlitDodge);
    EXPECT_EQ(Hex(dest->Row(0)[0]), "FF808080"); // 64 * 255 / 127; the alpha stays
    auto clear = MakeBitmap(1, 1, 0x00FFFFFF);
    dest = MakeBitmap(1, 1, 0xFF404040);
    // With kBlitUseAlpha, a source whose alpha is 0 adds nothing, even though its colour bytes are
    // FF.
    BlitImage(dest.get(), clear.get(), 0, 0, nullptr, 1.0f, kBlitAdd | kBlitUseAlpha);
    EXPECT_EQ(Hex(dest->Row(0)[0]), "FF404040");
}

TEST(DrawBlit, NegativeDestinationStartsIntoTheSource) {
    auto source = MakeNumbered(4, 1);
    auto dest = MakeBitmap(4, 1, 0);
    // At x = -2 the first two source columns fall off the left edge, so the source's third and
    // fourth pixels land in columns 0 and 1.
    BlitImage(dest.get(), source.get(), -2, 0, nullptr, 1.0f, kBlitAlpha);
    EXPECT_EQ(PixelsOf(*dest), (std::vector<Pixel>{0xFF000103, 0xFF000104, 0, 0}));
}

// The blit against a plain per-pixel reference that checks every bound itself.
TEST(DrawBlit, ClipsAtEveryEdgeLikeAPlainReference) {
    struct Placement {
        int x, y;
        bool hasArea;
        BlitRect area;
    };
    // BlitRect is left, top, right, bottom in source coordinates. {2, 2, 1, 1} is inverted and
    // copies nothing. {-2, -1, 2, 2} reaches before the source: its missing pixels are skipped,
    // but they still shift where the rest land.
    const Placement placements[] = {
        {0, 0, false, {}},          {-1, -1, false, {}},          {3, 3, false, {}},
        {4, 0, false, {}},          {-3, 0, false, {}},           {2, -2, false, {}},
        {1, 1, true, {1, 1, 3, 3}}, {0, 0, true, {-2, -1, 2, 2}}, {2, 1, true, {1, 0, 9, 9}},
        {0, 0, true, {2, 2, 1, 1}}, {-1, 2, true, {0, 1, 3, 3}},
    };
    for (const Placement& p : placements) {
        auto source = MakeNumbered(3, 3);
        auto dest = MakeBitmap(4, 4, 0x55555555);
        BlitImage(dest.get(), source.get(), p.x, p.y, p.hasArea ? &p.area : nullptr, 1.0f,
                  kBlitCopy);

        // Without an area, the area is the whole 3×3 source.
        BlitRect area = p.hasArea ? p.area : BlitRect{0, 0, 3, 3};
        std::vector<Pixel> expected(16, 0x55555555);
        for (int sy = area.top; sy < area.bottom; ++sy)
            for (int sx = area.left; sx < area.right; ++sx) {
                // A source pixel lands at the placement plus its offset from the area's top-left
                // corner. It is kept only if it lies inside both bitmaps.
                const int dx = p.x + sx - area.left;
                const int dy = p.y + sy - area.top;
                if (sx >= 0 && sx < 3 && sy >= 0 && sy < 3 && dx >= 0 && dx < 4 && dy >= 0 &&
                    dy < 4)
                    expected[dy * 4 + dx] = source->Row(sy)[sx];
            }
        EXPECT_EQ(PixelsOf(*dest), expected) << "at " << p.x << "," << p.y;
    }
}

TEST(DrawBlit, AbsurdRequestsTouchNothing) {
    auto source = MakeNumbered(3, 3);
    auto dest = MakeBitmap(4, 4, 0x55555555);
    const std::vector<Pixel> before = PixelsOf(*dest);
    // Positions and areas at the int limits, null or empty bitmaps, weight 0, and a negative fill
    // width must all leave the destination exactly as before.
    const BlitRect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    BlitImage(dest.get(), source.get(), INT_MAX, INT_MAX, nullptr, 1.0f, kBlitCopy);
    BlitImage(dest.get(), source.get(), INT_MIN, INT_MIN, nullptr, 0.3f, kBlitAlpha);
    BlitImage(dest.get(), source.get(), INT_MIN, 0, &huge, 1.0f, kBlitCopy);
    BlitImage(dest.get(), nullptr, 0, 0, nullptr, 1.0f, kBlitCopy);
    BlitImage(nullptr, source.get(), 0, 0, nullptr, 1.0f, kBlitCopy);
    MemBitmap empty;
    BlitImage(dest.get(), &empty, 0, 0, nullptr, 1.0f, kBlitCopy);
    BlitImage(&empty, source.get(), 0, 0, nullptr, 1.0f, kBlitCopy);
    BlitImage(dest.get(), source.get(), 0, 0, nullptr, 0.0f, kBlitCopy);
    FillRectangle(dest.get(), INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 1.0f, kBlitCopy);
    FillRectangle(dest.get(), 1, 1, -5, 2, 0, 1.0f, kBlitCopy);
    FillRectangle(nullptr, 0, 0, 1, 1, 0, 1.0f, kBlitCopy);
    FillRectangle(&empty, 0, 0, 1, 1, 0, 1.0f, kBlitCopy);
    EXPECT_EQ(PixelsOf(*dest), before);

    // A huge area reaching before the source, placed as far before the destination: the source
    // pixels land where the area says, at the origin.
    BlitImage(dest.get(), source.get(), INT_MIN, INT_MIN, &huge, 1.0f, kBlitCopy);
    std::vector<Pixel> expected = before;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            expected[y * 4 + x] = source->Row(y)[x];
    EXPECT_EQ(PixelsOf(*dest), expected);
}

struct FillCase {
    const char* what;
    Pixel dest;
    Pixel pixel;
    float weight;
    int mode;
    Pixel expected;
};

TEST(DrawFill, BlendsAsTheArithmeticSays) {
    // At 0.25 and 0.75 the results are 190 (0xBE) and 63 (0x3F) rather than 191 and 64. Each
    // matches a sum of halved and quartered bytes, 255 / 2 + 255 / 4 = 127 + 63, with truncation.
    // At 0.5 the result is 255 / 2 = 127 (0x7F).
    const FillCase cases[] = {
        {"weight 1 sets", 0x11223344, 0x80123456, 1.0f, kBlitCopy, 0x80123456},
        {"alpha mode, colour alpha 0", 0x11223344, 0x00FFFFFF, 1.0f, kBlitUseAlpha, 0x11223344},
        {"weight 0", 0x11223344, 0xFFFFFFFF, 0.0f, kBlitCopy, 0x11223344},
        {"0.5", 0xFFFFFFFF, 0x00000000, 0.5f, kBlitCopy, 0x7F7F7F7F},
        {"0.25 keeps 3/4", 0xFFFFFFFF, 0x00000000, 0.25f, kBlitCopy, 0xBEBEBEBE},
        {"0.25 adds 1/4", 0x00000000, 0xFFFFFFFF, 0.25f, kBlitCopy, 0x3F3F3F3F},
        {"0.75 adds 3/4", 0x00000000, 0xFFFFFFFF, 0.75f, kBlitCopy, 0xBEBEBEBE},
        {"0.75 keeps 1/4", 0xFFFFFFFF, 0x00000000, 0.75f, kBlitCopy, 0x3F3F3F3F},
        // k = 76: the alpha byte heads for k, not for the fill colour's alpha.
        {"general weight", 0x00000000, 0xFF0080FF, 0.3f, kBlitCopy, 0x1700264C},
        // 128/255 is not exactly 0.5: k = 128 through the general formula.
        {"alpha mode, colour alpha 128", 0xFF000000, 0x80FFFFFF, 1.0f, kBlitUseAlpha, 0xBF808080},
        {"alpha mode, alpha 255 at 0.5", 0xFFFFFFFF, 0xFF000000, 0.5f, kBlitUseAlpha, 0xFE7F7F7F},
    };
    for (const FillCase& c : cases) {
        auto dest = MakeBitmap(1, 1, c.dest);
        // The arguments after the bitmap are x, y, width and height, then the pixel, weight and
        // mode.
        FillRectangle(dest.get(), 0, 0, 1, 1, c.pixel, c.weight, c.mode);
        EXPECT_EQ(Hex(dest->Row(0)[0]), Hex(c.expected)) << c.what;
    }
}

TEST(DrawFill, CoversOnlyTheClippedRectangle) {
    struct Area {
        int x, y, width, height;
    };
    // The areas cross the left and top edges, cross the right and bottom edges, cover the whole
    // 5×4 bitmap and more, or sit on its last column alone.
    const Area areas[] = {{1, 1, 2, 2}, {-2, -1, 3, 3}, {2, 3, 9, 9}, {0, 0, 5, 5}, {4, 0, 1, 1}};
    for (const Area& a : areas) {
        auto dest = MakeBitmap(5, 4, 0);
        FillRectangle(dest.get(), a.x, a.y, a.width, a.height, 0xFFFFFFFF, 1.0f, kBlitCopy);
        std::vector<Pixel> expected(20, 0);
        // The expected picture is every pixel inside the rectangle, clipped to the bitmap by these
        // loop bounds.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height)
                    expected[y * 5 + x] = 0xFFFFFFFF;
        EXPECT_EQ(PixelsOf(*dest), expected)
            << a.x << "," << a.y << " " << a.width << "x" << a.height;
    }
}

} // namespace
} // namespace tarvo

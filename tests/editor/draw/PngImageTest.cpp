/*
 * Builds PNG streams in memory with libpng's writer from small recipes, then checks that DecodePng
 * turns each bit depth, colour type, transparency form and interlacing into a bitmap of the right
 * size with straight ARGB pixels. EncodePng sizes and packs the rows, WritePng drives libpng into
 * a growing vector through AppendToVector, and PixelsOf flattens the decoded bitmap row by row for
 * comparison. The remaining cases feed truncated, corrupted, unsigned and oversized streams and
 * expect DecodePng to return null, and expect LoadPngResource to fail for an unknown id.
 */
#include "editor/draw/PngImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

namespace tarvo {
namespace {

// A PNG made in memory with libpng's writer, so each case names exactly the layout it tests.
struct PngRecipe {
    // The case tables fill this struct positionally, so its field order is the column order of
    // every brace initialiser below.
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<uint8_t> rows; // packed rows as the format stores them
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;       // tRNS of a palette image
    std::vector<uint16_t> transparentColour; // tRNS of a grey (1 value) or RGB (3) image
};

// Samples per pixel; palette and grey fall to the default of 1, so a palette row holds one index
// per pixel.
int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// libpng's write callback: the io pointer is the vector handed to png_set_write_fn, and each block
// libpng emits is appended in order.
void AppendToVector(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// No object with a destructor lives in this frame: libpng may longjmp back into it.
bool WritePng(const PngRecipe* recipe, png_bytepp rows, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is created only once the write struct exists, so the single null check below
    // covers a failure of either.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports write errors by jumping back here, and both structs are released before
    // returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // No flush callback is needed because the output is a vector in memory.
    png_set_write_fn(png, out, AppendToVector, nullptr);
    png_set_IHDR(png, info, recipe->width, recipe->height, recipe->bitDepth, recipe->colourType,
                 recipe->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are added only when the recipe supplies them, so plain layouts carry neither
    // chunk.
    if (!recipe->palette.empty())
        png_set_PLTE(png, info, recipe->palette.data(), static_cast<int>(recipe->palette.size()));
    if (!recipe->paletteAlpha.empty())
        png_set_tRNS(png, info, recipe->paletteAlpha.data(),
                     static_cast<int>(recipe->paletteAlpha.size()), nullptr);
    // Grey images read the gray field and RGB images read red, green and blue. A three-value
    // colour such as {4, 5, 6} also sets gray to 4, while a single value leaves the RGB fields at
    // zero.
    if (!recipe->transparentColour.empty()) {
        png_color_16 colour{};
        const std::vector<uint16_t>& c = recipe->transparentColour;
        colour.gray = c[0];
        if (c.size() == 3) {
            colour.red = c[0];
            colour.green = c[1];
            colour.blue = c[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // PNG_TRANSFORM_IDENTITY writes the rows exactly as given, so recipes must already be packed
    // in PNG's own bit order, most significant sample first.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> EncodePng(PngRecipe recipe) {
    // Bits per row are rounded up to whole bytes. For example, 4 pixels × 1 channel × 2 bits is 8
    // bits, giving 1 byte; 3 × 1 × 4 is 12 bits, giving 2 bytes; and 1 × 4 × 16 is 64 bits, giving
    // 8 bytes.
    const size_t rowBytes =
        (static_cast<size_t>(recipe.width) * Channels(recipe.colourType) * recipe.bitDepth + 7) / 8;
    // Resizing zero-fills a recipe that gives no row data, so {} yields an all-zero image of the
    // stated size.
    recipe.rows.resize(rowBytes * recipe.height);
    // These pointers point into recipe.rows, which this frame owns until WritePng returns.
    std::vector<png_bytep> rows;
    for (int y = 0; y < recipe.height; ++y)
        rows.push_back(recipe.rows.data() + rowBytes * y);
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT because the function returns a value; on failure the vector may be
    // empty or partial.
    EXPECT_TRUE(WritePng(&recipe, rows.data(), &out));
    return out;
}

std::vector<Pixel> PixelsOf(MemBitmap& bitmap) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
    return pixels;
}

// Adam7 splits the 9 × 9 image into passes of uneven sizes. Each pixel's red follows x, its green
// follows y and its blue follows x + y (at most 16), so any pixel placed wrongly shows in the
// comparison.
PngRecipe Rgb9x9Interlaced() {
    PngRecipe recipe{9, 9, 8, PNG_COLOR_TYPE_RGB, true, {}, {}, {}, {}};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            recipe.rows.insert(recipe.rows.end(),
                               {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20),
                                static_cast<uint8_t>(x + y)});
    return recipe;
}

// The same channel values as the recipe, all fully opaque, since an RGB image without tRNS carries
// no alpha.
std::vector<Pixel> Rgb9x9Expected() {
    std::vector<Pixel> pixels;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            pixels.push_back(PackPixel(255, x * 20, y * 20, x + y));
    return pixels;
}

TEST(DrawPng, EveryLayoutDecodesToStraightArgb) {
    // For "palette, 2 bits", 0x1B packs the indices 0, 1, 2, 3 into one byte. For "grey, 2 bits"
    // the same byte gives levels 0..3, each scaled by 85 to 00, 55, AA, FF. In "palette with
    // transparency" index 2 has no tRNS entry, so it stays opaque.
    const std::vector<png_color> rgbw = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // In "RGBA, 16 bits" only the high byte of each sample survives: 0x1234, 0x5678, 0x9ABC,
    // 0xDEF0 become A DE, R 12, G 56, B 9A. A grey 4-bit sample of 5 scales by 17 to 0x55.
    const struct {
        const char* what;
        PngRecipe recipe;
        std::vector<Pixel> expected;
    } cases[] = {
        {"palette, 2 bits",
         {4, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {0x1B}, rgbw, {}, {}},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"palette with transparency",
         {3, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1, 2}, rgbw, {0x00, 0x80}, {}},
         {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
        {"grey, 1 bit",
         {4, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0xA0}, {}, {}, {}},
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"grey, 2 bits",
         {4, 1, 2, PNG_COLOR_TYPE_GRAY, false, {0x1B}, {}, {}, {}},
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey, 4 bits",
         {3, 1, 4, PNG_COLOR_TYPE_GRAY, false, {0x05, 0xF0}, {}, {}, {}},
         {0xFF000000, 0xFF555555, 0xFFFFFFFF}},
        {"grey with a transparent grey",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {0x80, 0x40}, {}, {}, {0x80}},
         {0x00808080, 0xFF404040}},
        {"grey and alpha",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {0x40, 0x80, 0xC0, 0xFF}, {}, {}, {}},
         {0x80404040, 0xFFC0C0C0}},
        {"RGBA, 16 bits",
         {1,
          2,
          16,
          PNG_COLOR_TYPE_RGB_ALPHA,
          false,
          {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x01},
          {},
          {},
          {}},
         {0xDE12569A, 0x80FF0000}},
        {"RGB without alpha",
         {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {1, 2, 3, 250, 128, 0}, {}, {}, {}},
         {0xFF010203, 0xFFFA8000}},
        {"RGB with a transparent colour",
         {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {1, 2, 3, 4, 5, 6}, {}, {}, {4, 5, 6}},
         {0xFF010203, 0x00040506}},
        {"RGBA",
         {1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {9, 8, 7, 6}, {}, {}, {}},
         {0x06090807}},
        {"interlaced", Rgb9x9Interlaced(), Rgb9x9Expected()},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> png = EncodePng(c.recipe);
        const std::unique_ptr<MemBitmap> bitmap = DecodePng(png.data(), png.size());
        // ASSERT ends the test at the first layout that fails to decode, since the checks below
        // dereference the bitmap.
        ASSERT_TRUE(bitmap) << c.what;
        EXPECT_EQ(bitmap->Width(), c.recipe.width) << c.what;
        EXPECT_EQ(bitmap->Height(), c.recipe.height) << c.what;
        EXPECT_EQ(PixelsOf(*bitmap), c.expected) << c.what;
    }
}

TEST(DrawPng, ShortOrUnsignedDataIsRefused) {
    const std::vector<uint8_t> png =
        EncodePng({2, 2, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, {}});
    EXPECT_TRUE(DecodePng(png.data(), png.size()));
    // Seven bytes is one short of the 8-byte PNG signature.
    EXPECT_FALSE(DecodePng(png.data(), 7));
    EXPECT_FALSE(DecodePng(nullptr, 100));
    std::vector<uint8_t> unsigned_ = png;
    // Byte 1 is the 'P' of the signature; changing it keeps the length but breaks the signature.
    unsigned_[1] = 'Q';
    EXPECT_FALSE(DecodePng(unsigned_.data(), unsigned_.size()));
    EXPECT_FALSE(LoadPngResource(999999)); // no such resource
}

// ASan's leak check runs at exit: every refused stream must have released what it took.
TEST(DrawPng, BrokenStreamsYieldNothing) {
    const std::vector<uint8_t> png = EncodePng(Rgb9x9Interlaced());
    // Every prefix, from empty to one byte short, must be refused; the cuts land in the signature,
    // in every chunk header, inside the compressed data and inside each CRC.
    for (size_t cut = 0; cut < png.size(); ++cut)
        EXPECT_FALSE(DecodePng(png.data(), cut)) << "cut at " << cut;

    std::vector<uint8_t> corrupt = png;
    const std::string text(corrupt.begin(), corrupt.end());
    const size_t data = text.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    // data indexes the chunk type, so data + 6 is the third byte of the IDAT payload. Flipping its
    // bits both damages the compressed data and breaks the chunk's CRC.
    corrupt[data + 6] ^= 0x55;
    EXPECT_FALSE(DecodePng(corrupt.data(), corrupt.size()));
}

// A well-formed header claiming a huge image is refused before anything is allocated for it.
TEST(DrawPng, AbsurdDimensionsAreRefused) {
    const std::vector<uint8_t> png =
        EncodePng({1, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, {}});
    // Each size is written as both width and height; the test expects every one, the smallest
    // being 16385, to be refused.
    for (uint32_t side : {16385u, 100000u, 0x7FFFFFFFu}) {
        std::vector<uint8_t> huge = png;
        // IHDR: length at 8, type at 12, width at 16, height at 20, CRC over type and data at 29.
        for (int i = 0; i < 4; ++i) {
            // PNG stores integers big-endian, so the most significant byte goes first.
            huge[16 + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
            huge[20 + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
        }
        // The CRC covers the 4-byte type and the 13 bytes of IHDR data, starting at offset 12. It
        // is recomputed so the header stays valid and only its size is at fault, then stored at 12
        // + 17.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        EXPECT_FALSE(DecodePng(huge.data(), huge.size())) << side;
    }
}

} // namespace
} // namespace tarvo

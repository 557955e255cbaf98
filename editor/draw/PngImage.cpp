#include "editor/draw/PngImage.h"

#include "platform/Resources.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tarvo {

namespace {

constexpr size_t kSignatureBytes = 8;
// Far larger than any skin image. A hostile header cannot make us allocate gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// libpng's error callbacks must not return; they jump back into DecodeInto. Nothing is printed:
// a broken image is an ordinary failure for the caller.
[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->position)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Decodes into `bitmap` as bytes R, G, B, A per pixel. A C-style frame on purpose: the longjmp
// from libpng's error callback lands here, so no object with a destructor may live in it, and
// everything it needs after the jump (the two libpng pointers) is set before setjmp and never
// changed.
bool DecodeInto(MemoryReader* reader, MemBitmap* bitmap) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_read_fn(png, reader, ReadFromMemory);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        png_error(png, "size");

    // Everything comes out as 8-bit R, G, B, A.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparencyChunk)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    bitmap->Resize(w, h);
    if (bitmap->Width() != w || bitmap->Height() != h ||
        png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "layout");

    // Straight into the bitmap's rows; an interlaced image fills them in over several passes.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(bitmap->Row(y)), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Bytes R, G, B, A in memory become the pixel word 0xAARRGGBB.
void ReorderToPixels(MemBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        Pixel* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint8_t bytes[4];
            std::memcpy(bytes, &row[x], 4);
            row[x] = PackPixel(bytes[3], bytes[0], bytes[1], bytes[2]);
        }
    }
}

} // namespace

std::unique_ptr<MemBitmap> DecodePng(const uint8_t* data, size_t size) {
    if (!data || size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0)
        return nullptr;
    auto bitmap = std::make_unique<MemBitmap>();
    MemoryReader reader{data, size, 0};
    if (!DecodeInto(&reader, bitmap.get()))
        return nullptr;
    ReorderToPixels(*bitmap);
    return bitmap;
}

std::unique_ptr<MemBitmap> LoadPngResource(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "#%d", id);
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!platform::FindResourceBytes("PNG", name, data, size))
        return nullptr;
    return DecodePng(data, size);
}

} // namespace tarvo

/*
 * Repacks a Bitmap's pixels into tightly packed 8-bit RGB rows and hands them to libpng through
 * WriteRows. The conversion runs before the file is opened, so an empty bitmap returns an error
 * without creating a file. Each failure leaves a reason in error.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tarvo::snapshot {

namespace {
struct FileCloser {
    // This deleter closes the file on every early return.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp: nothing with a destructor may live in this frame.
bool WriteRows(std::FILE* file, int width, int height, png_bytepp rows) {
    // With no handlers passed, libpng reports errors by longjmp to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when a later libpng call fails, and that failure jumps back here to
    // be cleaned up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Eight bits per channel, RGB, so each row is width x 3 bytes, matching the rgb buffer.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool WritePng(const std::string& path, const Bitmap& bitmap, std::string& error) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const Pixel* bits = bitmap.Bits();
    if (width <= 0 || height <= 0 || !bits) {
        error = "nothing to write: the bitmap is empty";
        return false;
    }
    // The rows are packed with no padding, unlike the bitmap's RowSpan stride; width 100 gives 300
    // bytes per row.
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const Pixel* in = bits + static_cast<size_t>(y) * bitmap.RowSpan();
        png_bytep out = rgb.data() + static_cast<size_t>(y) * width * 3;
        rows[static_cast<size_t>(y)] = out;
        for (int x = 0; x < width; ++x) {
            // Only red, green and blue are copied, so alpha is dropped.
            out[3 * x] = static_cast<png_byte>(PixelRed(in[x]));
            out[3 * x + 1] = static_cast<png_byte>(PixelGreen(in[x]));
            out[3 * x + 2] = static_cast<png_byte>(PixelBlue(in[x]));
        }
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    if (!WriteRows(file.get(), width, height, rows.data())) {
        error = "cannot write " + path;
        return false;
    }
    // release() hands the file over to this explicit fclose, whose result shows whether buffered
    // data reached the disk; the deleter no longer holds it.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace tarvo::snapshot

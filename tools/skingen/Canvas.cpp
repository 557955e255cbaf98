/*
 * Owns one Cairo ARGB32 surface and its context, and writes the surface out as a PNG through
 * libpng. The constructor creates the surface and then a context on it, and the destructor frees
 * them in reverse order. WritePng flushes pending drawing, converts every premultiplied pixel to
 * straight RGBA bytes in its own buffer, then writes that buffer row by row. A bad surface status,
 * a file that cannot be opened, a failed libpng setup or an error raised by libpng each make it
 * return false.
 */
#include "tools/skingen/Canvas.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace skingen {

// cr_ is built from surface_, which works because Canvas.h declares surface_ before cr_, so
// surface_ is initialised first.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
    // The context refers to the surface, so it goes first.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Cairo keeps colours premultiplied by alpha; PNG stores them straight.
uint8_t Unpremultiply(uint32_t channel, uint32_t alpha) {
    // Adding alpha / 2 rounds to nearest. For channel 64 and alpha 128: (16320 + 64) / 128 = 128.
    // A fully transparent pixel becomes 0.
    return static_cast<uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
}

// Closes the file on every return path of WritePng.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

} // namespace

bool Canvas::WritePng(const std::string& path) const {
    // Makes sure everything drawn is in the data buffer before it is read directly.
    cairo_surface_flush(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        return false;
    const unsigned char* pixels = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);

    // Packed at width * 4 bytes per row, whereas Cairo's rows are stride bytes apart, which may
    // include padding.
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            // Reading a whole native uint32 puts alpha in the top byte on any byte order.
            const uint32_t argb = row[x];
            const uint32_t a = argb >> 24;
            out[4 * x + 0] = Unpremultiply((argb >> 16) & 0xff, a);
            out[4 * x + 1] = Unpremultiply((argb >> 8) & 0xff, a);
            out[4 * x + 2] = Unpremultiply(argb & 0xff, a);
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }

    FileCloser out{std::fopen(path.c_str(), "wb")};
    if (!out.file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y)
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * width_ * 4;
    // libpng jumps back here on an error during writing. The struct is then destroyed and false is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failed flush means the buffered PNG data may not have reached the file. FileCloser closes
    // the file afterwards.
    return std::fflush(out.file) == 0;
}

} // namespace skingen

#pragma once
// One image being drawn: a Cairo ARGB32 surface and its drawing context, owned together.

#include <cairo.h>

#include <string>

namespace skingen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return cr_; }
    cairo_surface_t* Surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Writes the pixels as an 8-bit RGBA PNG (colour type 6) even when every pixel is opaque:
    // the editor's loader and the resource test expect that one layout for every skin image.
    // Cairo's own writer would drop the alpha channel of an opaque image. False on failure.
    bool WritePng(const std::string& path) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

} // namespace skingen

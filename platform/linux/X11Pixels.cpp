/*
 * Sends 0xAARRGGBB Bitmap pixels to an X drawable with XPutImage. DescribeVisual turns a visual
 * and the server's pixmap formats into a VisualLayout. PutArea then takes one of two paths. On the
 * plain 24-in-32 layout it wraps the bitmap's own memory in an XImage. Otherwise it converts the
 * clipped area pixel by pixel, through PackForVisual and ScaleToMask, into a temporary buffer.
 * Visuals that are not TrueColor or DirectColor are refused.
 */
#include "platform/linux/X11Pixels.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

namespace tarvo::platform::x11 {

namespace {

constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// A channel 0..255 scaled to the bits of `mask`, rounded, in place.
unsigned long ScaleToMask(int channel, unsigned long mask) {
    if (mask == 0)
        return 0;
    // This holds only for a mask that is one run of bits. Example: a 16-bit red mask 0xF800 gives
    // shift 11 and top 31. Channel 128 becomes (128 × 31 + 127) / 255 = 16, so the result is 16 <<
    // 11, and channel 255 fills the field with 31.
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return ((static_cast<unsigned long>(channel) * top + 127) / 255) << shift;
}

// An XImage over `data` laid out as the visual wants it; no allocation by Xlib.
bool InitImage(XImage& image, char* data, int width, int height, int bytesPerLine,
               const VisualLayout& layout) {
    // Zeroing first leaves no stale fields. XInitImage then fills in the function table that
    // XPutPixel and XPutImage use. The image is never passed to XDestroyImage, so `data` stays the
    // caller's.
    image = XImage{};
    image.width = width;
    image.height = height;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.data = data;
    image.byte_order = kNativeByteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = kNativeByteOrder;
    image.bitmap_pad = 32;
    image.depth = layout.depth;
    image.bytes_per_line = bytesPerLine;
    image.bits_per_pixel = layout.bitsPerPixel;
    image.red_mask = layout.redMask;
    image.green_mask = layout.greenMask;
    image.blue_mask = layout.blueMask;
    return XInitImage(&image) != 0;
}

} // namespace

VisualLayout DescribeVisual(int visualClass, int depth, int bitsPerPixel, unsigned long redMask,
                            unsigned long greenMask, unsigned long blueMask) {
    VisualLayout layout;
    layout.trueColor = visualClass == TrueColor || visualClass == DirectColor;
    layout.depth = depth;
    layout.bitsPerPixel = bitsPerPixel;
    layout.redMask = redMask;
    layout.greenMask = greenMask;
    layout.blueMask = blueMask;
    // A 32-bit visual holds alpha in the top byte, which our words do not always have at 255.
    layout.direct = layout.trueColor && depth == 24 && bitsPerPixel == 32 && redMask == 0xFF0000 &&
                    greenMask == 0x00FF00 && blueMask == 0x0000FF;
    return layout;
}

VisualLayout DescribeVisual(Display* display, const Visual* visual, int depth) {
    int bitsPerPixel = 0;
    int count = 0;
    // When several formats share the depth, the last one wins. If none matches, bitsPerPixel stays
    // 0, which PutArea refuses.
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth)
                bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    if (!visual)
        return {};
    return DescribeVisual(visual->c_class, depth, bitsPerPixel, visual->red_mask,
                          visual->green_mask, visual->blue_mask);
}

unsigned long PackForVisual(Pixel pixel, const VisualLayout& layout) {
    // For depth 32 with the usual three masks, `rest` is 0xFF000000, which keeps the alpha byte
    // opaque. For depth 24 it is 0.
    const unsigned long depthMask =
        layout.depth >= 32 ? 0xFFFFFFFFul : (1ul << std::max(layout.depth, 0)) - 1;
    const unsigned long rest = depthMask & ~(layout.redMask | layout.greenMask | layout.blueMask);
    return ScaleToMask(PixelRed(pixel), layout.redMask) |
           ScaleToMask(PixelGreen(pixel), layout.greenMask) |
           ScaleToMask(PixelBlue(pixel), layout.blueMask) | rest;
}

bool PutArea(Display* display, Drawable drawable, GC gc, const VisualLayout& layout, Bitmap& source,
             const ScreenRect& area) {
    const ScreenRect clip = Intersect(area, ScreenRect{0, 0, source.Width(), source.Height()});
    // An area that misses the bitmap, or an empty bitmap, has nothing to show and counts as
    // success.
    if (clip.Empty() || source.Empty())
        return true;
    if (!layout.trueColor || layout.bitsPerPixel <= 0)
        return false;

    XImage image;
    // The XImage spans the whole bitmap with its real row stride. XPutImage's source offset then
    // picks out the clipped area, so no pixel is copied here.
    if (layout.direct) {
        if (!InitImage(image, reinterpret_cast<char*>(source.Bits()), source.Width(),
                       source.Height(), source.RowSpan() * static_cast<int>(sizeof(Pixel)), layout))
            return false;
        XPutImage(display, drawable, gc, &image, clip.left, clip.top, clip.left, clip.top,
                  static_cast<unsigned>(clip.Width()), static_cast<unsigned>(clip.Height()));
        return true;
    }

    const int width = clip.Width();
    const int height = clip.Height();
    // Rows are padded to 32 bits to match bitmap_pad. Example: 3 pixels at 16 bits take 48 bits,
    // rounded up to 64, which is 8 bytes per line.
    const int bytesPerLine = ((width * layout.bitsPerPixel + 31) / 32) * 4;
    std::vector<char> converted;
    try {
        converted.resize(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!InitImage(image, converted.data(), width, height, bytesPerLine, layout))
        return false;
    for (int y = 0; y < height; ++y) {
        const Pixel* row = source.Row(clip.top + y) + clip.left;
        for (int x = 0; x < width; ++x)
            XPutPixel(&image, x, y, PackForVisual(row[x], layout));
    }
    // The converted buffer begins at the clip's corner, so the source offset is 0 while the
    // destination stays at the area's position.
    XPutImage(display, drawable, gc, &image, 0, 0, clip.left, clip.top,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    return true;
}

} // namespace tarvo::platform::x11

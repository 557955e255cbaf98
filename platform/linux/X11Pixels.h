#pragma once
// Showing our 0xAARRGGBB bitmaps in X windows with XPutImage. On the usual 24-bit TrueColor
// visual the words go to the server as they are (the server ignores the top byte); any other
// TrueColor layout (16-bit, 30-bit, 32-bit with an alpha channel, other byte order) is converted
// pixel by pixel first. Colour-mapped visuals are not drawn on. UI thread.

#include "editor/ScreenRect.h"
#include "editor/draw/Bitmap.h"

#include <X11/Xlib.h>

namespace tarvo::platform::x11 {

struct VisualLayout {
    bool trueColor = false;
    int depth = 0;
    int bitsPerPixel = 0;
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
    // Our words can be sent as they are.
    bool direct = false;
};

// `bitsPerPixel` is the server's pixmap format for `depth`.
VisualLayout DescribeVisual(int visualClass, int depth, int bitsPerPixel, unsigned long redMask,
                            unsigned long greenMask, unsigned long blueMask);
VisualLayout DescribeVisual(Display* display, const Visual* visual, int depth);

// One pixel in the visual's layout: each channel scaled to its mask (top bits kept), the bits of
// the depth outside the three masks set, so a 32-bit visual with alpha shows it opaque.
unsigned long PackForVisual(Pixel pixel, const VisualLayout& layout);

// Puts `area` of `source` (clipped to it) at the same position in `drawable`. False when nothing
// could be shown (a colour-mapped visual, no memory).
bool PutArea(Display* display, Drawable drawable, GC gc, const VisualLayout& layout, Bitmap& source,
             const ScreenRect& area);

} // namespace tarvo::platform::x11

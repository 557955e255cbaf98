#pragma once
// How a control's text looks. The font is found or made on first use (editor/draw/FontCache.h)
// and shared through the process-wide font cache.

#include "editor/draw/Pixel.h"

#include <cstdint>

namespace tarvo {

class CachedFont;

enum class FontStyle : int32_t { kNormal = 0, kBold = 1, kItalic = 2 };
enum class TextAlign : int32_t { kLeft = 0, kCenter = 1, kRight = 2 };
enum class FontQuality : int32_t {
    kDefault = 0,
    kNonAntialiased = 1,
    kAntialiased = 2,
    kClearType = 3
};

struct TextStyle {
    char face[32] = "Verdana";
    int32_t size = 12; // pixel height of the character cell
    ArgbColor colour{255, 0, 0, 0};
    ArgbColor entryBackground{255, 255, 255, 255};
    ArgbColor entryText{255, 0, 0, 0};
    FontStyle style = FontStyle::kNormal;
    TextAlign alignment = TextAlign::kCenter;
    int32_t orientation = 0; // degrees
    FontQuality quality = FontQuality::kDefault;
    CachedFont* font = nullptr; // owned by the font cache

    // Copies `name` into `face`, cut to 31 bytes.
    void SetFace(const char* name);
};

} // namespace tarvo

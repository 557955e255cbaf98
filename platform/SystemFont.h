#pragma once
// Glyph masks from the system's text renderer: GDI on Windows (a character drawn white on black
// into a scratch DIB, the mask its red byte), FreeType on Linux with faces chosen by fontconfig
// ("Arial" resolves to the metric-compatible Liberation Sans). UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {
class Bitmap;
}

namespace tarvo::platform {

struct FontRequest {
    std::string face;         // family name, e.g. "Arial"
    int height = 12;          // character cell height in pixels (ascent + descent)
    int escapementTenths = 0; // tenths of a degree
    int weight = 400;         // 400 normal, 700 bold
    bool italic = false;
    int quality = 0; // 0 default, 1 non-antialiased, 2 antialiased, 3 ClearType
};

// One glyph's 8-bit coverage (0 empty .. 255 full), `width` × `height`, row by row. The mask's
// top-left lies at (pen x + offsetX, line top + offsetY); the pen then moves by `advance`.
struct GlyphMask {
    int width = 0;
    int height = 0;
    int advance = 0;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<uint8_t> coverage;
};

class SystemFont {
public:
    virtual ~SystemFont() = default;
    // The character cell height in pixels.
    virtual int LineHeight() const = 0;
    // Extra spacing between lines, in pixels.
    virtual int ExtraLineSpacing() const { return 0; }
    // False when the font has no glyph for `codePoint` (an empty extent); `out` is then unused.
    virtual bool RenderGlyph(uint32_t codePoint, GlyphMask& out) = 0;
    // The system's own text drawing straight into `target`'s device context (Windows, outside
    // Wine). False where there is none; callers then draw glyph by glyph.
    virtual bool DrawNative(Bitmap& /*target*/, const char* /*utf8*/, int /*bytes*/, int /*left*/,
                            int /*top*/, int /*right*/, int /*bottom*/, int /*format*/,
                            uint32_t /*colour*/) {
        return false;
    }
};

// Null when the system refuses the font.
std::unique_ptr<SystemFont> CreateSystemFont(const FontRequest& request);

// Whether the system's own text drawing may be used at all: Windows when not under Wine (checked
// once per process: the key "Software\Wine" under the local-machine hive). False on Linux.
bool SystemTextDrawingAvailable();

} // namespace tarvo::platform

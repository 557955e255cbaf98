#include "platform/SystemFont.h"

#include "editor/draw/SysBitmap.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace tarvo::platform {

namespace {

// Metrics are read through a bitmap of at least this size.
constexpr int kScratchMinSide = 256;
// Beyond any sensible font; the system is not asked for absurd sizes.
constexpr int kMaxCellHeight = 16384;
// Glyph extents larger than this in either direction are refused, not drawn.
constexpr int kMaxGlyphSide = 4096;
constexpr int kFaceNameChars = LF_FACESIZE - 1;

// The system bitmap glyphs and metrics are drawn into: made on first use, grown as needed and
// kept for the life of the process. Its lock keeps two editors from drawing into it at once.
struct Scratch {
    std::mutex lock;
    SysBitmap bitmap;
    int width = 0;
    int height = 0;

    // The scratch DC with at least width × height pixels behind it; null when that fails.
    HDC Prepare(int wantedWidth, int wantedHeight) {
        const int w = std::max({width, wantedWidth, kScratchMinSide});
        const int h = std::max({height, wantedHeight, kScratchMinSide});
        if (w != width || h != height) {
            bitmap.Resize(w, h);
            width = bitmap.Width();
            height = bitmap.Height();
        }
        if (width < wantedWidth || height < wantedHeight || !bitmap.Bits())
            return nullptr;
        return static_cast<HDC>(bitmap.DeviceContext());
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// A code point as UTF-16; 0 units for surrogates and values beyond Unicode.
int ToUtf16(uint32_t codePoint, wchar_t (&units)[2]) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    if (codePoint < 0x10000) {
        units[0] = static_cast<wchar_t>(codePoint);
        return 1;
    }
    codePoint -= 0x10000;
    units[0] = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

DWORD QualityCode(int quality) {
    switch (quality) {
    case 1:
        return NONANTIALIASED_QUALITY;
    case 2:
        return ANTIALIASED_QUALITY;
    case 3:
        return CLEARTYPE_QUALITY;
    default:
        return DEFAULT_QUALITY;
    }
}

// The DrawText flags the callers may pass through to the system.
constexpr UINT kPassedFormat =
    DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP | DT_CALCRECT;

class GdiFont final : public SystemFont {
public:
    GdiFont(HFONT font, int lineHeight) : font_(font), lineHeight_(lineHeight) {}
    ~GdiFont() override { DeleteObject(font_); }

    int LineHeight() const override { return lineHeight_; }

    // The character drawn white on black, opaque, over its extent in the scratch bitmap; the
    // red byte of each pixel is the coverage.
    bool RenderGlyph(uint32_t codePoint, GlyphMask& out) override {
        wchar_t units[2];
        const int count = ToUtf16(codePoint, units);
        if (count == 0)
            return false;
        Scratch& scratch = TheScratch();
        std::lock_guard<std::mutex> hold(scratch.lock);
        const HDC dc = scratch.Prepare(0, 0);
        if (!dc)
            return false;
        const HGDIOBJ previousFont = SelectObject(dc, font_);
        SIZE extent{};
        const bool measured = GetTextExtentPoint32W(dc, units, count, &extent) && extent.cx > 0 &&
                              extent.cy > 0 && extent.cx <= kMaxGlyphSide &&
                              extent.cy <= kMaxGlyphSide;
        // Growing the scratch keeps its DC and the font selected into it.
        bool drawn = false;
        if (measured && scratch.Prepare(extent.cx, extent.cy)) {
            PatBlt(dc, 0, 0, extent.cx, extent.cy, BLACKNESS);
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkColor(dc, RGB(0, 0, 0));
            SetBkMode(dc, OPAQUE);
            RECT box{0, 0, extent.cx, extent.cy};
            DrawTextW(dc, units, count, &box, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            GdiFlush(); // the pixels are read directly below
            out.width = extent.cx;
            out.height = extent.cy;
            out.advance = extent.cx;
            out.offsetX = 0;
            out.offsetY = 0;
            out.coverage.resize(static_cast<size_t>(extent.cx) * extent.cy);
            for (int y = 0; y < extent.cy; ++y) {
                const Pixel* row = scratch.bitmap.Row(y);
                for (int x = 0; x < extent.cx; ++x)
                    out.coverage[static_cast<size_t>(y) * extent.cx + x] =
                        static_cast<uint8_t>((row[x] >> 16) & 0xFF);
            }
            drawn = true;
        }
        SelectObject(dc, previousFont);
        return drawn;
    }

    bool DrawNative(Bitmap& target, const char* utf8, int bytes, int left, int top, int right,
                    int bottom, int format, uint32_t colour) override {
        const HDC dc = static_cast<HDC>(target.DeviceContext());
        if (!dc || !utf8 || bytes < 0)
            return false;
        const std::wstring wide = WidenUtf8(std::string_view(utf8, static_cast<size_t>(bytes)));
        const HGDIOBJ previousFont = SelectObject(dc, font_);
        SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        SetBkMode(dc, TRANSPARENT);
        RECT box{left, top, right, bottom};
        // No prefix processing: "&" in a program name is a character, as on the glyph path.
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
                  (static_cast<UINT>(format) & kPassedFormat) | DT_NOPREFIX);
        SelectObject(dc, previousFont);
        GdiFlush(); // the editor reads the pixels next
        return true;
    }

private:
    HFONT font_;
    int lineHeight_;
};

// The cell height the system gives the font, read through the scratch bitmap.
int MeasureLineHeight(HFONT font) {
    Scratch& scratch = TheScratch();
    std::lock_guard<std::mutex> hold(scratch.lock);
    const HDC dc = scratch.Prepare(kScratchMinSide, kScratchMinSide);
    if (!dc)
        return 0;
    const HGDIOBJ previousFont = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    const int height = GetTextMetricsW(dc, &metrics) ? static_cast<int>(metrics.tmHeight) : 0;
    SelectObject(dc, previousFont);
    return height;
}

} // namespace

std::unique_ptr<SystemFont> CreateSystemFont(const FontRequest& request) {
    if (request.height > kMaxCellHeight || request.height < -kMaxCellHeight)
        return nullptr;
    std::wstring face = WidenUtf8(request.face);
    if (face.size() > static_cast<size_t>(kFaceNameChars))
        face.resize(kFaceNameChars);
    const HFONT font =
        CreateFontW(request.height, 0, request.escapementTenths, request.escapementTenths,
                    request.weight, request.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, QualityCode(request.quality),
                    DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (!font)
        return nullptr;
    const int lineHeight = MeasureLineHeight(font);
    if (lineHeight <= 0) {
        DeleteObject(font);
        return nullptr;
    }
    return std::make_unique<GdiFont>(font, lineHeight);
}

bool SystemTextDrawingAvailable() {
    // Under Wine the system never draws the text itself; it comes from the glyph masks.
    static const bool available = [] {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wine", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            RegCloseKey(key);
            return false;
        }
        return true;
    }();
    return available;
}

} // namespace tarvo::platform

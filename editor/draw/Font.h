#pragma once
// Text drawing. A `CachedFont` wraps a system font (platform/SystemFont.h) and keeps the
// coverage mask of every glyph it has drawn: a fixed table for code points 0..127 and a sorted
// list for the rest, the masks in one shared byte buffer. UI thread only.

#include "editor/ScreenRect.h"
#include "editor/draw/Bitmap.h"
#include "platform/SystemFont.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvo {

// Format flags of DrawText.
namespace textformat {
static constexpr int kLeft = 0x0;
static constexpr int kCenter = 0x1;
static constexpr int kRight = 0x2;
static constexpr int kVerticalCenter = 0x4;
static constexpr int kBottom = 0x8;
static constexpr int kSingleLine = 0x20;
static constexpr int kNoClip = 0x100;
static constexpr int kMeasureOnly = 0x400;
static constexpr int kAlphaScales = 0x40000000; // the text colour's alpha scales the drawing
} // namespace textformat

// Flags of SetFromSystemFont.
namespace fontflag {
static constexpr int kPrerender = 0x4;   // render glyphs 0..127 at once
static constexpr int kColourMask = 0x40; // effect flags: any of these forces the glyph path
static constexpr int kOutline = 0x80;
static constexpr int kShadow = 0x100;
static constexpr int kOwnsHandle = 0x200;
static constexpr int kPreferSystem = 0x400; // prefer the system's own text drawing
static constexpr int kEditorFont = kOwnsHandle | kPreferSystem;
} // namespace fontflag

class Font {
public:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    // Takes over `font` (a null font leaves no glyphs), empties the glyph caches and reads the
    // line height.
    virtual void SetFromSystemFont(std::unique_ptr<platform::SystemFont> font, int flags) = 0;
    // Each returns the previous value.
    virtual Pixel SetTextColour(Pixel colour) = 0;
    virtual Pixel SetBackgroundColour(Pixel colour) = 0;
    virtual Pixel SetEffectColour(Pixel colour) = 0;
    virtual int SetBackgroundMode(int mode) = 0; // 2 fills the text's background
    virtual void SetCombineMode(int blitMode, float weight) = 0;
    // Draws `length` bytes of UTF-8 (-1: up to the terminator) into `rect` with textformat flags;
    // returns the text height. With kMeasureOnly nothing is drawn and `rect`'s right and bottom
    // become left + text width and top + text height.
    virtual int DrawText(Bitmap* bitmap, const char* text, int length, ScreenRect& rect,
                         int format) = 0;
    virtual Pixel TextColour() const = 0;
    virtual platform::SystemFont* SystemFontHandle() const = 0;
    virtual int LineHeight() const = 0;
    // One glyph with the pen at (x, y), y the line's top, inside `clip`, at the combine weight.
    virtual void DrawGlyph(Bitmap* bitmap, uint32_t codePoint, int x, int y,
                           const ScreenRect& clip) = 0;
};

class CachedFont : public Font {
public:
    CachedFont();
    ~CachedFont() override;

    void SetFromSystemFont(std::unique_ptr<platform::SystemFont> font, int flags) override;
    Pixel SetTextColour(Pixel colour) override;
    Pixel SetBackgroundColour(Pixel colour) override;
    Pixel SetEffectColour(Pixel colour) override;
    int SetBackgroundMode(int mode) override;
    void SetCombineMode(int blitMode, float weight) override;
    int DrawText(Bitmap* bitmap, const char* text, int length, ScreenRect& rect,
                 int format) override;
    Pixel TextColour() const override { return textColour_; }
    platform::SystemFont* SystemFontHandle() const override { return systemFont_.get(); }
    int LineHeight() const override { return lineHeight_; }
    void DrawGlyph(Bitmap* bitmap, uint32_t codePoint, int x, int y,
                   const ScreenRect& clip) override;

private:
    // One rendered (or refused) glyph. maskOffset: 0 not rendered yet, < 0 no glyph, else the
    // position of its mask in masks_ (which starts with one unused byte so 0 stays free).
    struct Glyph {
        uint32_t codePoint = 0;
        int32_t maskOffset = 0;
        int16_t width = 0;
        int16_t height = 0;
        int16_t advance = 0;
        int16_t offsetX = 0;
        int16_t offsetY = 0;
    };

    Glyph* FindGlyph(uint32_t codePoint); // rendered on first use; null when impossible
    void RenderGlyph(Glyph& glyph);
    // Blends `glyph`'s mask with the pen at (penX, lineTop), inside `clip` (already cut to the
    // bitmap), at weight factor k (1..256).
    void BlendGlyph(Bitmap& bitmap, const Glyph& glyph, int64_t penX, int64_t lineTop,
                    const ScreenRect& clip, int k) const;
    bool UsesSystemDrawing(int format) const;

    std::unique_ptr<platform::SystemFont> systemFont_;
    int flags_ = 0;
    int lineHeight_ = 0;
    Pixel textColour_ = 0xFF000000;
    Pixel backgroundColour_ = 0xFFFFFFFF;
    Pixel effectColour_ = 0xFF000000;
    int backgroundMode_ = 1;
    int combineMode_ = 0;
    float combineWeight_ = 1.0f;
    Glyph ascii_[128]{};
    std::vector<Glyph> others_; // sorted by code point
    std::vector<uint8_t> masks_;
};

} // namespace tarvo

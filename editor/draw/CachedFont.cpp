/*
 * Draws UTF-8 text into bitmaps from per-glyph coverage masks that the system font renders once
 * and that are then reused. SetFromSystemFont installs the font and empties the caches. DrawText
 * decodes the text and measures it through FindGlyph, then either hands it to the system's own
 * drawing or aligns it, clips it, optionally fills the background and blends each glyph's mask
 * through BlendGlyph. FindGlyph renders a glyph on its first lookup via RenderGlyph, which appends
 * the mask bytes to the shared masks_ buffer and records their offset. Entries in others_ can move
 * when a new one is inserted, so a glyph is used before the next lookup.
 */
#include "editor/draw/BlendWeight.h"
#include "editor/draw/Blit.h"
#include "editor/draw/Font.h"
#include "editor/draw/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace tarvo {

namespace {

// Taller fonts would need masks of megabytes per glyph; they draw nothing.
constexpr int kMaxGlyphLineHeight = 1023;
// Above this line height the system draws the text itself wherever it may.
constexpr int kMaxGlyphPathLineHeight = 255;
// The effect flags and the other low flags send text down the glyph path; only kPrerender of
// the low nine bits does not.
constexpr int kGlyphPathFlags = 0x1FF & ~fontflag::kPrerender;
constexpr int kBackgroundOpaque = 2;
// Masks larger than this in either direction are refused (an int16 field holds the size).
constexpr int kMaxMaskSide = 4096;
constexpr int kAdvanceLimit = std::numeric_limits<int16_t>::max();

// The range is symmetric, -32767..32767, so -32768 is refused although an int16_t could hold it.
bool FitsInt16(int v) { return v >= -kAdvanceLimit && v <= kAdvanceLimit; }

// Clamps 64-bit extents into int: a width summing to 3000000000 becomes 2147483647.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The text as code points: carriage returns dropped, a line feed a space on a single line.
std::vector<uint32_t> DecodeText(const char* text, size_t length, bool singleLine) {
    std::vector<uint32_t> codePoints;
    codePoints.reserve(length);
    // The loop has no increment of its own: position moves only through NextCodePoint.
    for (size_t position = 0; position < length;) {
        uint32_t c = NextCodePoint(text, length, position);
        if (c == '\r')
            continue;
        if (c == '\n' && singleLine)
            c = ' ';
        codePoints.push_back(c);
    }
    return codePoints;
}

} // namespace

// masks_ starts with one byte so that no rendered mask ever lands at offset 0, which marks a glyph
// not rendered yet. This holds even for empty masks such as a space's, whose offset is then the
// current buffer size.
CachedFont::CachedFont() : masks_(1, 0) {}

CachedFont::~CachedFont() = default;

void CachedFont::SetFromSystemFont(std::unique_ptr<platform::SystemFont> font, int flags) {
    // The font always owns the system font it is handed (kOwnsHandle is implied).
    systemFont_ = std::move(font);
    flags_ = flags;
    lineHeight_ = systemFont_ ? systemFont_->LineHeight() : 0;
    std::fill(std::begin(ascii_), std::end(ascii_), Glyph{});
    others_.clear();
    masks_.assign(1, 0); // offset 0 means "not rendered yet"
    // With kPrerender the 128 table glyphs are rendered now, so later lookups for them only read
    // the cache.
    if (flags & fontflag::kPrerender)
        for (uint32_t c = 0; c < 128; ++c)
            FindGlyph(c);
}

Pixel CachedFont::SetTextColour(Pixel colour) { return std::exchange(textColour_, colour); }
Pixel CachedFont::SetBackgroundColour(Pixel colour) {
    return std::exchange(backgroundColour_, colour);
}
Pixel CachedFont::SetEffectColour(Pixel colour) { return std::exchange(effectColour_, colour); }
int CachedFont::SetBackgroundMode(int mode) { return std::exchange(backgroundMode_, mode); }

void CachedFont::SetCombineMode(int blitMode, float weight) {
    combineMode_ = blitMode;
    combineWeight_ = weight;
}

// Glyphs below 128 live in the fixed table; the others live in others_, kept sorted by inserting
// each new entry at its lower_bound position. An insert can reallocate others_ and invalidate
// earlier pointers into it. A refusal (negative offset) is kept and is not retried until
// SetFromSystemFont resets the caches.
CachedFont::Glyph* CachedFont::FindGlyph(uint32_t codePoint) {
    Glyph* glyph = nullptr;
    if (codePoint < 128) {
        glyph = &ascii_[codePoint];
        glyph->codePoint = codePoint;
    } else {
        auto at = std::lower_bound(others_.begin(), others_.end(), codePoint,
                                   [](const Glyph& g, uint32_t c) { return g.codePoint < c; });
        if (at == others_.end() || at->codePoint != codePoint) {
            Glyph fresh;
            fresh.codePoint = codePoint;
            at = others_.insert(at, fresh);
        }
        glyph = &*at;
    }
    if (glyph->maskOffset == 0)
        RenderGlyph(*glyph);
    return glyph->maskOffset > 0 ? glyph : nullptr;
}

void CachedFont::RenderGlyph(Glyph& glyph) {
    // Marked refused first, so every early return below leaves the glyph refused rather than
    // retried on each lookup.
    glyph.maskOffset = -1;
    if (!systemFont_ || lineHeight_ > kMaxGlyphLineHeight)
        return;
    platform::GlyphMask mask;
    if (!systemFont_->RenderGlyph(glyph.codePoint, mask))
        return;
    // What the system hands back is checked like any outside data.
    if (mask.width < 0 || mask.height < 0 || mask.width > kMaxMaskSide ||
        mask.height > kMaxMaskSide || !FitsInt16(mask.advance) || !FitsInt16(mask.offsetX) ||
        !FitsInt16(mask.offsetY))
        return;
    // Width and height are at most 4096 here, so the product fits; an empty mask of 0 bytes still
    // gets a positive offset.
    const size_t bytes = static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height);
    // The cap keeps every offset representable in maskOffset's int32_t.
    if (mask.coverage.size() < bytes ||
        masks_.size() + bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return;
    glyph.maskOffset = static_cast<int32_t>(masks_.size());
    masks_.insert(masks_.end(), mask.coverage.begin(), mask.coverage.begin() + bytes);
    glyph.width = static_cast<int16_t>(mask.width);
    glyph.height = static_cast<int16_t>(mask.height);
    glyph.advance = static_cast<int16_t>(mask.advance);
    glyph.offsetX = static_cast<int16_t>(mask.offsetX);
    glyph.offsetY = static_cast<int16_t>(mask.offsetY);
}

void CachedFont::BlendGlyph(Bitmap& bitmap, const Glyph& glyph, int64_t penX, int64_t lineTop,
                            const ScreenRect& clip, int k) const {
    // All edges are in int64_t so that a pen far outside the int range cannot overflow before
    // clipping.
    const int64_t maskLeft = penX + glyph.offsetX;
    const int64_t maskTop = lineTop + glyph.offsetY;
    const int64_t left = std::max<int64_t>(maskLeft, clip.left);
    const int64_t top = std::max<int64_t>(maskTop, clip.top);
    const int64_t right = std::min<int64_t>(maskLeft + glyph.width, clip.right);
    const int64_t bottom = std::min<int64_t>(maskTop + glyph.height, clip.bottom);
    if (right <= left || bottom <= top)
        return;

    // Ordered blue, green, red so that index i matches the byte at shift 8 * i in the pixel word.
    const int colour[3] = {PixelBlue(textColour_), PixelGreen(textColour_), PixelRed(textColour_)};
    for (int64_t y = top; y < bottom; ++y) {
        // Starts at column left - maskLeft of mask row y - maskTop, skipping the clipped part of
        // the mask.
        const uint8_t* coverage =
            masks_.data() + glyph.maskOffset + (y - maskTop) * glyph.width + (left - maskLeft);
        Pixel* d = bitmap.Row(static_cast<int>(y)) + left;
        for (int64_t x = left; x < right; ++x, ++coverage, ++d) {
            const int c = *coverage;
            if (c == 0)
                continue;
            const int da = PixelAlpha(*d);
            // The alpha byte below is "x - 1" taken as a byte, x in -255..0: 255 + x. Covered
            // pixels move toward full opacity.
            Pixel out = 0;
            // At full weight the coverage c alone drives the mix. With c = 255 the result is
            // exactly the text colour at alpha 255. With c = 128, a text channel of 255 over 0
            // gives (0 - 255) * 127 / 256 + 255 = 129.
            if (k >= 256) {
                out = static_cast<Pixel>(255 + ((255 - c) * (da - 255)) / 256) << 24;
                for (int i = 0; i < 3; ++i) {
                    const int b = static_cast<int>((*d >> (8 * i)) & 0xFF);
                    out |= static_cast<Pixel>((b - colour[i]) * (255 - c) / 256 + colour[i])
                           << (8 * i);
                }
            } else {
                // Below full weight, k scales the coverage: k = 128 and c = 255 give k * c / 256 =
                // 127 and h = 129, so over a transparent pixel the alpha becomes 255 + (-255 *
                // 129) / 256 = 127.
                const int h = 256 - std::min(256, k * c / 256);
                out = static_cast<Pixel>(255 + (da - 255) * h / 256) << 24;
                for (int i = 0; i < 3; ++i) {
                    const int b = static_cast<int>((*d >> (8 * i)) & 0xFF);
                    out |= static_cast<Pixel>(colour[i] + (b - colour[i]) * h / 256) << (8 * i);
                }
            }
            *d = out;
        }
    }
}

// True means DrawText offers the text to the system before using the glyph path.
bool CachedFont::UsesSystemDrawing(int format) const {
    if (!systemFont_ || !platform::SystemTextDrawingAvailable())
        return false;
    // Such glyphs would be too big to cache.
    if (lineHeight_ > kMaxGlyphPathLineHeight)
        return true;
    // Otherwise only a font set up with kPreferSystem and no glyph-path flag qualifies. It also
    // needs text whose alpha does not scale the drawing, and either a single line or a font
    // without extra line spacing.
    return (flags_ & fontflag::kPreferSystem) && !(flags_ & kGlyphPathFlags) &&
           !(format & textformat::kAlphaScales) &&
           ((format & textformat::kSingleLine) || systemFont_->ExtraLineSpacing() == 0);
}

int CachedFont::DrawText(Bitmap* bitmap, const char* text, int length, ScreenRect& rect,
                         int format) {
    // A null text is drawn as empty; a negative length means up to the terminator.
    if (!text) {
        text = "";
        length = 0;
    }
    const size_t bytes = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const std::vector<uint32_t> codePoints =
        DecodeText(text, bytes, (format & textformat::kSingleLine) != 0);

    // The extent first: alignment needs it. A glyph pointer is used only until the next lookup,
    // which may move the list.
    const int extraSpacing = systemFont_ ? systemFont_->ExtraLineSpacing() : 0;
    // The line count is the number of line feeds plus one, and kSingleLine has already turned line
    // feeds into spaces. textWidth is the widest line by glyph advances, and refused glyphs add
    // nothing, as in the drawing pass.
    int64_t lines = 1;
    int64_t lineWidth = 0;
    int64_t textWidth = 0;
    for (uint32_t c : codePoints) {
        if (c == '\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        if (const Glyph* glyph = FindGlyph(c))
            lineWidth += glyph->advance;
        textWidth = std::max(textWidth, lineWidth);
    }
    const int64_t lineStep = int64_t{lineHeight_} + extraSpacing;
    // For 3 lines of height 16 with 2 extra spacing: 3 * 16 + 2 * 2 = 52, with a line step of 18.
    const int64_t textHeight = lines * lineHeight_ + (lines - 1) * extraSpacing;

    // Measuring needs no bitmap, but it does render and cache each glyph it looks up.
    if (format & textformat::kMeasureOnly) {
        rect.right = Saturate(int64_t{rect.left} + textWidth);
        rect.bottom = Saturate(int64_t{rect.top} + textHeight);
        return Saturate(textHeight);
    }
    if (!bitmap || bitmap->Empty())
        return Saturate(textHeight);

    // If the system's drawing declines, the glyph path below draws the text instead.
    if (UsesSystemDrawing(format) &&
        systemFont_->DrawNative(
            *bitmap, text,
            static_cast<int>(std::min<size_t>(bytes, std::numeric_limits<int32_t>::max())),
            rect.left, rect.top, rect.right, rect.bottom, format, textColour_))
        return Saturate(textHeight);

    float weight = combineWeight_;
    // A text alpha of 128 at combine weight 1 gives a weight of about 0.5.
    if (format & textformat::kAlphaScales)
        weight = (static_cast<float>(PixelAlpha(textColour_)) / 255.0f) * combineWeight_;
    const int k = BlendFactor(weight);

    // Alignment is done in 64 bits. With left 10, right 110 and width 40, centring gives 60 - 20 =
    // 40, and kRight gives 110 - 40 = 70.
    int64_t x0 = rect.left;
    if (format & textformat::kRight)
        x0 = int64_t{rect.right} - textWidth;
    else if (format & textformat::kCenter)
        x0 = (int64_t{rect.left} + rect.right) / 2 - textWidth / 2;
    int64_t y0 = rect.top;
    if (format & textformat::kBottom)
        y0 = int64_t{rect.bottom} - textHeight;
    else if (format & textformat::kVerticalCenter)
        y0 = (int64_t{rect.top} + rect.bottom) / 2 - textHeight / 2;

    const ScreenRect bounds{0, 0, bitmap->Width(), bitmap->Height()};
    // kNoClip lets the text pass beyond rect but never beyond the bitmap.
    const ScreenRect clip = (format & textformat::kNoClip) ? bounds : Intersect(bounds, rect);
    if (clip.Empty())
        return Saturate(textHeight);

    // The background covers only the text's extent, not the whole rect. It is filled before the
    // weight check, so it appears even when no glyph is blended.
    if (backgroundMode_ == kBackgroundOpaque) {
        const ScreenRect box =
            Intersect(clip, ScreenRect{Saturate(x0), Saturate(y0), Saturate(x0 + textWidth),
                                       Saturate(y0 + textHeight)});
        FillRectangle(bitmap, box.left, box.top, box.Width(), box.Height(), backgroundColour_, 1.0f,
                      kBlitCopy);
    }
    if (k < 1)
        return Saturate(textHeight);

    int64_t penX = x0;
    int64_t lineTop = y0;
    // Uses the same advance rules as the measuring pass, so the alignment matches what is drawn;
    // each glyph pointer is used before the next FindGlyph.
    for (uint32_t c : codePoints) {
        if (c == '\n') {
            penX = x0;
            lineTop += lineStep;
            continue;
        }
        const Glyph* glyph = FindGlyph(c);
        if (!glyph)
            continue;
        BlendGlyph(*bitmap, *glyph, penX, lineTop, clip, k);
        penX += glyph->advance;
    }
    return Saturate(textHeight);
}

void CachedFont::DrawGlyph(Bitmap* bitmap, uint32_t codePoint, int x, int y,
                           const ScreenRect& clip) {
    if (!bitmap || bitmap->Empty())
        return;
    const int k = BlendFactor(combineWeight_);
    // The clip is cut to the bitmap here because BlendGlyph writes every pixel inside the
    // rectangle it is given.
    const ScreenRect area = Intersect(clip, ScreenRect{0, 0, bitmap->Width(), bitmap->Height()});
    if (k < 1 || area.Empty())
        return;
    if (const Glyph* glyph = FindGlyph(codePoint))
        BlendGlyph(*bitmap, *glyph, x, y, area, k);
}

} // namespace tarvo

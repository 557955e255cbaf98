/*
 * Keeps one CachedFont per distinct style key for the whole process and makes missing fonts from
 * the system font. FontForStyle tries the style's remembered pointer, then FindCachedFont, then
 * builds a font and passes it to StoreCachedFont. The lock is released between lookup and store,
 * so two callers may each build a font; StoreCachedFont keeps the first one and returns it to
 * both.
 */
#include "editor/draw/FontCache.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvo {

namespace {

constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

// Stops at the first zero byte or at the array's end, so a face that fills the whole array still
// yields a bounded string.
std::string FaceOf(const TextStyle& style) {
    size_t length = 0;
    while (length < sizeof style.face && style.face[length] != '\0')
        ++length;
    return std::string(style.face, length);
}

struct FontKey {
    int32_t size = 0;
    int32_t orientation = 0;
    FontStyle style = FontStyle::kNormal;
    std::string face; // at most 31 bytes, as the style holds it

    explicit FontKey(const TextStyle& s)
        : size(s.size), orientation(s.orientation), style(s.style), face(FaceOf(s)) {}
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

struct CachedFontEntry {
    FontKey key;
    std::unique_ptr<CachedFont> font;
};

// Shared by every editor in the process; destroyed, fonts and all, when the library is unloaded.
struct FontCache {
    std::mutex lock;
    std::vector<CachedFontEntry> fonts;

    // A linear search; keys compare by all four fields.
    CachedFont* Find(const FontKey& key) const {
        for (const CachedFontEntry& entry : fonts)
            if (entry.key == key)
                return entry.font.get();
        return nullptr;
    }
};

FontCache& TheFontCache() {
    static FontCache cache;
    return cache;
}

} // namespace

CachedFont* FindCachedFont(const TextStyle& style) {
    const FontKey key(style);
    FontCache& cache = TheFontCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    return cache.Find(key);
}

CachedFont* StoreCachedFont(std::unique_ptr<CachedFont> font, const TextStyle& style) {
    FontKey key(style);
    FontCache& cache = TheFontCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (CachedFont* stored = cache.Find(key))
        return stored;
    // A null font stores nothing, but an existing font for the key is still returned.
    if (!font)
        return nullptr;
    cache.fonts.push_back({std::move(key), std::move(font)});
    return cache.fonts.back().font.get();
}

CachedFont* FontForStyle(TextStyle& style) {
    // A remembered font is returned without checking the style's current fields.
    if (style.font)
        return style.font;
    if (CachedFont* cached = FindCachedFont(style)) {
        style.font = cached;
        return cached;
    }
    platform::FontRequest request;
    request.face = FaceOf(style);
    request.height = style.size;
    // A whole turn more or less is the same direction; the remainder keeps the product in range.
    request.escapementTenths = (style.orientation % 360) * 10;
    request.weight = style.style == FontStyle::kBold ? kWeightBold : kWeightNormal;
    request.italic = style.style == FontStyle::kItalic;
    request.quality = static_cast<int>(style.quality);
    std::unique_ptr<platform::SystemFont> systemFont = platform::CreateSystemFont(request);
    if (!systemFont)
        return nullptr;
    auto font = std::make_unique<CachedFont>();
    font->SetFromSystemFont(std::move(systemFont), fontflag::kEditorFont);
    // The style remembers whichever font the cache kept; if another caller stored one first, the
    // font made here is destroyed.
    style.font = StoreCachedFont(std::move(font), style);
    return style.font;
}

} // namespace tarvo

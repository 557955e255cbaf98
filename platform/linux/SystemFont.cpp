#include "platform/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace tarvo::platform {

namespace {

// Every Linux desktop has it (and fontconfig resolves most names to something anyway).
constexpr const char* kFallbackFamily = "DejaVu Sans";
// A request of height 0 means "the default size", as on Windows.
constexpr int kDefaultCellHeight = 12;
// Beyond any sensible font; FreeType is not asked to scale outlines to absurd sizes.
constexpr int kMaxCellHeight = 16384;
// Glyph bitmaps larger than this in either direction are refused, not allocated.
constexpr unsigned kMaxGlyphSide = 4096;

// One FreeType library for the process. Every face keeps a reference, so the library outlives
// the faces whatever order the library's statics are destroyed in at unload. FreeType wants
// the creation and destruction of faces serialised per library.
struct FreeTypeLibrary {
    FT_Library handle = nullptr;
    std::mutex faceLock;

    FreeTypeLibrary() {
        if (FT_Init_FreeType(&handle) != 0)
            handle = nullptr;
    }
    ~FreeTypeLibrary() {
        if (handle)
            FT_Done_FreeType(handle);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

std::shared_ptr<FreeTypeLibrary> TheFreeTypeLibrary() {
    static const std::shared_ptr<FreeTypeLibrary> library = std::make_shared<FreeTypeLibrary>();
    return library;
}

struct FaceChoice {
    std::string path;
    int index = 0;
    bool embolden = false; // fontconfig found no bold face and asks for a synthetic one
};

// The installed face fontconfig thinks best for the family, weight (100..900 as on Windows)
// and slant; outline fonts only.
bool ChooseFace(const std::string& family, int weight, bool italic, FaceChoice& choice) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        choice.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            choice.index = index;
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
            choice.embolden = embolden == FcTrue;
    }
    FcPatternDestroy(match);
    return found;
}

FT_Face OpenScalableFace(FreeTypeLibrary& library, const FaceChoice& choice) {
    std::lock_guard<std::mutex> hold(library.faceLock);
    FT_Face face = nullptr;
    if (FT_New_Face(library.handle, choice.path.c_str(), choice.index, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

long RoundToLong(double v) { return std::lround(v); }

// FreeType rendering with Windows' meaning of a font height. A positive height is the
// character cell, ascent plus descent as the OS/2 table's Windows metrics give them, so text
// takes the same room as on Windows with a metric-compatible face. Escapement (rotated text) is
// ignored here: the editor never rotates text.
class FreeTypeFont final : public SystemFont {
public:
    FreeTypeFont(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, int cellHeight,
                 int baseline, bool monochrome, bool embolden, bool oblique)
        : library_(std::move(library)), face_(face), cellHeight_(cellHeight), baseline_(baseline),
          monochrome_(monochrome), embolden_(embolden), oblique_(oblique) {}

    ~FreeTypeFont() override {
        std::lock_guard<std::mutex> hold(library_->faceLock);
        FT_Done_Face(face_);
    }

    int LineHeight() const override { return cellHeight_; }

    bool RenderGlyph(uint32_t codePoint, GlyphMask& out) override {
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        if (index == 0)
            return false;
        const FT_Int32 loadFlags =
            FT_LOAD_NO_BITMAP | (monochrome_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(face_, index, loadFlags) != 0)
            return false;
        FT_GlyphSlot slot = face_->glyph;
        if (embolden_)
            FT_GlyphSlot_Embolden(slot);
        if (oblique_)
            FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, monochrome_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return false;

        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width > kMaxGlyphSide || bitmap.rows > kMaxGlyphSide)
            return false;
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return false;
        const int width = static_cast<int>(bitmap.width);
        const int height = static_cast<int>(bitmap.rows);
        out.width = width;
        out.height = height;
        out.coverage.assign(static_cast<size_t>(width) * height, 0);
        const int pitch = bitmap.pitch;
        for (int y = 0; y < height; ++y) {
            // A negative pitch stores the rows bottom-up from the buffer's start.
            const int stored = pitch >= 0 ? y : height - 1 - y;
            const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(stored) * std::abs(pitch);
            uint8_t* coverage = out.coverage.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                coverage[x] = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        }
        out.advance = static_cast<int>(RoundToLong(static_cast<double>(slot->advance.x) / 64.0));
        out.offsetX = slot->bitmap_left;
        out.offsetY = baseline_ - slot->bitmap_top;
        return true;
    }

private:
    std::shared_ptr<FreeTypeLibrary> library_;
    FT_Face face_;
    int cellHeight_;
    int baseline_; // from the cell's top, pixels
    bool monochrome_;
    bool embolden_;
    bool oblique_;
};

} // namespace

std::unique_ptr<SystemFont> CreateSystemFont(const FontRequest& request) {
    if (request.height > kMaxCellHeight || request.height < -kMaxCellHeight)
        return nullptr;
    std::shared_ptr<FreeTypeLibrary> library = TheFreeTypeLibrary();
    if (!library->handle)
        return nullptr;

    FT_Face face = nullptr;
    FaceChoice choice;
    for (const std::string& family : {request.face, std::string(kFallbackFamily)}) {
        choice = FaceChoice{};
        if (!family.empty() && ChooseFace(family, request.weight, request.italic, choice))
            face = OpenScalableFace(*library, choice);
        if (face)
            break;
    }
    if (!face)
        return nullptr;

    // The face's Windows ascent and descent, else its typographic ones.
    double ascent = 0;
    double descent = 0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0) {
        ascent = face->ascender;
        descent = -face->descender;
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM;
        descent = 0;
    }
    const double cellUnits = ascent + descent;
    // Positive: the cell height; negative: the em height; 0: the default.
    int cellHeight = request.height == 0 ? kDefaultCellHeight : request.height;
    if (cellHeight < 0)
        cellHeight = std::max(
            1, static_cast<int>(RoundToLong(-cellHeight * cellUnits / face->units_per_EM)));
    const double scale = cellHeight / cellUnits; // pixels per font unit
    const double emPixels = face->units_per_EM * scale;
    if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(1, RoundToLong(emPixels * 64.0)), 72, 72) !=
        0) {
        std::lock_guard<std::mutex> hold(library->faceLock);
        FT_Done_Face(face);
        return nullptr;
    }
    const int baseline = static_cast<int>(RoundToLong(ascent * scale));
    const bool oblique = request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    return std::make_unique<FreeTypeFont>(std::move(library), face, cellHeight, baseline,
                                          request.quality == 1, choice.embolden, oblique);
}

bool SystemTextDrawingAvailable() { return false; }

} // namespace tarvo::platform

/*
 * Builds the instrument's text styles. Each one is centred Arial, and only the size, the colour's
 * alpha and the font quality set them apart.
 */
#include "editor/instrument/TextStyles.h"

namespace tarvo {

namespace {
// Every style is built through this one function, so they all share face handling and centre
// alignment.
TextStyle Centred(const char* face, int32_t size, ArgbColor colour, FontQuality quality) {
    TextStyle style;
    style.SetFace(face);
    style.size = size;
    style.colour = colour;
    style.alignment = TextAlign::kCenter;
    style.quality = quality;
    return style;
}

// The alpha comes first, then red, green and blue.
constexpr ArgbColor kPaleYellow(int32_t alpha) { return {alpha, 255, 255, 192}; }
constexpr ArgbColor kWhite(int32_t alpha) { return {alpha, 255, 255, 255}; }
// A dim label or source is half as opaque as a bright one.
constexpr int32_t kBrightAlpha = 192;
constexpr int32_t kDimAlpha = 96;
} // namespace

TextStyle KnobValueStyle() {
    return Centred("Arial", 14, kPaleYellow(160), FontQuality::kClearType);
}
TextStyle BrightLabelStyle() {
    return Centred("Arial", 12, kWhite(kBrightAlpha), FontQuality::kClearType);
}
TextStyle DimLabelStyle() {
    return Centred("Arial", 12, kWhite(kDimAlpha), FontQuality::kClearType);
}
TextStyle BrightSourceStyle() {
    return Centred("Arial", 14, kWhite(kBrightAlpha), FontQuality::kClearType);
}
TextStyle DimSourceStyle() {
    return Centred("Arial", 14, kWhite(kDimAlpha), FontQuality::kClearType);
}
TextStyle ProgramTextStyle() {
    return Centred("Arial", 15, kPaleYellow(160), FontQuality::kDefault);
}
// The version text uses alpha 128, between the bright and dim values.
TextStyle VersionTextStyle() { return Centred("Arial", 14, kWhite(128), FontQuality::kDefault); }

} // namespace tarvo

#pragma once
// The one colour scheme of the skin: a dark blue-grey panel lit from the top left, light print,
// and a warm amber for everything that is lit (pressed buttons, pointers, displays).

#include "tools/skingen/Draw.h"

namespace skingen::palette {

inline constexpr Colour kPanelLight = Rgb8(44, 50, 60);
inline constexpr Colour kPanelDark = Rgb8(24, 27, 33);
inline constexpr Colour kSectionLight = Rgb8(50, 57, 68);
inline constexpr Colour kSectionDark = Rgb8(36, 41, 50);
inline constexpr Colour kHeader = Rgb8(20, 23, 29);
inline constexpr Colour kInset = Rgb8(28, 32, 39);
inline constexpr Colour kHighlight = Rgb8(255, 255, 255);
inline constexpr Colour kShadow = Rgb8(0, 0, 0);

inline constexpr Colour kPrint = Rgb8(214, 219, 226);
inline constexpr Colour kPrintDim = Rgb8(150, 158, 170);
inline constexpr Colour kHeading = Rgb8(236, 238, 240);
inline constexpr Colour kScale = Rgb8(170, 178, 190);

inline constexpr Colour kAmber = Rgb8(255, 164, 56);
inline constexpr Colour kAmberDeep = Rgb8(214, 104, 24);
// The editor prints values and program names in 255, 255, 192; the displays glow in its tone.
inline constexpr Colour kDisplayText = Rgb8(255, 236, 170);
inline constexpr Colour kDisplayBack = Rgb8(10, 11, 10);

} // namespace skingen::palette

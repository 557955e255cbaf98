#pragma once
// The text styles of the instrument's controls: light text on the dark skin, the alpha telling
// an active label or source from an idle one.

#include "editor/TextStyle.h"

namespace tarvo {

// A knob's value under it.
TextStyle KnobValueStyle();
// A button's label while the button is on, and while it is off.
TextStyle BrightLabelStyle();
TextStyle DimLabelStyle();
// A source selector's source while one is chosen, and while it is "Off".
TextStyle BrightSourceStyle();
TextStyle DimSourceStyle();
// Program number and name.
TextStyle ProgramTextStyle();
// The version line under the logo.
TextStyle VersionTextStyle();

} // namespace tarvo

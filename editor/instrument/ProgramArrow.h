#pragma once
// The previous- and next-program arrows. The program numbers wrap around (before 0 comes 63); a
// double click counts as a second press, so it moves two programs.
//
// Threads: UI thread only.

#include "editor/controls/ContactControl.h"

#include <cstdint>

namespace tarvo {

class Synth;

class ProgramArrow : public ContactControl {
public:
    // `identifier` is controlid::kPreviousProgram or controlid::kNextProgram.
    ProgramArrow(Synth* synth, int32_t x, int32_t y, int32_t identifier, const FrameImage& image);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;

private:
    Synth* synth_;
};

} // namespace tarvo

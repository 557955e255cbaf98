/*
 * Handles a click on a previous- or next-program arrow by stepping the current program by one,
 * wrapping at both ends. The current program is read and switched under one lock.
 */
#include "editor/instrument/ProgramArrow.h"

#include "instrument/Synth.h"

namespace tarvo {

ProgramArrow::ProgramArrow(Synth* synth, int32_t x, int32_t y, int32_t identifier,
                           const FrameImage& image)
    : ContactControl(synth, x, y, identifier, image, BlendKind::kAlpha), synth_(synth) {}

void ProgramArrow::PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    // The base class sees the press first, before the program changes.
    SwitchControl::PressAt(x, y, modifiers);
    if (!synth_)
        return;
    constexpr int last = PluginCore::kNumPrograms - 1;
    // The current program may change on the audio thread (MIDI program change) meanwhile.
    PlugLock lock(synth_->Mutex());
    const int current = synth_->CurrentProgram();
    int program;
    // With last = kNumPrograms - 1, previous from 0 gives last, next from last gives 0, and from 5
    // they give 4 and 6.
    if (parameter == controlid::kPreviousProgram)
        program = current <= 0 ? last : current - 1;
    else if (parameter == controlid::kNextProgram)
        program = current >= last ? 0 : current + 1;
    else
        return;
    // Runs while the lock is still held, so the switch rests on the program number read above.
    synth_->SwitchProgram(program);
}

} // namespace tarvo

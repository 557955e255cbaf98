/*
 * Finishes MIDI learning: SwitchClicked arms and clears the captures, the capture setters record a
 * controller and a parameter as they arrive, and Step applies the assignment or removal once
 * enough is captured.
 */
#include "instrument/MidiLearn.h"

namespace tarvo {

void MidiLearn::SwitchClicked(bool on, bool unlearnFace) {
    controller_ = -1;
    parameter_ = -1;
    unlearn_ = unlearnFace;
    armed_ = on;
}

void MidiLearn::Unmap(int32_t parameter) {
    // Clears every controller that points at `parameter`, however many there are.
    for (int32_t& entry : map_) {
        if (entry == parameter)
            entry = -1;
    }
}

bool MidiLearn::Step() {
    if (!armed_)
        return false;
    if (!unlearn_) {
        if (controller_ < 0 || parameter_ < 0)
            return false;
        // A parameter answers to one controller at most.
        Unmap(parameter_);
        SetTarget(controller_, parameter_);
        armed_ = false;
        return true;
    }
    // In unlearn mode a captured controller takes priority and only its own entry is removed.
    if (controller_ >= 0)
        SetTarget(controller_, -1);
    else if (parameter_ >= 0)
        Unmap(parameter_);
    else
        return false;
    armed_ = false;
    unlearn_ = false;
    return true;
}

} // namespace tarvo

#pragma once
// The MIDI-learn switch. A left click turns learning on or off; a right click while it is off
// flips its face between "LEARN" (assign a controller) and "UNLRN" (remove assignments).
//
// Threads: UI thread, except TurnOffAndRedraw (see there).

#include "editor/controls/SwitchControl.h"
#include "instrument/Synth.h"

#include <atomic>
#include <cstdint>

namespace tarvo {

class LearnButton : public SwitchControl, public LearnSwitchView {
public:
    static constexpr int32_t kX = 363;
    static constexpr int32_t kY = 515;

    LearnButton(Synth* synth, const FrameImage& image);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    bool Paint(Editor& editor) override;
    void MarkDirty(bool push) override;

    // Any thread: learning completed (under the instance mutex, often on the audio thread inside
    // MIDI handling). Only leaves word; the UI thread turns the switch off at its next tick,
    // event or paint.
    void TurnOffAndRedraw() override;

    bool UnlearnFace() const { return unlearnFace_; }
    const char* FaceText() const { return unlearnFace_ ? "UNLRN" : "LEARN"; }

private:
    void ApplyTurnOff();

    Synth* synth_;
    bool unlearnFace_ = false;
    std::atomic<bool> turnOffRequested_{false};
};

} // namespace tarvo

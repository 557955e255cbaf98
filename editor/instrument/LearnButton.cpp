/*
 * Runs the learn switch on the UI thread. Another thread may only set an atomic flag asking for
 * the switch to be turned off, which the UI thread applies at its next press, paint or MarkDirty.
 */
#include "editor/instrument/LearnButton.h"

#include "editor/Editor.h"
#include "editor/instrument/LabelButton.h"
#include "editor/instrument/TextStyles.h"

namespace tarvo {

LearnButton::LearnButton(Synth* synth, const FrameImage& image)
    : SwitchControl(synth, kX, kY, controlid::kLearn, image, BlendKind::kAlpha), synth_(synth) {
    textStyle = BrightLabelStyle();
}

void LearnButton::ApplyTurnOff() {
    // exchange reads and clears the flag in one step, so each request turns the switch off once.
    // PressAt, Paint and MarkDirty all call this first, so they act on the turned-off value.
    if (turnOffRequested_.exchange(false, std::memory_order_relaxed))
        value = 0.0;
}

void LearnButton::TurnOffAndRedraw() {
    turnOffRequested_.store(true, std::memory_order_relaxed);
    RequestRedraw();
}

void LearnButton::MarkDirty(bool push) {
    ApplyTurnOff();
    SwitchControl::MarkDirty(push);
}

void LearnButton::PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    ApplyTurnOff();
    if (modifiers.left) {
        SwitchControl::PressAt(x, y, modifiers);
        if (synth_)
            synth_->LearnSwitchClicked(value > 0, unlearnFace_);
    } else if (modifiers.right && value <= 0) {
        unlearnFace_ = !unlearnFace_;
        MarkDirty(false);
    }
}

bool LearnButton::Paint(Editor& editor) {
    ApplyTurnOff();
    BitmapControl::Paint(editor);
    editor.DrawText(textStyle, FaceText(),
                    value > 0 ? PressedLabelRect(rect) : ReleasedLabelRect(rect));
    return true;
}

} // namespace tarvo

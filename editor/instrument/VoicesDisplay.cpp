/*
 * Shows the voice count with digit frames and sets the voices parameter from a menu or the wheel.
 * Paint reads polyphony, unison voices and the unison switch under one lock, then picks one of two
 * digit layouts. The menu lists settings 0 to 31 by their display texts. A choice or a wheel step
 * goes to the core through ApplyUserValue or StepParameterByWheel.
 */
#include "editor/instrument/VoicesDisplay.h"

#include "editor/Editor.h"
#include "editor/instrument/ParameterSnapshot.h"
#include "editor/instrument/StepParameter.h"
#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"

#include <cmath>

namespace tarvo {

namespace {
// A rectangle one digit wide at `left`.
ScreenRect DigitAt(int32_t left, const ScreenRect& display, int32_t digitWidth) {
    return {left, display.top, left + digitWidth, display.bottom};
}

// The frame showing decimal digit d (0..9).
int32_t DigitFrame(int32_t d) { return d % 10 + 1; }
} // namespace

VoicesDisplay::VoicesDisplay(Tarvo* tarvo, const ScreenRect& r, const FrameImage& digits)
    : Control(tarvo, r, kVoices, BlendSpec{}), tarvo_(tarvo), image_(digits) {
    // The units digit starts at half the display's width.
    const int32_t h = (r.right - r.left) / 2;
    const int32_t w = digits.FrameWidth();
    // The unison-off layout uses only the tens and units rectangles; the other four are for unison
    // on.
    digitRects_.tens = DigitAt(r.left + 10, r, w);
    digitRects_.units = DigitAt(r.left + h, r, w);
    digitRects_.unison = DigitAt(r.left + 2, r, w);
    digitRects_.separator = DigitAt(r.left + w - 2, r, w);
    digitRects_.unisonTens = DigitAt(r.left + h - 2, r, w);
    digitRects_.unisonUnits = DigitAt(r.right - w - 2, r, w);
}

bool VoicesDisplay::Paint(Editor& editor) {
    if (!tarvo_)
        return false;
    int32_t polyphony;
    int32_t unisonVoices;
    bool unisonOn;
    {
        // All three values are read under one lock, so they come from the same state.
        PlugLock lock(tarvo_->Mutex());
        polyphony = tarvo_->Polyphony();
        unisonVoices = tarvo_->UnisonVoices();
        const Parameter* unison = tarvo_->ParamAt(kUnison);
        // Unison counts as on from a plain value of 0.5 upward; with no such parameter it is off.
        unisonOn = unison && unison->value >= 0.5;
    }
    const BlendSpec alpha{BlendKind::kAlpha, 1.0f};
    // With polyphony 21, the tens frame is 3 (digit 2) and the units frame is 2 (digit 1), because
    // DigitFrame keeps only value % 10.
    const int32_t tens = DigitFrame(polyphony / 10);
    const int32_t units = DigitFrame(polyphony);
    if (unisonOn) {
        // Unison voices take one digit, so only their last digit shows.
        editor.DrawFrame(image_, digitRects_.unison, DigitFrame(unisonVoices), &alpha);
        editor.DrawFrame(image_, digitRects_.separator, kSeparatorFrame, &alpha);
        editor.DrawFrame(image_, digitRects_.unisonTens, tens, &alpha);
        editor.DrawFrame(image_, digitRects_.unisonUnits, units, &alpha);
    } else {
        editor.DrawFrame(image_, digitRects_.tens, tens, &alpha);
        editor.DrawFrame(image_, digitRects_.units, units, &alpha);
    }
    return true;
}

std::unique_ptr<PopupMenu> VoicesDisplay::BuildMenu() const {
    const auto p = SnapshotParameter(plugin, parameter);
    auto menu = std::make_unique<PopupMenu>();
    if (!p)
        return menu;
    // Truncated so that a plain value of 7.0 checks item 7.
    const double current = std::trunc(p->value);
    for (int32_t setting = 0; setting < kSettings; ++setting)
        menu->AddItem(p->FormatValue(setting, false, true),
                      setting == current ? menuflag::kChecked : 0);
    return menu;
}

void VoicesDisplay::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    Editor* editor = OwnerEditor();
    // The snapshot taken before the menu opens is the one used to convert the choice.
    const auto p = SnapshotParameter(plugin, parameter);
    if (!editor || !p)
        return;
    const std::unique_ptr<PopupMenu> menu = BuildMenu();
    const PopupMenu* chosen = editor->RunPopupMenu(*menu, ScreenRect{x, y, x, y});
    // Only items of the top menu in 0 to 31 count.
    if (chosen != menu.get() || chosen->chosen < 0 || chosen->chosen >= kSettings)
        return;
    // The setting's number is its plain value, converted to normalized.
    ApplyUserValue(p->ValueToNormalized(chosen->chosen));
}

void VoicesDisplay::WheelAt(int32_t, int32_t, const MouseModifiers&, int32_t steps) {
    // Moves the voices parameter by one parameter step in the wheel's direction.
    StepParameterByWheel(*this, steps);
}

} // namespace tarvo

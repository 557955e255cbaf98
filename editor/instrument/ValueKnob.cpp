/*
 * Draws a frame-strip knob with an optional value text under it. The knob follows a parameter
 * shown twice before each press and paint, and it steps the plain value by a fixed amount on each
 * wheel notch. All parameter reads are snapshots taken under the instance mutex, and values go to
 * the base class normalized.
 */
#include "editor/instrument/ValueKnob.h"

#include "editor/Editor.h"
#include "editor/instrument/DoublyShownParameters.h"
#include "editor/instrument/ParameterSnapshot.h"
#include "editor/instrument/TextCut.h"
#include "editor/instrument/TextStyles.h"

#include <algorithm>

namespace tarvo {

namespace {
constexpr double kWheelStep = 0.01;
constexpr double kFineWheelStep = 0.001;
} // namespace

ValueKnob::ValueKnob(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image,
                     int32_t parameter, bool showValueText, double gearing)
    : StripKnobControl(plugin, x, y, parameter, image, BlendKind::kAlpha, gearing),
      showValueText_(showValueText) {
    textStyle = KnobValueStyle();
    // The text area is 4 pixels wider than the knob on each side and runs from 5 to 16 pixels
    // below it.
    valueTextRect_ = {rect.left - 4, rect.bottom + 5, rect.right + 4, rect.bottom + 16};
    // Without a parameter, the base class's default value is kept.
    if (const auto p = SnapshotParameter(plugin, parameter))
        defaultValue = p->ValueToNormalized(p->defaultValue);
}

void ValueKnob::PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    // Follows first, so the drag starts from the parameter that is current now.
    FollowParameterIfShownTwice(*this);
    StripKnobControl::PressAt(x, y, modifiers);
}

void ValueKnob::WheelAt(int32_t, int32_t, const MouseModifiers& modifiers, int32_t steps) {
    if (steps == 0)
        return;
    const auto p = SnapshotParameter(plugin, parameter);
    if (!p)
        return;
    // A notch up from 0.5 gives 0.51, or 0.501 with shift or control. The result is clamped to the
    // parameter's min and max.
    double d = modifiers.shift || modifiers.control ? kFineWheelStep : kWheelStep;
    if (steps < 0)
        d = -d;
    // The push below stores the new value in the parameter under the instance mutex.
    value = p->ValueToNormalized(std::clamp(p->value + d, p->min, p->max));
    MarkDirty(true);
}

std::string ValueKnob::ValueText() const {
    const auto p = SnapshotParameter(plugin, parameter);
    if (!p)
        return {};
    // The label is appended, and the text is cut to 19 bytes without splitting a UTF-8 sequence.
    return CutText(p->FormatValue(p->value, false, true) + p->LabelText(), kMaxValueTextBytes);
}

bool ValueKnob::Paint(Editor& editor) {
    // Follows before drawing, so the strip frame matches the current parameter.
    FollowParameterIfShownTwice(*this);
    StripKnobControl::Paint(editor);
    if (showValueText_) {
        const std::string text = ValueText();
        // An empty text means there was no parameter, and nothing is drawn.
        if (!text.empty())
            editor.DrawText(textStyle, text, valueTextRect_);
    }
    return true;
}

} // namespace tarvo

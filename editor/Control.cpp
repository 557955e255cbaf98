/*
 * Gives every control its default behaviour. Mouse, wheel, key and hover handlers do nothing,
 * except double-click, which restores the default value. Values from the core or the user are
 * stored and routed through MarkDirty, which clamps them, flags the control for drawing and, for
 * user values, pushes them to the core and refreshes any linked text displays. MarkClean and
 * NeedsRedraw form a two-step dirty flag, so a change made during a redraw is drawn again on the
 * next one.
 */
#include "editor/Control.h"

#include "core/PluginCore.h"
#include "editor/controls/TextControl.h"

#include <cmath>

namespace tarvo {

Control::Control(PluginCore* plugin, const ScreenRect& rect, int32_t parameter, BlendSpec blend)
    : plugin(plugin), rect(rect), targetRect(rect), parameter(parameter), blend(blend) {}

Control::~Control() = default;

// Right-button prompts are switched off on every control of this editor.
void Control::PressAt(int32_t, int32_t, const MouseModifiers&) {}
void Control::ReleaseAt(int32_t, int32_t, const MouseModifiers&) {}
void Control::DragBy(int32_t, int32_t, int32_t, int32_t, const MouseModifiers&) {}

void Control::DoubleClickAt(int32_t, int32_t, const MouseModifiers&) {
    // With no default recorded yet, a double-click changes nothing.
    if (defaultValue < 0.0)
        return;
    value = defaultValue;
    MarkDirty(true);
}

void Control::WheelAt(int32_t, int32_t, const MouseModifiers&, int32_t) {}
bool Control::KeyAt(int32_t, int32_t, int32_t) { return false; }
void Control::HoverAt(int32_t, int32_t, const MouseModifiers&) {}
void Control::HoverEnd() {}

void Control::ApplyHostValue(double normalized) {
    // A control without a default of its own returns to the value it first showed.
    if (defaultValue < 0.0) {
        // Setting value here makes the equality check below return at once, so the first host
        // value marks nothing dirty; dirty already starts true.
        value = normalized;
        defaultValue = normalized;
    }
    if (normalized == value)
        return;
    value = normalized;
    MarkDirty(false);
    // Keeps the control dirty through the next MarkClean, so it is drawn on two consecutive
    // redraws.
    redrawPending = true;
}

void Control::ApplyUserValue(double normalized) {
    if (normalized == value)
        return;
    value = normalized;
    MarkDirty(true);
    redrawPending = true;
}

void Control::AcceptEntryText(const std::string&) {}

void Control::SetHidden(bool flag) {
    hidden = flag;
    // Drawn once more after this redraw, so what the control covered is painted over.
    redrawPending = true;
    MarkDirty(false);
}

void Control::SetGrayed(bool flag) {
    grayed = flag;
    blend.weight = flag ? 0.25f : 1.0f;
    MarkDirty(false);
}

bool Control::Contains(int32_t x, int32_t y) const { return targetRect.Contains(x, y); }

void Control::MarkDirty(bool push) {
    // NaN passes every comparison; it must not reach the core or the frame arithmetic.
    if (std::isnan(value))
        value = lowerClamp;
    // Clamps to lowerClamp..upperClamp; a NaN has already been replaced by lowerClamp.
    value = value < lowerClamp ? lowerClamp : (value > upperClamp ? upperClamp : value);
    dirty = true;
    // Only user-side calls with a plug-in and a real parameter reach the core; host values and
    // redraw requests stop here.
    if (!push || !plugin || parameter < 0)
        return;
    plugin->SetParameterFromEditor(parameter, value);
    if (!valueDisplay && !nameDisplay)
        return;
    std::string valueText;
    std::string nameText;
    {
        // The mutex is held only while the parameter's texts are read; the displays are updated
        // after it is released.
        PlugLock lock(plugin->Mutex());
        const Parameter* p = plugin->ParamAt(parameter);
        if (!p)
            return;
        // The formatted value is cut to 32 characters before a space and the unit label are
        // appended.
        valueText = p->FormatValue(p->value, false, true).substr(0, 32) + " " + p->LabelText();
        nameText = p->name;
    }
    if (valueDisplay)
        valueDisplay->SetText(valueText);
    if (nameDisplay)
        nameDisplay->SetText(nameText);
}

void Control::MarkClean() {
    // A pending redraw survives one clean: the control stays dirty and is drawn once more.
    dirty = redrawPending;
    redrawPending = false;
}

bool Control::NeedsRedraw() const { return dirty; }

void Control::ApplyAuxHostValue(int32_t auxIndex, double normalized) {
    // Out-of-range aux indices are ignored, including negative ones.
    if (auxIndex < 0 || static_cast<size_t>(auxIndex) >= auxParameters.size())
        return;
    AuxParameter& entry = auxParameters[static_cast<size_t>(auxIndex)];
    if (normalized == entry.value)
        return;
    entry.value = normalized;
    MarkDirty(false);
    redrawPending = true;
}

Editor* Control::OwnerEditor() const { return plugin ? plugin->GetEditor() : nullptr; }

} // namespace tarvo

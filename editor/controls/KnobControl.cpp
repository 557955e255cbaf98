#include "editor/controls/KnobControl.h"

#include <cmath>

namespace tarvo {

namespace {
constexpr double kFineFactor = 10.0; // shift or control: ten times finer
constexpr double kWheelStep = 0.01;
} // namespace

KnobControl::KnobControl(PluginCore* plugin, const ScreenRect& rect, int32_t parameter,
                         BlendSpec blend, KnobDirection direction, double gearing)
    : Control(plugin, rect, parameter, blend), direction(direction), gearing(gearing) {}

void KnobControl::DragBy(int32_t, int32_t, int32_t dx, int32_t dy,
                         const MouseModifiers& modifiers) {
    const bool fine = modifiers.shift || modifiers.control;
    const double g = fine ? gearing * kFineFactor : gearing;
    // Vertical: top - bottom is negative, so moving up (dy < 0) turns the knob up.
    const double change = direction == KnobDirection::kVertical
                              ? dy / static_cast<double>(rect.top - rect.bottom) / g
                              : dx / static_cast<double>(rect.right - rect.left) / g;
    // A control of no extent or no gearing cannot be turned by dragging.
    if (!std::isfinite(change))
        return;
    value += change;
    MarkDirty(true);
}

void KnobControl::WheelAt(int32_t, int32_t, const MouseModifiers& modifiers, int32_t steps) {
    const bool fine = modifiers.shift || modifiers.control;
    value += steps * (fine ? kWheelStep / kFineFactor : kWheelStep);
    MarkDirty(true);
}

} // namespace tarvo

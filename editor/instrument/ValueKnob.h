#pragma once
// A knob with its value printed under it ("0.50", "1/4.", "-oo"); also the frame-strip selectors
// (waveforms, filter modes), which show no text.
//
// Threads: UI thread only (RequestRedraw aside, see Control).

#include "editor/controls/StripKnobControl.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvo {

class ValueKnob : public StripKnobControl {
public:
    // The first double click returns to the parameter's default. Negative gearing turns the knob
    // the other way (dragging up lowers the value).
    ValueKnob(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image, int32_t parameter,
              bool showValueText, double gearing);

    // A filter-mode knob starts its drag from the mode the parameter has now.
    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    // One step moves the plain value by 0.01 (0.001 with shift or control) whatever the wheel's
    // step count; integer and enumeration parameters round that away.
    void WheelAt(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps) override;
    bool Paint(Editor& editor) override;

    const ScreenRect& ValueTextRect() const { return valueTextRect_; }
    bool ShowsValueText() const { return showValueText_; }

    // The value text of the parameter's current value: the display text followed by the label.
    std::string ValueText() const;

private:
    static constexpr size_t kMaxValueTextBytes = 19;

    bool showValueText_;
    ScreenRect valueTextRect_;
};

} // namespace tarvo

#pragma once
// A button with a label that lights up while the button is on. With three or more frames (the
// oscillator sync switch) the click position picks the state instead of stepping through them.
//
// Threads: UI thread only (RequestRedraw aside, see Control).

#include "editor/controls/SwitchControl.h"

#include <cstdint>
#include <string>

namespace tarvo {

class LabelButton : public SwitchControl {
public:
    // An empty label means none.
    LabelButton(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image,
                int32_t parameter, const std::string& label);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    bool Paint(Editor& editor) override;

    const std::string& Label() const { return label_; }
    // Where the label goes and how it looks at the current value: lit and one pixel lower (with
    // the pressed image) while on, dim while off.
    ScreenRect LabelRect() const;
    const TextStyle& LabelStyle() const;

private:
    std::string label_;
    TextStyle brightStyle_;
    TextStyle dimStyle_;
};

// The label rectangles of a button, shared with the learn button.
ScreenRect ReleasedLabelRect(const ScreenRect& button);
ScreenRect PressedLabelRect(const ScreenRect& button);

} // namespace tarvo

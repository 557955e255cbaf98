#pragma once
// A picture of the filter mode that opens the list of modes when clicked.
//
// Threads: UI thread only (RequestRedraw aside, see Control).

#include "editor/PopupMenu.h"
#include "editor/controls/SwitchControl.h"

#include <cstdint>

namespace tarvo {

class ListImageControl : public SwitchControl {
public:
    static constexpr int32_t kY = 136;

    // The list holds the parameter's display texts 0 .. max, made once here.
    ListImageControl(PluginCore* plugin, int32_t x, int32_t parameter, const FrameImage& image);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    void WheelAt(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps) override;
    bool Paint(Editor& editor) override;

    const PopupMenu& Menu() const { return menu_; }

private:
    PopupMenu menu_;
};

} // namespace tarvo

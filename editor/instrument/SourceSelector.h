#pragma once
// A modulation-source selector: the short name of the chosen source on a button, lit unless the
// source is "Off"; a click opens the list of long names. Selectors of inputs that only make sense
// with positive sources leave the five bipolar ones out of the list.
//
// Threads: UI thread only.

#include "editor/Control.h"
#include "editor/PopupMenu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {

class SourceSelector : public Control {
public:
    static constexpr int32_t kWidth = 42;
    static constexpr int32_t kHeight = 18;
    static constexpr int32_t kAllSources = 19;
    static constexpr int32_t kPositiveSources = 14;
    // Menu position → source value: the positive sources first, then the bipolar ones.
    static constexpr std::array<int32_t, kAllSources> kValueAtPosition = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 18, 12, 13, 14, 15, 16};

    SourceSelector(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image,
                   int32_t parameter, bool withBipolarSources);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    bool Paint(Editor& editor) override;

    bool WithBipolarSources() const { return withBipolar_; }
    const ScreenRect& ValueTextRect() const { return valueTextRect_; }
    // The short name of the parameter's current source.
    std::string ValueText() const;
    // The list as it is shown, the current source checked.
    std::unique_ptr<PopupMenu> BuildMenu() const;

private:
    int32_t Positions() const { return withBipolar_ ? kAllSources : kPositiveSources; }

    FrameImage image_;
    bool withBipolar_;
    ScreenRect valueTextRect_;
    TextStyle brightStyle_;
    TextStyle dimStyle_;
};

} // namespace tarvo

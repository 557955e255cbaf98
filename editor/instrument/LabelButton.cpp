/*
 * Paints switch buttons with an optional label whose place and style follow the switch state. A
 * two-frame button steps on each click, while a strip of three or more frames takes its state from
 * the click position.
 */
#include "editor/instrument/LabelButton.h"

#include "editor/Editor.h"
#include "editor/instrument/TextStyles.h"

#include <cmath>

namespace tarvo {

namespace {
// Values a little above 1 still count as the last state: steps of 1/(N - 1) add up inexactly.
constexpr double kWrapAbove = 1.001;
} // namespace

// Both rectangles drop 5 pixels on the left and 6 on the right, and the pressed one sits one pixel
// lower. Example: a button at {307, 526, 349, 562} labels {312, 530, 343, 556} when released and
// {312, 531, 343, 557} when pressed.
ScreenRect ReleasedLabelRect(const ScreenRect& b) {
    return {b.left + 5, b.top + 4, b.right - 6, b.bottom - 6};
}

ScreenRect PressedLabelRect(const ScreenRect& b) {
    return {b.left + 5, b.top + 5, b.right - 6, b.bottom - 5};
}

LabelButton::LabelButton(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image,
                         int32_t parameter, const std::string& label)
    : SwitchControl(plugin, x, y, parameter, image, BlendKind::kAlpha), label_(label),
      brightStyle_(BrightLabelStyle()), dimStyle_(DimLabelStyle()) {}

void LabelButton::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    const int32_t frames = image_.frames;
    // With two frames a click adds 1: 0 becomes 1, and 1 becomes 2, which is above kWrapAbove and
    // wraps to 0.
    if (frames < 3) {
        value += 1.0;
    } else {
        const int32_t offset = image_.horizontal ? x - rect.left : y - rect.top;
        const int32_t frameSize = image_.horizontal ? image_.FrameWidth() : image_.FrameHeight();
        if (frameSize <= 0)
            return;
        // Single precision, as the state has always been worked out.
        const float k = std::floor(static_cast<float>(frames) * static_cast<float>(offset) /
                                   static_cast<float>(frameSize));
        value = static_cast<double>(k) / (frames - 1);
    }
    if (value > kWrapAbove)
        value = 0.0;
    MarkDirty(true);
}

ScreenRect LabelButton::LabelRect() const {
    return value > 0 ? PressedLabelRect(rect) : ReleasedLabelRect(rect);
}

const TextStyle& LabelButton::LabelStyle() const { return value > 0 ? brightStyle_ : dimStyle_; }

bool LabelButton::Paint(Editor& editor) {
    BitmapControl::Paint(editor);
    if (!label_.empty())
        editor.DrawText(value > 0 ? brightStyle_ : dimStyle_, label_, LabelRect());
    return true;
}

} // namespace tarvo

#pragma once
// The voice count in digits: the polyphony ("08"), or with unison on the voices per note, a
// separator and the polyphony ("3-21"). A click opens the list of the 32 settings.
//
// Threads: UI thread only (RequestRedraw aside, see Control).

#include "editor/Control.h"
#include "editor/PopupMenu.h"

#include <cstdint>
#include <memory>

namespace tarvo {

class Tarvo;

class VoicesDisplay : public Control {
public:
    static constexpr int32_t kSettings = 32;
    static constexpr int32_t kSeparatorFrame = 11; // frames 1..10 are the digits 0..9

    VoicesDisplay(Tarvo* tarvo, const ScreenRect& rect, const FrameImage& digits);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    void WheelAt(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps) override;
    bool Paint(Editor& editor) override;

    // The list as it is shown: the "Voices" display texts of every setting, the current checked.
    std::unique_ptr<PopupMenu> BuildMenu() const;

    // Where each digit goes: one digit wide, as high as the display.
    struct DigitRects {
        ScreenRect tens, units;                                // unison off
        ScreenRect unison, separator, unisonTens, unisonUnits; // unison on
    };
    const DigitRects& Digits() const { return digitRects_; }

private:
    Tarvo* tarvo_;
    FrameImage image_;
    DigitRects digitRects_;
};

} // namespace tarvo

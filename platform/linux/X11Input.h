#pragma once
// X11 input as the editor's events see it: key symbols to editor key codes and text, event
// state bits to mouse modifiers, and the double-click rule (X reports single presses only).
// No Xlib calls here, so all of it runs without a server. UI thread (no shared state).

#include "editor/MouseModifiers.h"

#include <X11/X.h>

#include <cstdint>
#include <optional>

namespace tarvo::platform::x11 {

// The editor key code (space 0, arrows 1..4, digits 5..14, letters 15..40, either case) of the
// key's unshifted symbol; nothing for every other key, which the editor leaves alone.
std::optional<int32_t> EditorKeyOf(unsigned long keySymbol);

// The character a key symbol types: Latin-1 symbols are their own code points, symbols
// 0x01000000 + U are U. Nothing for function keys, keypad controls and symbols of the older
// national sets (no input method is used).
std::optional<char32_t> CharacterOf(unsigned long keySymbol);

// Modifiers from an event's state (buttons and keys held before the event). For a press or
// release the event's own button is then added or removed, as the editor expects: a press of the
// left button reports left held, its release does not.
MouseModifiers ModifiersOf(unsigned int state);
MouseModifiers ModifiersOfButtonEvent(unsigned int state, unsigned int button, bool press);

// Wheel steps of a button: 4 scrolls up (+1), 5 down (-1); 0 for every other button.
int32_t WheelStepsOf(unsigned int button);

// Tells a second left press that follows the first within kMaxIntervalMs and kMaxDistance
// pixels (either way) from it: the pair is a double click, and the next press starts afresh.
class DoubleClickDetector {
public:
    static constexpr unsigned long kMaxIntervalMs = 400;
    static constexpr int32_t kMaxDistance = 2; // pixels each way: a 5 × 5 box

    // `time` is the server's millisecond clock (it wraps after 49 days; differences still work).
    bool IsDoubleClick(unsigned long time, int32_t x, int32_t y);
    void Reset() { armed_ = false; }

private:
    bool armed_ = false;
    unsigned long time_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

} // namespace tarvo::platform::x11

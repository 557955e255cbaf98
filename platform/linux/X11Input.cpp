/*
 * Pure mappings from X key symbols and event state to editor key codes, typed characters, mouse
 * modifiers and wheel steps. A small detector keeps the last left press to recognise double
 * clicks. Nothing here talks to the server.
 */
#include "platform/linux/X11Input.h"

#include "editor/Editor.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace tarvo::platform::x11 {

std::optional<int32_t> EditorKeyOf(unsigned long keySymbol) {
    switch (keySymbol) {
    case XK_space:
        return editorkey::kSpace;
    case XK_Up:
        return editorkey::kUp;
    case XK_Down:
        return editorkey::kDown;
    case XK_Left:
        return editorkey::kLeft;
    case XK_Right:
        return editorkey::kRight;
    default:
        break;
    }
    // Digits are offsets from kDigit0: XK_7 gives kDigit0 + 7.
    if (keySymbol >= XK_0 && keySymbol <= XK_9)
        return editorkey::kDigit0 + static_cast<int32_t>(keySymbol - XK_0);
    if (keySymbol >= XK_a && keySymbol <= XK_z)
        return editorkey::kLetterA + static_cast<int32_t>(keySymbol - XK_a);
    // Upper-case letters map to the same codes as lower-case ones.
    if (keySymbol >= XK_A && keySymbol <= XK_Z)
        return editorkey::kLetterA + static_cast<int32_t>(keySymbol - XK_A);
    return std::nullopt;
}

std::optional<char32_t> CharacterOf(unsigned long keySymbol) {
    constexpr unsigned long kUnicodeSymbols = 0x01000000;
    // These Latin-1 ranges skip DEL and the C1 controls 0x7F..0x9F, which type nothing.
    if ((keySymbol >= 0x20 && keySymbol <= 0x7E) || (keySymbol >= 0xA0 && keySymbol <= 0xFF))
        return static_cast<char32_t>(keySymbol);
    // Unicode key symbols are 0x01000000 plus the code point, so 0x0100263A gives U+263A.
    // Surrogate values are refused.
    if (keySymbol >= kUnicodeSymbols + 0xA0 && keySymbol <= kUnicodeSymbols + 0x10FFFF) {
        const char32_t character = static_cast<char32_t>(keySymbol - kUnicodeSymbols);
        if (character >= 0xD800 && character <= 0xDFFF)
            return std::nullopt;
        return character;
    }
    // The keypad's digits and signs type like the main keys.
    if (keySymbol >= XK_KP_0 && keySymbol <= XK_KP_9)
        return static_cast<char32_t>(U'0' + (keySymbol - XK_KP_0));
    switch (keySymbol) {
    case XK_KP_Decimal:
        return U'.';
    case XK_KP_Add:
        return U'+';
    case XK_KP_Subtract:
        return U'-';
    case XK_KP_Multiply:
        return U'*';
    case XK_KP_Divide:
        return U'/';
    case XK_KP_Space:
        return U' ';
    // The euro sign's symbol lies outside both numeric ranges above, so it is mapped by hand.
    case XK_EuroSign:
        return U'\u20AC';
    default:
        return std::nullopt;
    }
}

MouseModifiers ModifiersOf(unsigned int state) {
    MouseModifiers modifiers;
    modifiers.left = (state & Button1Mask) != 0;
    modifiers.right = (state & Button3Mask) != 0;
    modifiers.shift = (state & ShiftMask) != 0;
    modifiers.control = (state & ControlMask) != 0;
    modifiers.alt = (state & Mod1Mask) != 0;
    return modifiers;
}

MouseModifiers ModifiersOfButtonEvent(unsigned int state, unsigned int button, bool press) {
    MouseModifiers modifiers = ModifiersOf(state);
    // The state shows buttons as they were before the event, so the event's own button is set from
    // press.
    if (button == Button1)
        modifiers.left = press;
    else if (button == Button3)
        modifiers.right = press;
    return modifiers;
}

int32_t WheelStepsOf(unsigned int button) {
    if (button == Button4)
        return 1;
    if (button == Button5)
        return -1;
    return 0;
}

bool DoubleClickDetector::IsDoubleClick(unsigned long time, int32_t x, int32_t y) {
    // Unsigned difference: right across the clock's wrap.
    const unsigned long interval = (time - time_) & 0xFFFFFFFFul;
    const bool near = std::abs(x - x_) <= kMaxDistance && std::abs(y - y_) <= kMaxDistance;
    // A match disarms, so a third press starts a new pair. A miss re-arms with this press's time
    // and position.
    if (armed_ && interval <= kMaxIntervalMs && near) {
        armed_ = false;
        return true;
    }
    armed_ = true;
    time_ = time;
    x_ = x;
    y_ = y;
    return false;
}

} // namespace tarvo::platform::x11

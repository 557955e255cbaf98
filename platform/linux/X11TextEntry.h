#pragma once
// The in-place text entry of the X11 editor: drawn by us over the editor's pixels (box, text,
// selection, caret) and fed with keys by the window. It keeps the rules of the Windows entry:
// the whole text selected at the start, typing limited to the control's entry length, a
// parameter's entry taking only what its number can hold (editor/EntryText.h), Enter commits and
// Escape cancels; when it commits or cancels is the window's business (its state machine).
//
// Threads: UI thread only.

#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"
#include "editor/draw/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {
class Control;
class Parameter;
} // namespace tarvo

namespace tarvo::platform::x11 {

class X11TextEntry {
public:
    enum class Finish { kNone, kCancel, kCommit };
    enum class KeyResult { kIgnored, kChanged, kCommit, kCancel, kPaste };

    // `rect` is the control's entry rectangle; the box covers it with its right and bottom edges
    // included, as the Windows entry does. `limit` characters at most may be typed (<= 0: any).
    X11TextEntry(Control* control, Parameter* parameter, const TextStyle& style,
                 const ScreenRect& rect, const std::string& text, int32_t limit);

    Control* EntryControl() const { return control_; }
    Parameter* EntryParameter() const { return parameter_; }
    const ScreenRect& Box() const { return box_; }
    // The text as typed, UTF-8.
    std::string Text() const;
    size_t Caret() const { return caret_; }
    // Selected characters [first, last); equal when nothing is selected.
    size_t SelectionStart() const { return std::min(anchor_, caret_); }
    size_t SelectionEnd() const { return std::max(anchor_, caret_); }

    // What the window decided; carried out at its next redraw tick.
    Finish pending = Finish::kNone;

    // A key: its symbol as the keyboard typed it (shift applied), the modifier state and the
    // character it types, if any (see X11Input.h).
    KeyResult HandleKey(unsigned long keySymbol, unsigned int state, char32_t character);
    // Typing or pasting: replaces the selection; characters the entry does not take and those
    // past the limit are dropped, control characters and line breaks too. True when anything
    // changed.
    bool Insert(const std::u32string& characters);
    bool InsertUtf8(const std::string& text);
    void SelectAll();
    // A click at editor x: the caret goes to the nearest character boundary.
    void ClickAt(int32_t x);

    // Draws the box into `target` (the editor's pixels), inside `clip`.
    void Draw(Bitmap& target, const ScreenRect& clip);
    // The x of the boundary before character `index` as last drawn (tests, clicks).
    int32_t BoundaryX(size_t index);

private:
    static constexpr int32_t kMargin = 2;

    void Layout();
    void EraseSelection();
    void MoveCaret(size_t to, bool extend);

    Control* control_;
    Parameter* parameter_;
    TextStyle style_;
    ScreenRect box_;
    int32_t limit_;
    std::u32string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    // Layout: x of every character boundary (text_.size() + 1 of them) and the text's top.
    std::vector<int32_t> boundaries_;
    int32_t textTop_ = 0;
    int32_t scroll_ = 0; // pixels the text is moved left when wider than the box
};

} // namespace tarvo::platform::x11

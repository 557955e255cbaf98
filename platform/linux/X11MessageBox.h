#pragma once
// The message box the X11 editor draws over its own pixels when no desktop dialog tool is
// installed: caption, text (its line breaks kept, long lines wrapped) and the buttons of the
// style (editor/Dialogs.h), centred in the editor. The window runs it modally: a click on a
// button or a key answers it (Enter the focused button, Escape the cancelling one, Tab and the
// arrows move the focus).
//
// Threads: UI thread only.

#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"
#include "editor/draw/Bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvo::platform::x11 {

class X11MessageBox {
public:
    struct Button {
        std::string label;
        int answer = 0; // messagebox::kAnswer...
        ScreenRect rect;
    };

    // Laid out for an editor of `editorWidth` × `editorHeight`.
    X11MessageBox(const std::string& text, const std::string& caption, int style,
                  int32_t editorWidth, int32_t editorHeight);

    const ScreenRect& Box() const { return box_; }
    const std::vector<Button>& Buttons() const { return buttons_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    size_t Focused() const { return focused_; }

    // The answer of a click at editor (x, y), 0 when it hit no button.
    int AnswerAt(int32_t x, int32_t y) const;
    // The answer of a key (its unshifted symbol), 0 when the key only moved the focus or did
    // nothing.
    int AnswerKey(unsigned long keySymbol, unsigned int state);
    // The answer Escape gives: Cancel, else No, else the only button.
    int CancelAnswer() const;

    void Draw(Bitmap& target, const ScreenRect& clip);

private:
    TextStyle textStyle_;
    TextStyle captionStyle_;
    std::string caption_;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    ScreenRect box_;
    int32_t lineHeight_ = 0;
    size_t focused_ = 0;
};

// The buttons of a message box style, in the order shown (OK; OK, Cancel; Yes, No; ...).
std::vector<X11MessageBox::Button> ButtonsOfStyle(int style);

// `text` broken into lines no wider than `maxWidth` as `measure` sees them: at its own line
// breaks, and between words where a line gets too wide (a single word wider than that is cut
// between characters).
std::vector<std::string> WrapText(const std::string& text, int32_t maxWidth,
                                  const std::function<int32_t(const std::string&)>& measure);

} // namespace tarvo::platform::x11

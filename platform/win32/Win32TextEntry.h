#pragma once
// The Windows editor's in-place text entry: an EDIT child window laid over a control, which
// filters what is typed into it and records what the user asked for (commit or cancel). The
// editor window carries that out at its next timer tick. UI thread only.

#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace tarvo {

class Control;
class Parameter;

class Win32TextEntry {
public:
    // What the entry is doing, as the editor's timer and window procedure read it.
    enum State : int32_t {
        kIdle = 0,        // nothing pending
        kTyping = 1,      // the entry has the focus
        kJustRedrawn = 2, // the editor redrew around the entry; back to idle at the next tick
        kCancel = 3,      // drop the text at the next tick
        kCommit = 4,      // apply the text at the next tick
    };

    // What a closed entry leaves for the editor to apply.
    struct Result {
        Control* control = nullptr;
        Parameter* parameter = nullptr;
        std::string text; // UTF-8, cut at the first line break
        bool commit = false;
    };

    Win32TextEntry() = default;
    Win32TextEntry(const Win32TextEntry&) = delete;
    Win32TextEntry& operator=(const Win32TextEntry&) = delete;
    ~Win32TextEntry();

    // Lays an entry over `rect` of `parent` holding `text` with all of it selected, and gives it
    // the keyboard focus. At most `limit` characters (0: the system's limit). False when one is
    // open already or the system refuses the window.
    bool Open(HWND parent, HINSTANCE module, Control* control, Parameter* parameter,
              const TextStyle& style, const ScreenRect& rect, const std::string& text,
              int32_t limit);
    // Takes the entry down and hands back its text with the control and parameter it was for.
    // Nothing to apply when no entry was open.
    Result Close();
    // Lets go of an entry that another thread owns and only that thread may destroy: our
    // procedure is taken out so nothing reaches this object any more. Nothing is applied.
    void Abandon();

    bool IsOpen() const { return window_ != nullptr; }
    HWND Window() const { return window_; }
    State CurrentState() const { return state_; }
    void SetState(State state) { state_ = state; }
    // The entry's area in its parent's coordinates.
    RECT Area() const { return area_; }
    // Answers the parent's colour request for the entry (its background brush).
    LRESULT PaintColours(HDC dc) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Swallows(wchar_t character) const;
    // The window is gone (with its parent, or by Close): forget it and free the font.
    void Forget();

    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
    HFONT font_ = nullptr;
    RECT area_{};
    Control* control_ = nullptr;
    Parameter* parameter_ = nullptr;
    State state_ = kIdle;
    COLORREF background_ = RGB(255, 255, 255);
    COLORREF foreground_ = RGB(0, 0, 0);
};

} // namespace tarvo

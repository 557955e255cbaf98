#include "platform/win32/Win32TextEntry.h"

#include "editor/EntryText.h"
#include "platform/win32/WideText.h"

namespace tarvo {

namespace {

constexpr int kEntryControlId = 99;
constexpr WPARAM kCommandNotification = 1;

COLORREF ColourOf(const ArgbColor& colour) {
    return RGB(colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
}

HFONT CreateEntryFont(const TextStyle& style) {
    const std::wstring face = platform::WidenUtf8(style.face);
    LOGFONTW font{};
    font.lfHeight = style.size;
    font.lfWeight = style.style == FontStyle::kBold ? FW_BOLD : FW_DONTCARE;
    font.lfItalic = style.style == FontStyle::kItalic ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

std::string WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    // The entry is one line; a pasted line break must not end up in a name or a number.
    if (const size_t lineEnd = text.find_first_of(L"\r\n"); lineEnd != std::wstring::npos)
        text.resize(lineEnd);
    return platform::NarrowToUtf8(text);
}

} // namespace

Win32TextEntry::~Win32TextEntry() { Close(); }

bool Win32TextEntry::Open(HWND parent, HINSTANCE module, Control* control, Parameter* parameter,
                          const TextStyle& style, const ScreenRect& rect, const std::string& text,
                          int32_t limit) {
    if (window_ || !parent || !control)
        return false;
    // One line that scrolls sideways. A multi-line entry cannot scroll once its text is centred
    // or right-aligned: it would refuse every character past its visible width, long before a
    // program name's limit.
    DWORD windowStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style.alignment == TextAlign::kCenter)
        windowStyle |= ES_CENTER;
    else if (style.alignment == TextAlign::kRight)
        windowStyle |= ES_RIGHT;
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    const std::wstring initial = platform::WidenUtf8(text);
    HWND window = CreateWindowExW(
        0, L"EDIT", initial.c_str(), windowStyle, rect.left, rect.top, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryControlId)), module, nullptr);
    if (!window)
        return false;
    window_ = window;
    area_ = {rect.left, rect.top, rect.left + width, rect.top + height};
    control_ = control;
    parameter_ = parameter;
    state_ = kIdle;
    background_ = ColourOf(style.entryBackground);
    foreground_ = ColourOf(style.entryText);
    font_ = CreateEntryFont(style);
    if (font_)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (limit > 0)
        SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SendMessageW(window, EM_SETSEL, 0, -1);
    // Our procedure goes in before the focus does, so the entry starts out typing: a click in the
    // editor then cancels it rather than committing text the user never touched.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    SetFocus(window);
    return true;
}

Win32TextEntry::Result Win32TextEntry::Close() {
    Result result;
    if (!window_)
        return result;
    HWND window = window_;
    result.control = control_;
    result.parameter = parameter_;
    result.commit = state_ == kCommit;
    result.text = WindowTextOf(window);
    // Unhooked first: the focus change below must not count as the user leaving the entry.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (GetFocus() == window)
        SetFocus(GetParent(window));
    DestroyWindow(window);
    Forget();
    return result;
}

void Win32TextEntry::Abandon() {
    if (!window_)
        return;
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    // The font stays with the window that still uses it: one font is the smaller loss than a
    // live window drawing with a freed handle.
    font_ = nullptr;
    Forget();
}

void Win32TextEntry::Forget() {
    window_ = nullptr;
    previous_ = nullptr;
    // The window that used the font is gone.
    if (font_)
        DeleteObject(font_);
    font_ = nullptr;
    area_ = {};
    control_ = nullptr;
    parameter_ = nullptr;
    state_ = kIdle;
}

LRESULT Win32TextEntry::PaintColours(HDC dc) const {
    SetBkColor(dc, background_);
    SetTextColor(dc, foreground_);
    SetBkMode(dc, OPAQUE);
    // The area beside the text takes the entry's own background too.
    SetDCBrushColor(dc, background_);
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

bool Win32TextEntry::Swallows(wchar_t character) const {
    // Enter and Escape are handled as keys; their characters would only make the entry beep.
    if (character == L'\r' || character == L'\n' || character == 0x1B)
        return true;
    if (!parameter_ || character == L'\b')
        return false;
    return !entrytext::Accepts(parameter_, static_cast<char32_t>(character));
}

LRESULT CALLBACK Win32TextEntry::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* entry = reinterpret_cast<Win32TextEntry*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!entry || entry->window_ != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return entry->Handle(window, message, wParam, lParam);
}

LRESULT Win32TextEntry::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        state_ = kTyping;
        break;
    case WM_KILLFOCUS:
        // Leaving the entry keeps what was typed, unless the user has just asked to drop it.
        if (state_ != kCancel)
            state_ = kCommit;
        break;
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcW(previous_, window, message, wParam, lParam);
        // Hosts that run their windows through dialog handling would take Enter for their own
        // default button; a name entry wants it.
        const auto* queued = reinterpret_cast<const MSG*>(lParam);
        if (!parameter_ && queued && queued->message == WM_KEYDOWN && queued->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            state_ = kCommit;
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            state_ = kCancel;
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == kCommandNotification)
            state_ = kCommit;
        break;
    case WM_CHAR:
        if (Swallows(static_cast<wchar_t>(wParam)))
            return 0;
        break;
    case WM_NCDESTROY: {
        // Destroyed with the editor window (the host closed it): nothing is applied.
        const WNDPROC previous = previous_;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Forget();
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcW(previous_, window, message, wParam, lParam);
}

} // namespace tarvo

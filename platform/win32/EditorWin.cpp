#include "platform/win32/EditorWin.h"

#include "editor/Control.h"
#include "platform/Browser.h"
#include "platform/win32/ModuleHandle.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32PopupMenu.h"

#include <windowsx.h>

#include <algorithm>
#include <mutex>

namespace tarvo {

namespace {

constexpr int kWheelDeltaPerStep = 120;
constexpr int kMaxTimerRate = 1000; // per second: the timer counts whole milliseconds

// The window class is shared by every editor in the process: registered when the first window
// opens, unregistered when the last one has gone. A DLL's classes outlive its unloading, so one
// left registered would send the next copy's windows into code that is gone.
struct WindowClassHold {
    std::mutex lock;
    int windows = 0;
    bool registered = false;
};

WindowClassHold& ClassHold() {
    static WindowClassHold hold;
    return hold;
}

// Unregistering fails while a window of the class still exists (one being destroyed with the
// host's window): the class stays registered and a later close or the editor's end retries.
void UnregisterIfUnused(WindowClassHold& hold, HINSTANCE module) {
    if (hold.windows == 0 && hold.registered &&
        UnregisterClassW(EditorWin::kWindowClassName, module))
        hold.registered = false;
}

bool AcquireWindowClass(HINSTANCE module, WNDPROC procedure) {
    WindowClassHold& hold = ClassHold();
    std::lock_guard<std::mutex> guard(hold.lock);
    if (!hold.registered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
        windowClass.lpszClassName = EditorWin::kWindowClassName;
        if (!RegisterClassExW(&windowClass)) {
            // Still registered by this module from a window that could not unregister it: ours
            // when it leads to our own procedure.
            WNDCLASSEXW existing{};
            existing.cbSize = sizeof existing;
            if (!GetClassInfoExW(module, EditorWin::kWindowClassName, &existing) ||
                existing.lpfnWndProc != procedure)
                return false;
        }
        hold.registered = true;
    }
    ++hold.windows;
    return true;
}

void ReleaseWindowClass(HINSTANCE module) {
    WindowClassHold& hold = ClassHold();
    std::lock_guard<std::mutex> guard(hold.lock);
    if (hold.windows > 0)
        --hold.windows;
    UnregisterIfUnused(hold, module);
}

void RetryUnregister(HINSTANCE module) {
    WindowClassHold& hold = ClassHold();
    std::lock_guard<std::mutex> guard(hold.lock);
    UnregisterIfUnused(hold, module);
}

// Editor key codes: space, the four arrows, digits, letters; -1 for every other key.
int32_t EditorKeyFor(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_SPACE:
        return editorkey::kSpace;
    case VK_UP:
        return editorkey::kUp;
    case VK_DOWN:
        return editorkey::kDown;
    case VK_LEFT:
        return editorkey::kLeft;
    case VK_RIGHT:
        return editorkey::kRight;
    default:
        break;
    }
    const auto key = static_cast<int32_t>(virtualKey);
    if (key >= '0' && key <= '9')
        return editorkey::kDigit0 + (key - '0');
    // Letters, and the virtual keys 97..122 the same way.
    if (key >= 65 && key <= 90)
        return editorkey::kLetterA + (key - 65);
    if (key >= 97 && key <= 122)
        return editorkey::kLetterA + (key - 97);
    return -1;
}

MouseModifiers ModifiersOf(WPARAM keyState) {
    MouseModifiers modifiers;
    modifiers.left = (keyState & MK_LBUTTON) != 0;
    modifiers.right = (keyState & MK_RBUTTON) != 0;
    modifiers.shift = (keyState & MK_SHIFT) != 0;
    modifiers.control = (keyState & MK_CONTROL) != 0;
    modifiers.alt = GetKeyState(VK_MENU) < 0;
    return modifiers;
}

// A child window proper (not an MDI child), whose parent grows with it.
bool IsPlainChild(HWND window) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return (style & WS_CHILD) != 0 && (extended & WS_EX_MDICHILD) == 0;
}

void GrowWindow(HWND window, int dx, int dy) {
    RECT area;
    if (!GetWindowRect(window, &area))
        return;
    SetWindowPos(window, nullptr, 0, 0, area.right - area.left + dx, area.bottom - area.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

EditorWin::EditorWin(PluginCore* plugin, int32_t width, int32_t height, int32_t frameRate)
    : Editor(plugin, width, height, frameRate), module_(platform::ThisModule()) {}

EditorWin::~EditorWin() { DetachWindow(); }

// ---- opening and closing -----------------------------------------------------------------------

bool EditorWin::AttachWindow(void* parentWindow) {
    HWND parent = static_cast<HWND>(parentWindow);
    if (!parent || !IsWindow(parent))
        return false;
    int x = 0;
    int y = 0;
    int width = Width();
    int height = Height();
    if (window_) {
        // Opened again without a close: the new window takes the old one's place and size.
        RECT area;
        if (GetWindowRect(window_, &area)) {
            MapWindowPoints(HWND_DESKTOP, GetParent(window_), reinterpret_cast<POINT*>(&area), 2);
            x = area.left;
            y = area.top;
            width = area.right - area.left;
            height = area.bottom - area.top;
        }
        DetachWindow();
        // The host may have named a window that went with ours.
        if (!IsWindow(parent))
            return false;
    }
    if (!AcquireWindowClass(module_, &WindowProcedure))
        return false;
    holdsWindowClass_ = true;
    HWND window = CreateWindowExW(0, kWindowClassName, L"Tarvo", WS_CHILD | WS_VISIBLE, x, y, width,
                                  height, parent, nullptr, module_, this);
    if (!window) {
        // A window refused after its creation began has been destroyed (and let go) already.
        window_ = nullptr;
        LetGoOfWindowClass();
        return false;
    }
    window_ = window;
    MarkAllDirty();
    return true;
}

void EditorWin::DetachWindow() {
    if (HWND window = window_) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            DestroyWindow(window);
        } else {
            // Only the window's own thread may destroy it. Cut every tie to this object first
            // (the object may be deleted next), then let that thread close it.
            entry_.Abandon();
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            PostMessageW(window, WM_CLOSE, 0, 0);
            WindowDestroyed(window);
        }
    }
    // Whatever became of the window, nothing of ours may point to it any more.
    if (window_)
        WindowDestroyed(window_);
    RetryUnregister(module_);
    ReleaseCapture();
}

void EditorWin::WindowDestroyed(HWND window) {
    KillTimer(window, kRedrawTimerId);
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (window_ == window)
        window_ = nullptr;
    LetGoOfWindowClass();
    ReleaseCapture();
}

void EditorWin::LetGoOfWindowClass() {
    if (!holdsWindowClass_)
        return;
    holdsWindowClass_ = false;
    ReleaseWindowClass(module_);
}

// ---- the window procedure ----------------------------------------------------------------------

LRESULT CALLBACK EditorWin::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* editor = create ? static_cast<EditorWin*>(create->lpCreateParams) : nullptr;
        if (!editor)
            return -1;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
        editor->window_ = window;
        const int rate = std::clamp(editor->FrameRate(), 1, kMaxTimerRate);
        SetTimer(window, kRedrawTimerId, static_cast<UINT>(1000 / rate), nullptr);
        SetFocus(window);
        return 0;
    }
    auto* editor = reinterpret_cast<EditorWin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!editor || editor->window_ != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return editor->HandleMessage(window, message, wParam, lParam);
}

LRESULT EditorWin::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (entry_.IsOpen() && entry_.CurrentState() == Win32TextEntry::kTyping) {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MOUSEWHEEL:
            // A click into the editor (or the wheel) while typing drops the entry.
            entry_.SetState(Win32TextEntry::kCancel);
            return 0;
        // The rest of the editor keeps its pixels, its entry colours and its way out while the
        // user types; everything else waits (nothing is redrawn under the user's hands).
        case WM_PAINT:
        case WM_CTLCOLOREDIT:
        case WM_CLOSE:
        case WM_DESTROY:
            break;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_CLOSE:
        DetachWindow();
        return 0;
    case WM_KEYDOWN: {
        const int32_t key = EditorKeyFor(wParam);
        if (key >= 0) {
            POINT cursor{};
            GetCursorPos(&cursor);
            ScreenToClient(window, &cursor);
            if (KeyDown(cursor.x, cursor.y, key))
                return 0;
        }
        PassKeyToHost(window, message, wParam, lParam);
        return 0;
    }
    case WM_KEYUP:
        PassKeyToHost(window, message, wParam, lParam);
        return 0;
    case WM_TIMER:
        if (wParam != kRedrawTimerId)
            break;
        RedrawTick();
        return 0;
    case WM_CTLCOLOREDIT:
        if (entry_.IsOpen() && reinterpret_cast<HWND>(lParam) == entry_.Window())
            return entry_.PaintColours(reinterpret_cast<HDC>(wParam));
        break;
    case WM_MOUSEMOVE:
        if ((wParam & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == window && !entry_.IsOpen())
            MouseDrag(x, y, ModifiersOf(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (entry_.IsOpen()) {
            entry_.SetState(Win32TextEntry::kCommit);
            return 0;
        }
        SetFocus(window);
        SetCapture(window);
        {
            const bool hit = HitTest(x, y) >= 0;
            // May run a menu or a dialog, and the host may close the window meanwhile: the
            // window is not touched after this.
            MouseDown(x, y, ModifiersOf(wParam));
            // A menu or dialog opened by the press took its release (and the capture): the press
            // still ends, so the host sees the end of the gesture it was told about.
            if (hit && message != WM_MBUTTONDOWN && CapturedControl() < 0)
                MouseUp(x, y, ModifiersOf(wParam & ~(MK_LBUTTON | MK_RBUTTON)));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ::ReleaseCapture();
        MouseUp(x, y, ModifiersOf(wParam));
        return 0;
    case WM_MBUTTONUP:
        // Not an editor event (a middle press ends no gesture), but the capture the press took
        // must go, or the user's next click elsewhere would land here.
        if (GetCapture() == window)
            ::ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        if (DoubleClick(x, y, ModifiersOf(wParam)))
            SetCapture(window);
        return 0;
    case WM_MOUSEWHEEL: {
        if (entry_.IsOpen()) {
            entry_.SetState(Win32TextEntry::kCancel);
            return 0;
        }
        // The wheel reports the position on the screen.
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / kWheelDeltaPerStep;
        Wheel(x - origin.x, y - origin.y, ModifiersOf(GET_KEYSTATE_WPARAM(wParam)), steps);
        return 0;
    }
    case WM_MOUSELEAVE:
    case WM_MOUSEHOVER:
        for (const auto& control : Controls())
            control->HoverEnd();
        return 0;
    case WM_DESTROY:
        WindowDestroyed(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void EditorWin::PassKeyToHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The host's own shortcuts (transport, note keys) keep working over the editor.
    HWND root = GetAncestor(window, GA_ROOT);
    if (root && root != window)
        SendMessageW(root, message, wParam, lParam);
}

// ---- drawing -----------------------------------------------------------------------------------

void EditorWin::Paint(HWND window) {
    RECT update;
    if (!GetUpdateRect(window, &update, FALSE)) {
        ValidateRect(window, nullptr);
        return;
    }
    painting_ = true;
    Draw({update.left, update.top, update.right, update.bottom});
    // Draw ends in PresentArea, which validates; should it not have, the region must not stay
    // invalid or the system would ask for this paint forever.
    if (painting_) {
        painting_ = false;
        ValidateRect(window, nullptr);
    }
}

bool EditorWin::PresentArea(const ScreenRect& area) {
    if (!window_)
        return false;
    Bitmap* back = BackBuffer();
    HDC source = back ? static_cast<HDC>(back->DeviceContext()) : nullptr;
    // The paint structure only validates what the system asked for: the area drawn may reach
    // past it (a control's text is drawn whole), and all of it must reach the screen. The
    // entry, a child window, keeps its own pixels.
    PAINTSTRUCT paint{};
    const bool inPaint = painting_;
    painting_ = false;
    if (inPaint)
        BeginPaint(window_, &paint);
    HDC target = GetDCEx(window_, nullptr, DCX_CACHE | DCX_CLIPCHILDREN);
    bool shown = false;
    if (target && source && !area.Empty())
        shown = BitBlt(target, area.left, area.top, area.Width(), area.Height(), source, area.left,
                       area.top, SRCCOPY) != FALSE;
    if (target)
        ReleaseDC(window_, target);
    if (inPaint)
        EndPaint(window_, &paint);
    return shown;
}

void EditorWin::RedrawTick() {
    if (entry_.IsOpen()) {
        switch (entry_.CurrentState()) {
        case Win32TextEntry::kCancel:
        case Win32TextEntry::kCommit:
            CompleteTextEntry();
            return;
        case Win32TextEntry::kJustRedrawn:
            entry_.SetState(Win32TextEntry::kIdle);
            return;
        case Win32TextEntry::kTyping:
            return;
        case Win32TextEntry::kIdle:
            break;
        }
    }
    ScreenRect area;
    if (!DirtyCheck(area) || !window_)
        return;
    const RECT dirty{area.left, area.top, area.right, area.bottom};
    InvalidateRect(window_, &dirty, FALSE);
    if (entry_.IsOpen()) {
        // The entry lies over the editor: painting there would cover it.
        const RECT covered = entry_.Area();
        ValidateRect(window_, &covered);
        UpdateWindow(window_);
        entry_.SetState(Win32TextEntry::kJustRedrawn);
    } else {
        UpdateWindow(window_);
    }
}

// ---- text entry --------------------------------------------------------------------------------

void EditorWin::StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                               const std::string& text, Parameter* parameter) {
    if (!control || entry_.IsOpen() || !window_)
        return;
    entry_.Open(window_, module_, control, parameter, style, rect, text, control->textEntryLength);
}

void EditorWin::AbortTextEntry() {
    if (entry_.IsOpen())
        entry_.SetState(Win32TextEntry::kCancel);
}

void EditorWin::CompleteTextEntry() {
    const Win32TextEntry::Result result = entry_.Close();
    FinishTextEntry(result.control, result.parameter, result.text, result.commit);
}

// ---- menus and dialogs -------------------------------------------------------------------------

PopupMenu* EditorWin::RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) {
    ReleaseCapture();
    HWND window = window_;
    if (!window)
        return Editor::RunPopupMenu(menu, rect);
    if (GetCapture() == window)
        ::ReleaseCapture();
    PopupMenu* chosen = TrackWin32PopupMenu(window, menu, rect);
    // The host may have closed the editor while the menu was up: a choice made for a window
    // that is gone is not carried out.
    if (window_ != window) {
        menu.ClearChoice();
        return nullptr;
    }
    InvalidateRect(window_, nullptr, FALSE);
    return chosen;
}

HWND EditorWin::OwnerWindow() {
    // The host's top-level window: a box it owns keeps the whole host waiting, as a box should.
    return window_ ? GetAncestor(window_, GA_ROOT) : nullptr;
}

int EditorWin::ShowMessage(const std::string& text, const std::string& caption, int style) {
    if (!window_)
        return Editor::ShowMessage(text, caption, style);
    return ShowWin32MessageBox(OwnerWindow(), text, caption, style);
}

std::optional<std::string> EditorWin::ChooseFile(const FileDialogRequest& request) {
    if (!window_)
        return Editor::ChooseFile(request);
    return ShowWin32FileDialog(OwnerWindow(), request);
}

bool EditorWin::OpenWebAddress(const std::string& address, const std::string& caption,
                               const char* confirmation, const char* errorText) {
    if (confirmation &&
        ShowMessage(confirmation, caption, messagebox::kYesNo | messagebox::kIconQuestion) !=
            messagebox::kAnswerYes)
        return false;
    if (SystemReportsInternetConnection() && platform::OpenInBrowser(address))
        return true;
    if (errorText)
        ShowMessage(errorText, caption, messagebox::kOk);
    return false;
}

bool EditorWin::ReadClipboardText(std::string& text) {
    return ReadWin32ClipboardText(window_, text);
}

// ---- size --------------------------------------------------------------------------------------

void EditorWin::ChangeEditorSize(int32_t width, int32_t height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    const int dx = width - Width();
    const int dy = height - Height();
    Editor::ChangeEditorSize(width, height);
    if (!window_)
        return;
    GrowWindow(window_, dx, dy);
    // A host that sized its windows around the editor gets them grown too: the parent, and the
    // grandparent when the parent is itself a child.
    HWND child = window_;
    for (int level = 0; level < 2 && IsPlainChild(child); ++level) {
        HWND parent = GetParent(child);
        if (!parent)
            break;
        GrowWindow(parent, dx, dy);
        child = parent;
    }
    InvalidateRect(window_, nullptr, FALSE);
}

} // namespace tarvo

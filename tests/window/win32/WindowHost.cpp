/*
 * Gives the window tests a Win32 host: a popup window to embed the editor in, a message loop,
 * posted mouse and key input, screenshots, the process's resource counts, and helpers that find
 * and drive modal menus and dialogs. HostWindow subclasses its own window after creating it, so
 * Procedure can record keys and run functions that RunOnUiThread hands over through a sent
 * message. A ModalDriver runs its script on a second thread while the test thread pumps messages
 * through PumpUntil. The script finds modal windows with WaitForWindow, steps through menus with
 * ChooseInMenu and reaches back to the test thread with RunOnUiThread.
 */
#include "WindowHost.h"

#include "PngWriter.h"
#include "editor/draw/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace window_test {

namespace {

// Registered once by RegisterHostClass; the class's own procedure is DefWindowProcW until the
// constructor swaps in Procedure.
constexpr wchar_t kHostClassName[] = L"TarvoTestHostWindow";
// A private message: Procedure reads its lParam as a pointer to a std::function and calls it,
// which is how RunOnUiThread gets work onto the window's thread.
constexpr UINT kRunMessage = WM_APP + 1;
// A top-level window without a frame: with a caption, wine waits two seconds at every destroy for
// a window manager that Xvfb does not have.
constexpr DWORD kHostStyle = WS_POPUP | WS_CLIPCHILDREN;

// Wine's menus lose keys that arrive before the last one took effect: each waits for the menus
// to change (an item lit, a submenu opened, the menu gone), then a little more.
constexpr int kMenuKeyTimeoutMs = 3000;
constexpr int kMenuKeyGapMs = 30;
// How long a ModalDriver waits after its script for what it left open to close.
constexpr int kCleanupMs = 2000;

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, truncated, so polling loops are not moved by changes to
// the wall clock.
int MillisecondsSince(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Registers at most once per process: the static's initializer runs on the first call only, even
// across threads, and a failed registration is not tried again.
void RegisterHostClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = kHostClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// Wine keeps every GDI object in one table of 16-bit slots and accepts a handle without its
// generation bits, so asking each slot's type counts what is alive.
int CountGdiSlots() {
    // Slot 0 is skipped; the 65535 other handles are each tried with GetObjectType, which answers
    // 0 for a free slot.
    int count = 0;
    for (ULONG_PTR slot = 1; slot < 0x10000; ++slot)
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0 ? 1 : 0;
    return count;
}

int CountUserSlots() {
    int count = 0;
    // The same scan for USER objects: a slot counts once when it names a window or a menu.
    for (ULONG_PTR slot = 1; slot < 0x10000; ++slot) {
        if (IsWindow(reinterpret_cast<HWND>(slot)) || IsMenu(reinterpret_cast<HMENU>(slot)))
            ++count;
    }
    return count;
}

// The system's own count; -1 where it is not implemented (Wine).
int SystemCount(DWORD kind) {
    // Cleared first, so a zero count with an older error code left behind is not read as not
    // implemented.
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), kind);
    if (count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED)
        return -1;
    return static_cast<int>(count);
}

// A capture seen as a bitmap, for the PNG writer.
class CaptureBitmap : public tarvo::Bitmap {
public:
    // Holds only a reference, so the capture must outlive this bitmap, as it does inside
    // WritePng's single call.
    explicit CaptureBitmap(const Capture& capture) : capture_(capture) {}
    tarvo::Pixel* Bits() override { return const_cast<uint32_t*>(capture_.pixels.data()); }
    int Width() const override { return capture_.width; }
    int Height() const override { return capture_.height; }
    // Rows are packed, so the span equals the width; in a capture 1136 wide, pixel (x, y) sits at
    // y*1136 + x, as Capture::At computes.
    int RowSpan() const override { return capture_.width; }
    bool Resize(int, int) override { return false; }

private:
    const Capture& capture_;
};

// In/out record for MatchWindow: the class to find and a window to skip go in, the first match
// comes out.
struct WindowSearch {
    const wchar_t* className;
    HWND other;
    HWND found = nullptr;
};

// Skips windows of other processes, the excluded one and hidden ones; a class name longer than 63
// characters is cut and cannot match. Returning FALSE stops EnumWindows at the first hit.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || window == search->other || !IsWindowVisible(window))
        return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, search->className) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Appends one bracketed item text for each visible menu popup of this process, in EnumWindows
// order; a popup with nothing lit adds "[]", so two menus with a lit item only in the first read
// like "[Open][]".
BOOL CALLBACK AddMenuState(HWND window, LPARAM data) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        std::wcscmp(name, L"#32768") == 0)
        *reinterpret_cast<std::wstring*>(data) += L"[" + HighlightedItem(window) + L"]";
    return TRUE;
}

// The menus shown and the item lit in each.
std::wstring MenuState() {
    std::wstring state;
    EnumWindows(AddMenuState, reinterpret_cast<LPARAM>(&state));
    return state;
}

BOOL CALLBACK CountEditors(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, kEditorClassName) == 0)
        ++*reinterpret_cast<int*>(data);
    return TRUE;
}

// Counts the top-level window itself, then every descendant, since EnumChildWindows also walks
// children of children.
BOOL CALLBACK CountEditorsBelow(HWND window, LPARAM data) {
    CountEditors(window, data);
    EnumChildWindows(window, CountEditors, data);
    return TRUE;
}

// Closes what a driver script left open: menus first (Escape), then dialogs (Cancel).
void CloseLeftovers() {
    // Each pass closes one menu or one dialog and gives it 50 ms to go; the loop ends as soon as
    // neither is found, or after kCleanupMs even if some remain.
    const auto start = Clock::now();
    while (MillisecondsSince(start) < kCleanupMs) {
        if (HWND menu = WaitForWindow(L"#32768", 0)) {
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (HWND dialog = WaitForWindow(L"#32770", 0)) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
            return;
        }
        Sleep(50);
    }
}

} // namespace

// ---- host window -------------------------------------------------------------------------------

HostWindow::HostWindow(int x, int y) {
    RegisterHostClass();
    // A client area of 1136 by 626, the editor plus 40 pixels each way; AdjustWindowRect turns it
    // into the outer size for kHostStyle.
    RECT frame{0, 0, kEditorWidth + 40, kEditorHeight + 40};
    AdjustWindowRect(&frame, kHostStyle, FALSE);
    window_ = CreateWindowExW(0, kHostClassName, L"Tarvo test host", kHostStyle | WS_VISIBLE, x, y,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_) {
        // The user data is set before the procedure is swapped, so Procedure finds its HostWindow
        // from its first message on.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
        // Lets the new window handle its pending messages before a test uses it.
        Pump(50);
    }
}

HostWindow::~HostWindow() { Destroy(); }

// May run more than once: the destructor calls it again, and IsWindow skips a handle already
// destroyed elsewhere.
void HostWindow::Destroy() {
    if (window_ && IsWindow(window_)) {
        // Cleared first, so messages sent during destruction reach Procedure with no host and
        // record no keys.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    window_ = nullptr;
}

// Key messages are recorded and swallowed instead of passed on; everything except them and
// kRunMessage goes to DefWindowProcW.
LRESULT CALLBACK HostWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (host)
            host->keys.push_back({message, wParam});
        return 0;
    case kRunMessage:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// From another thread, SendMessageW blocks until the window's thread handles the message, and that
// thread handles sent messages whenever it peeks or gets messages, including inside a menu's or
// dialog's modal loop.
void RunOnUiThread(HWND host, const std::function<void()>& action) {
    SendMessageW(host, kRunMessage, 0, reinterpret_cast<LPARAM>(&action));
}

// ---- message loop ------------------------------------------------------------------------------

void Pump(int milliseconds) {
    // done never holds, so this always waits out the whole time.
    PumpUntil([] { return false; }, milliseconds);
}

// Drains the queue, tests done, then waits for input for at most 10 ms; a 25 ms timeout waits at
// most 10, 10 and 5 ms between checks. Even with timeoutMs at 0, the queue is drained and done is
// tested once.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto start = Clock::now();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        const int left = timeoutMs - MillisecondsSince(start);
        if (left <= 0)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min(left, 10)),
                                  QS_ALLINPUT);
    }
}

// Finds only a direct child of host.
HWND EditorIn(HWND host) { return FindWindowExW(host, nullptr, kEditorClassName, nullptr); }

int CountEditorWindows() {
    int count = 0;
    // EnumThreadWindows lists only this thread's top-level windows, so CountEditorsBelow adds
    // their descendants.
    EnumThreadWindows(GetCurrentThreadId(), CountEditorsBelow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// ---- input -------------------------------------------------------------------------------------

void PostButton(HWND window, UINT message, int x, int y, WPARAM keys) {
    // The coordinates are packed as 16-bit words of lParam, in window's client coordinates.
    PostMessageW(window, message, keys, MAKELPARAM(x, y));
}

void PostClick(HWND window, int x, int y) {
    PostButton(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    PostButton(window, WM_LBUTTONUP, x, y, 0);
}

void PostDrag(HWND window, int x, int y, int dx, int dy, int steps, WPARAM keys) {
    PostButton(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON | keys);
    // The moves land at fractions i/steps with integer division: from x 0 with dx 10 and 4 steps,
    // x is 2, 5, 7 and 10. The held button and keys go with each move.
    for (int i = 1; i <= steps; ++i)
        PostButton(window, WM_MOUSEMOVE, x + dx * i / steps, y + dy * i / steps, MK_LBUTTON | keys);
    PostButton(window, WM_LBUTTONUP, x + dx, y + dy, keys);
}

void PostWheel(HWND window, int x, int y, int delta, WPARAM keys) {
    POINT screen{x, y};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages.
    ClientToScreen(window, &screen);
    // The delta goes in the high word of wParam; a negative one keeps its two's-complement bits,
    // so -120 becomes 0xFF88.
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)),
                 MAKELPARAM(screen.x, screen.y));
}

void PostKey(HWND window, WPARAM virtualKey) {
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtualKey), 0);
    // lParam holds a repeat count of 1 and the scan code in bits 16 to 23.
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    // Bits 30 and 31 mark the key as previously down and now being released, as on a real key-up.
    PostMessageW(window, WM_KEYUP, virtualKey,
                 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
}

// Sends one WM_CHAR per UTF-16 unit, with a repeat count of 1 and no key-down or key-up around it.
void PostText(HWND window, const std::wstring& text) {
    for (wchar_t c : text)
        PostMessageW(window, WM_CHAR, c, 1);
}

// ---- screenshots -------------------------------------------------------------------------------

bool Capture::SameIn(const Capture& other, const RECT& area) const {
    // Compares only inside area, with the right and bottom edges excluded; At does no bounds
    // checks, so area must lie within both captures.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (At(x, y) != other.At(x, y))
                return false;
        }
    }
    return true;
}

Capture CaptureWindow(HWND window) {
    Capture capture;
    RECT client{};
    // A window without a client area gives an empty capture, 0 by 0 with no pixels.
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return capture;
    const int width = client.right;
    const int height = client.bottom;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes a top-down section, so rows come out top first, as Capture keeps
    // them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
        HGDIOBJ previous = SelectObject(memory, section);
        if (BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
            // GDI may batch calls; flushing makes sure the blit has reached the bits before they
            // are read.
            GdiFlush();
            capture.width = width;
            capture.height = height;
            const auto* words = static_cast<const uint32_t*>(bits);
            capture.pixels.assign(words, words + static_cast<size_t>(width) * height);
            // The top byte after the blit is not an alpha value; forcing it to 0xFF makes every
            // pixel opaque, as Capture's pixels are described.
            for (uint32_t& pixel : capture.pixels)
                pixel |= 0xFF000000u;
        }
        // The section is deselected before DeleteObject, since a bitmap still selected into a DC
        // is not deleted.
        SelectObject(memory, previous);
    }
    if (section)
        DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return capture;
}

bool WritePng(const Capture& capture, const std::string& path, std::string& error) {
    const CaptureBitmap bitmap(capture);
    return tarvo::snapshot::WritePng(path, bitmap, error);
}

int RunProgram(const std::wstring& commandLine, int timeoutMs) {
    // A copy, because CreateProcessW may write into the command-line buffer it is given.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    // On a timeout the process is killed and code keeps its start value, so the result is -1 then
    // too.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// ---- resource counts ---------------------------------------------------------------------------

int GdiObjectCount() {
    const int count = SystemCount(GR_GDIOBJECTS);
    // A negative answer means the system count is not available, so the slot scan counts instead.
    return count >= 0 ? count : CountGdiSlots();
}

int UserObjectCount() {
    const int count = SystemCount(GR_USEROBJECTS);
    return count >= 0 ? count : CountUserSlots();
}

// ---- modal windows -----------------------------------------------------------------------------

HWND WaitForWindow(const wchar_t* className, int timeoutMs, HWND other) {
    const auto start = Clock::now();
    for (;;) {
        WindowSearch search{className, other};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        // With timeoutMs at 0, exactly one enumeration runs; otherwise the scan repeats every 10
        // ms.
        if (search.found || MillisecondsSince(start) >= timeoutMs)
            return search.found;
        Sleep(10);
    }
}

void ChooseInMenu(HWND menu, std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        const std::wstring before = MenuState();
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        const auto start = Clock::now();
        // Polls until the set of shown menus or a lit item changes, for at most kMenuKeyTimeoutMs;
        // a key that changes nothing costs the whole wait.
        while (MenuState() == before && MillisecondsSince(start) < kMenuKeyTimeoutMs)
            Sleep(10);
        Sleep(kMenuKeyGapMs);
    }
}

std::wstring HighlightedItem(HWND menu) {
    // MN_GETHMENU gets the menu handle from the popup window; a null answer gives a count of 0 and
    // an empty string.
    HMENU items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    const int count = items ? GetMenuItemCount(items) : 0;
    for (int i = 0; i < count; ++i) {
        if (GetMenuState(items, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) {
            wchar_t text[256] = {};
            // Text longer than 255 characters is cut.
            GetMenuStringW(items, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            return text;
        }
    }
    return {};
}

std::wstring TextOf(HWND window) {
    // Text beyond 1023 characters is cut; the buffer starts zeroed, so a window without text gives
    // an empty string.
    wchar_t text[1024] = {};
    // Asked by message: the window may belong to the other thread's modal loop.
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? TextOf(item) : std::wstring();
}

ModalDriver::ModalDriver(std::function<void()> script)
    : thread_([this, script = std::move(script)] {
          script();
          CloseLeftovers();
          done_.store(true);
      }) {}

ModalDriver::~ModalDriver() {
    // The script may wait for the user-interface thread (RunOnUiThread): keep it served.
    PumpUntilDone(30000);
    // If the script is still running after the 30 s, join waits for it without pumping.
    thread_.join();
}

bool ModalDriver::PumpUntilDone(int timeoutMs) {
    return PumpUntil([this] { return done_.load(); }, timeoutMs);
}

} // namespace window_test

#pragma once
// What a Windows host does around a plug-in's editor, for the window tests: a top-level window
// of its own to embed the editor in, a message loop, input sent as posted window messages,
// screenshots of a window, and the process's window and GDI object counts. Everything but
// `ModalDriver`'s script runs on the test's (user-interface) thread.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace window_test {

constexpr wchar_t kEditorClassName[] = L"TarvoEditorWindow";
constexpr int kEditorWidth = 1096;
constexpr int kEditorHeight = 586;

// A top-level window standing in for the host's plug-in window. It records the keys that reach
// it and runs functions handed to it from other threads (see RunOnUiThread).
class HostWindow {
public:
    // At (x, y) on the screen, with a client area that fits the editor.
    explicit HostWindow(int x = 40, int y = 30);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const { return window_; }
    // Destroys the window now (as a host closing its plug-in window does).
    void Destroy();

    struct Key {
        UINT message;
        WPARAM virtualKey;
    };
    std::vector<Key> keys;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

// Runs `action` on the thread owning `host` and waits for it; the user-interface thread does it
// even inside a menu's or dialog's message loop. For ModalDriver scripts.
void RunOnUiThread(HWND host, const std::function<void()>& action);

// Dispatches the thread's messages for `milliseconds`.
void Pump(int milliseconds);
// Dispatches messages until `done` holds or `timeoutMs` passed; whether it held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// The editor window inside `host`, or null.
HWND EditorIn(HWND host);
// Editor windows of this thread, anywhere.
int CountEditorWindows();

// Posted input, in the editor window's client coordinates.
void PostButton(HWND window, UINT message, int x, int y, WPARAM keys);
void PostClick(HWND window, int x, int y);
// Press, moves of `steps` equal parts to (x + dx, y + dy), release.
void PostDrag(HWND window, int x, int y, int dx, int dy, int steps = 4, WPARAM keys = 0);
void PostWheel(HWND window, int x, int y, int delta, WPARAM keys = 0);
void PostKey(HWND window, WPARAM virtualKey);
void PostText(HWND window, const std::wstring& text);

// The window's pixels as 0xAARRGGBB, rows top to bottom (alpha 255).
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool SameIn(const Capture& other, const RECT& area) const;
};
Capture CaptureWindow(HWND window);
bool WritePng(const Capture& capture, const std::string& path, std::string& error);

// Runs a program and waits for it; its exit code, or -1 when it could not be started.
int RunProgram(const std::wstring& commandLine, int timeoutMs);

// GDI objects and USER objects (windows, menus) of this process. Wine answers 0 to the system's
// count, so there the handle tables are searched instead.
int GdiObjectCount();
int UserObjectCount();

// A visible top-level window of this process with the class `className` ("#32768" is a menu,
// "#32770" a dialog), other than `other`; null after `timeoutMs`. For ModalDriver scripts.
HWND WaitForWindow(const wchar_t* className, int timeoutMs, HWND other = nullptr);
// Keys for a shown menu, one at a time: each gets the time to act (an item lit, a submenu
// opened) before the next.
void ChooseInMenu(HWND menu, std::initializer_list<WPARAM> keys);
// The text of the highlighted item of a shown menu ("" when none is).
std::wstring HighlightedItem(HWND menu);
std::wstring TextOf(HWND window);
std::wstring DialogItemText(HWND dialog, int id);

// Acts on modal windows (menus, message boxes, file dialogs) from a second thread while the
// user-interface thread sits in their message loops. Whatever its script leaves open is
// closed when it ends, so a failed step cannot hang the test.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void()> script);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    bool Done() const { return done_.load(); }
    // Pumps the user-interface thread's messages until the script has ended.
    bool PumpUntilDone(int timeoutMs);

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace window_test

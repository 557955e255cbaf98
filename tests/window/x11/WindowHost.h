#pragma once
// The test host of the X11 editor tests: a top-level window of its own on $DISPLAY, the plug-in
// loaded through the harness, the editor opened as a child of that window, idle calls as a
// host's timer sends them, and a user who moves the pointer, clicks and types through XTest.
// Menus and dialogs are modal inside an idle call, so a user that must act while one is open
// runs on a thread of its own with its own connection (`RunUser`).

// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "harness/HostInstance.h"

#include "editor/ScreenRect.h"
#include "editor/draw/Bitmap.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo_x11_test {

using namespace std::chrono_literals;

harness::PluginLibrary& Library();

// Open file descriptors of this process: every X connection is one.
int OpenDescriptorCount();

// The headless render of the instrument's editor with program `program` of the factory bank, as
// tarvo-snapshot draws it (null when the tool fails).
std::unique_ptr<tarvo::MemBitmap> HeadlessRender(int program);

// Pixels of `window` (0xAARRGGBB with alpha 255), or null when it cannot be read.
std::unique_ptr<tarvo::MemBitmap> Screenshot(Display* display, Window window);
// Pixels in which the two images differ (colours only); every pixel when the sizes differ.
size_t DifferingPixels(const tarvo::Bitmap& a, const tarvo::Bitmap& b);
// The smallest rectangle holding every differing pixel.
tarvo::ScreenRect DifferingArea(const tarvo::Bitmap& a, const tarvo::Bitmap& b);
size_t DifferingPixels(const tarvo::Bitmap& a, const tarvo::Bitmap& b,
                       const tarvo::ScreenRect& inside);

// Mapped override-redirect windows on the root: open pop-up menus.
std::vector<Window> MenuWindows(Display* display);
tarvo::ScreenRect RootRectOf(Display* display, Window window);

// A user at the keyboard and mouse of `display`, through XTest.
class User {
public:
    explicit User(Display* display) : display_(display) {}
    Display* display() const { return display_; }
    void MoveTo(int rootX, int rootY);
    void Press(unsigned int button);
    void Release(unsigned int button);
    void Click(int rootX, int rootY, unsigned int button = 1);
    // Types `text` (letters, digits, blanks and a few signs) with shift where needed.
    void Type(const std::string& text);
    // A key by its symbol, with control and shift held when asked.
    void Key(unsigned long keySymbol, bool control = false, bool shift = false);

private:
    void Sync();
    Display* display_;
};

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new top-level host window at root (x, y), mapped; windows made here are destroyed at the
    // end of the test.
    Window MakeHostWindow(int x = 0, int y = 0);
    std::unique_ptr<harness::HostInstance> NewInstance();
    bool OpenEditor(harness::HostInstance& plugin, Window parent);
    // Idle calls to every instance made, every 5 ms, for `duration`.
    void Pump(std::chrono::milliseconds duration);
    // Pumps until `done` holds or `timeout` passes; returns `done()`.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s);
    // Runs `script` as a user on a thread and connection of its own while the host keeps
    // pumping; returns when the script has ended (false after `timeout`).
    bool RunUser(const std::function<void(User&)>& script, std::chrono::milliseconds timeout = 10s);
    // The editor windows inside `parent`.
    std::vector<Window> Children(Window parent);
    Window EditorWindowOf(Window parent);
    // Root position of editor point (x, y) of the editor inside `parent`.
    int RootX(Window parent, int x);
    int RootY(Window parent, int y);
    // Waits for the editor inside `parent` to show the headless render of `program`.
    bool ShowsProgram(Window parent, int program);
    // The editor's pixels once they stop changing.
    std::unique_ptr<tarvo::MemBitmap> SettledScreenshot(Window parent);

    Display* display_ = nullptr;
    std::unique_ptr<User> user_;
    std::vector<harness::HostInstance*> pumped_;
    std::vector<Window> hostWindows_;
    std::string home_;
    std::string savedPath_;
    std::string savedHome_;
    std::string savedDisplay_;
};

// Table rows of gestures as strings ("B4", "E4") for readable comparisons.
std::vector<std::string> GestureLog(harness::HostInstance& plugin);

} // namespace tarvo_x11_test

/*
 * Provides the fixture and helpers the X11 editor tests build on: a per-test home and X
 * connection, host windows of the editor's size, plug-in instances that Pump idles, and a User
 * that fakes pointer and key input through XTest. RunUser runs such a script on a thread with its
 * own connection while the test thread keeps idling the editors, so the editor can answer the
 * faked input. ShowsProgram compares a screenshot of the editor window with a PNG made by running
 * the snapshot tool as a child process, and passes only when the low 24 bits of every pixel are
 * equal. Every helper uses display_, so SetUp must have run first; TearDown clears pumped_,
 * destroys the host windows and restores the environment it changed.
 */
#include "WindowHost.h"

#include "editor/draw/PngImage.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace tarvo_x11_test {

namespace {

// The size the lifecycle test also expects from effEditGetRect, given to every host window.
constexpr int kEditorWidth = 1096;
constexpr int kEditorHeight = 586;

// Unset and empty give the same empty string. SetUp's skip check and the HOME restore in TearDown
// treat both alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void RestoreEnvironment(const char* name, const std::string& value, bool had) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

// A careful host keeps X errors of its own connection from ending it, as the plug-in does.
int HostErrorHandler(Display*, XErrorEvent*) { return 0; }

// Scales one masked channel to 0–255. For mask 0xF800, shift is 11 and top is 31, so a field of 31
// gives 255 and a field of 16 gives 16 * 255 / 31 = 131. A zero mask returns 0 before countr_zero
// and the division could misbehave.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

harness::PluginLibrary& Library() {
    // Initialised once, on the first call, so every test in the process shares one loaded library.
    // An open failure is reported to the test that first asked for it.
    static std::unique_ptr<harness::PluginLibrary> library = [] {
        std::string error;
        auto opened = harness::PluginLibrary::Open(TARVO_PLUGIN_PATH, error);
        if (!opened)
            ADD_FAILURE() << error;
        return opened;
    }();
    return *library;
}

int OpenDescriptorCount() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        // Every entry whose name starts with '.' is skipped, which drops "." and "..".
        while (const dirent* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
        // opendir holds a descriptor of its own while listing, which is subtracted here. Returns 0
        // when the folder cannot be opened.
        --count; // the folder's own
    }
    return count;
}

std::unique_ptr<tarvo::MemBitmap> HeadlessRender(int program) {
    // The process id and program number in the name keep concurrent renders from sharing a file.
    const std::string output = "/tmp/tarvo-x11-reference-" + std::to_string(getpid()) + "-" +
                               std::to_string(program) + ".png";
    const std::string number = std::to_string(program);
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        execl(TARVO_SNAPSHOT_PATH, TARVO_SNAPSHOT_PATH, "--program", number.c_str(), output.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when exec fails. The 127 status then leaves the bytes empty.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<uint8_t> bytes;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream in(output, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The PNG is removed whether or not it was read.
    std::remove(output.c_str());
    return tarvo::DecodePng(bytes.data(), bytes.size());
}

std::unique_ptr<tarvo::MemBitmap> Screenshot(Display* display, Window window) {
    XWindowAttributes attributes{};
    // Returns null for window 0, which EditorWindowOf gives when the host has no child, and for a
    // window whose attributes cannot be read.
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return nullptr;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto pixels = std::make_unique<tarvo::MemBitmap>(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        tarvo::Pixel* row = pixels->Row(y);
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Alpha is forced to 255, and each channel is rescaled from the visual's masks.
            row[x] = tarvo::PackPixel(255, Channel(p, image->red_mask),
                                      Channel(p, image->green_mask), Channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}

size_t DifferingPixels(const tarvo::Bitmap& a, const tarvo::Bitmap& b,
                       const tarvo::ScreenRect& inside) {
    // Bitmaps of different sizes count as fully different, using the larger area, so a size
    // mismatch never passes as equal.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return static_cast<size_t>(std::max(a.Width() * a.Height(), b.Width() * b.Height()));
    // The rectangle is clipped to the bitmap. Only the low 24 bits of each pixel are compared.
    const tarvo::ScreenRect area = tarvo::Intersect(inside, {0, 0, a.Width(), a.Height()});
    size_t differing = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const tarvo::Pixel* rowA = a.Bits() + static_cast<ptrdiff_t>(y) * a.RowSpan();
        const tarvo::Pixel* rowB = b.Bits() + static_cast<ptrdiff_t>(y) * b.RowSpan();
        for (int x = area.left; x < area.right; ++x)
            differing += (rowA[x] & 0xFFFFFF) != (rowB[x] & 0xFFFFFF);
    }
    return differing;
}

// The bounding box of all differing pixels over the overlap of both bitmaps. ShowsProgram puts it
// in its failure message.
tarvo::ScreenRect DifferingArea(const tarvo::Bitmap& a, const tarvo::Bitmap& b) {
    tarvo::ScreenRect area;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y) {
        const tarvo::Pixel* rowA = a.Bits() + static_cast<ptrdiff_t>(y) * a.RowSpan();
        const tarvo::Pixel* rowB = b.Bits() + static_cast<ptrdiff_t>(y) * b.RowSpan();
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x)
            if ((rowA[x] & 0xFFFFFF) != (rowB[x] & 0xFFFFFF))
                area = tarvo::Unite(area, {x, y, x + 1, y + 1});
    }
    return area;
}

size_t DifferingPixels(const tarvo::Bitmap& a, const tarvo::Bitmap& b) {
    return DifferingPixels(a, b, {0, 0, a.Width(), a.Height()});
}

std::vector<Window> MenuWindows(Display* display) {
    std::vector<Window> menus;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return menus;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Override-redirect and viewable is what marks a pop-up menu here. Any such child of the
        // root counts, whoever made it.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.override_redirect && attributes.map_state == IsViewable)
            menus.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return menus;
}

tarvo::ScreenRect RootRectOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's origin to the root gives its absolute position. The returned size
    // excludes the border.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    return {x, y, x + attributes.width, y + attributes.height};
}

std::vector<std::string> GestureLog(harness::HostInstance& plugin) {
    // Taken under recordLock because the instance records gestures under the same lock. Each entry
    // becomes "B" or "E" plus the parameter index, e.g. "B13".
    std::lock_guard<std::mutex> hold(plugin.recordLock);
    std::vector<std::string> log;
    for (const harness::GestureRecord& record : plugin.gestures)
        log.push_back((record.kind == harness::Gesture::Begin ? "B" : "E") +
                      std::to_string(record.index));
    return log;
}

// ---- User --------------------------------------------------------------------------------------

void User::Sync() { XSync(display_, False); }

void User::MoveTo(int rootX, int rootY) {
    // Screen -1 means the current screen. Each faked event is followed by Sync, so the server has
    // processed it before the next step.
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    Sync();
}

void User::Press(unsigned int button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    Sync();
}

void User::Release(unsigned int button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    Sync();
}

void User::Click(int rootX, int rootY, unsigned int button) {
    // The move comes first, so the press lands at the given root point.
    MoveTo(rootX, rootY);
    Press(button);
    Release(button);
}

void User::Key(unsigned long keySymbol, bool control, bool shift) {
    const KeyCode code = XKeysymToKeycode(display_, keySymbol);
    const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    // Modifiers go down before the key and come up after it in reverse order, as a real keyboard
    // would send them.
    if (control)
        XTestFakeKeyEvent(display_, controlCode, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display_, controlCode, False, CurrentTime);
    Sync();
}

void User::Type(const std::string& text) {
    for (char c : text) {
        // Other characters are used directly as keysyms, which matches Latin-1 keysym values for
        // printable ASCII.
        const unsigned long symbol = c == ' ' ? XK_space : static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        // Shifted when the key's plain symbol is another one ("A" on the "a" key, "+" on "=").
        const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
        Key(symbol, false, shift);
    }
}

// ---- WindowHostTest ----------------------------------------------------------------------------

void WindowHostTest::SetUp() {
    // Tests are skipped, not failed, on a machine without X.
    if (Environment("DISPLAY").empty())
        GTEST_SKIP() << "no X display (DISPLAY is not set)";
    // Saved here for TearDown to put back.
    savedPath_ = Environment("PATH");
    savedHome_ = Environment("HOME");
    savedDisplay_ = Environment("DISPLAY");
    char folder[] = "/tmp/tarvo-x11-home-XXXXXX";
    // mkdtemp fills in the XXXXXX and creates the folder.
    ASSERT_NE(mkdtemp(folder), nullptr);
    home_ = folder;
    // Each test gets a user of its own: no startup bank or settings of another test.
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot open the display " << savedDisplay_;
    // Xlib keeps one error handler per process, so this also covers the connections the user
    // threads open.
    XSetErrorHandler(&HostErrorHandler);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // User fakes all of its input through XTest.
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor))
        << "the X server has no XTest extension";
    user_ = std::make_unique<User>(display_);
    // The pointer starts away from every window a test makes.
    user_->MoveTo(1270, 1010);
}

void WindowHostTest::TearDown() {
    // Instances owned by a test body are already destroyed by now, so their pointers are dropped
    // before anything else.
    pumped_.clear();
    if (display_) {
        // Destroying a host window also destroys any editor window still inside it.
        for (Window window : hostWindows_)
            XDestroyWindow(display_, window);
        XSync(display_, False);
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    // Skipped when SetUp stopped before making the home, since the environment was not changed
    // then.
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
        RestoreEnvironment("PATH", savedPath_, true);
        // PATH and DISPLAY are always put back; SetUp skips without DISPLAY. HOME is unset again
        // if it had no value.
        RestoreEnvironment("HOME", savedHome_, !savedHome_.empty());
        RestoreEnvironment("DISPLAY", savedDisplay_, true);
        unsetenv("XDG_CONFIG_HOME");
    }
}

Window WindowHostTest::MakeHostWindow(int x, int y) {
    const int screen = DefaultScreen(display_);
    // A black top-level window at (x, y). It is recorded for TearDown and waited on for up to
    // three seconds until MapNotify, so editors open into a mapped window; it is returned even on
    // timeout.
    const Window window = XCreateSimpleWindow(
        display_, RootWindow(display_, screen), x, y, kEditorWidth, kEditorHeight, 0,
        BlackPixel(display_, screen), BlackPixel(display_, screen));
    XSelectInput(display_, window, StructureNotifyMask);
    XMapRaised(display_, window);
    hostWindows_.push_back(window);
    XEvent event;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (XCheckTypedWindowEvent(display_, window, MapNotify, &event))
            break;
        std::this_thread::sleep_for(2ms);
    }
    return window;
}

std::unique_ptr<harness::HostInstance> WindowHostTest::NewInstance() {
    std::string error;
    auto plugin = harness::HostInstance::Create(Library(), {}, error);
    EXPECT_TRUE(plugin) << error;
    if (plugin) {
        plugin->Start();
        // Registered for Pump. A test that destroys the instance early must clear pumped_ before
        // pumping again.
        pumped_.push_back(plugin.get());
    }
    return plugin;
}

bool WindowHostTest::OpenEditor(harness::HostInstance& plugin, Window parent) {
    // The parent id travels as a pointer-sized integer. Only a result of exactly 1 counts as
    // opened.
    return plugin.Dispatch(vst2::effEditOpen, 0, 0,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(parent))) == 1;
}

void WindowHostTest::Pump(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    // The do-while gives at least one idle round even for zero duration, with 5 ms between rounds.
    do {
        for (harness::HostInstance* plugin : pumped_)
            plugin->Dispatch(vst2::effEditIdle);
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
}

bool WindowHostTest::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done is checked before each short pump, so a condition that already holds returns true
    // without idling. The timeout is checked only between rounds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(5ms);
    }
    return true;
}

bool WindowHostTest::RunUser(const std::function<void(User&)>& script,
                             std::chrono::milliseconds timeout) {
    std::atomic<bool> finished{false};
    // The script runs on its own thread and connection while this thread keeps idling the editors,
    // which is what lets menus open and close as the script waits for them. Past the timeout, join
    // still waits for the script to end, and the result is false.
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (display) {
            User person(display);
            script(person);
            XCloseDisplay(display);
        }
        finished = true;
    });
    const bool ended = PumpUntil([&] { return finished.load(); }, timeout);
    user.join();
    return ended;
}

std::vector<Window> WindowHostTest::Children(Window parent) {
    std::vector<Window> found;
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // An empty list when the query fails.
    if (XQueryTree(display_, parent, &root, &up, &children, &count)) {
        found.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return found;
}

Window WindowHostTest::EditorWindowOf(Window parent) {
    const std::vector<Window> children = Children(parent);
    // The first child is taken as the editor window. The result is 0 when the host has none.
    return children.empty() ? 0 : children.front();
}

int WindowHostTest::RootX(Window parent, int x) {
    // The editor's root position plus an editor-relative x, e.g. an editor at left 100 and x = 172
    // gives 272.
    return RootRectOf(display_, EditorWindowOf(parent)).left + x;
}

int WindowHostTest::RootY(Window parent, int y) {
    return RootRectOf(display_, EditorWindowOf(parent)).top + y;
}

std::unique_ptr<tarvo::MemBitmap> WindowHostTest::SettledScreenshot(Window parent) {
    std::unique_ptr<tarvo::MemBitmap> last;
    // Up to 20 rounds of 60 ms of idling followed by a capture. The result is returned once two
    // captures in a row are identical; otherwise the last capture, or null if none was taken.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Pump(60ms);
        auto now = Screenshot(display_, EditorWindowOf(parent));
        if (now && last && DifferingPixels(*now, *last) == 0)
            return now;
        last = std::move(now);
    }
    return last;
}

bool WindowHostTest::ShowsProgram(Window parent, int program) {
    // Rendered once, then compared again and again for up to three seconds while the editor keeps
    // being idled.
    const auto reference = HeadlessRender(program);
    if (!reference) {
        ADD_FAILURE() << "tarvo-snapshot gave no render of program " << program;
        return false;
    }
    size_t differing = 0;
    tarvo::ScreenRect where;
    const bool same = PumpUntil(
        [&] {
            const auto shown = Screenshot(display_, EditorWindowOf(parent));
            // SIZE_MAX marks a missing screenshot, so no differing area is computed for it.
            differing = shown ? DifferingPixels(*shown, *reference) : SIZE_MAX;
            if (shown && differing > 0 && differing != SIZE_MAX)
                where = DifferingArea(*shown, *reference);
            return differing == 0;
        },
        3s);
    if (!same)
        ADD_FAILURE() << differing << " pixels differ from the headless render of program "
                      << program << ", within (" << where.left << ", " << where.top << ") - ("
                      << where.right << ", " << where.bottom << ")";
    return same;
}

} // namespace tarvo_x11_test

// Pop-up menus and dialogs of the editor window, used as a user would: the program menu with its
// submenus, the options menu and the commands behind it with their message boxes and file
// dialogs (the editor's own box without a dialog tool, a stand-in zenity with one).

#include "WindowHost.h"

#include "editor/Dialogs.h"
#include "platform/linux/EditorX11.h"
#include "platform/linux/X11MessageBox.h"
#include "platform/linux/X11PopupMenu.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tarvo_x11_test {
namespace {

using tarvo::platform::x11::MenuPanel;

// Waits (on the user's own connection) until `count` menu windows are open; their root
// rectangles, the newest last.
std::vector<tarvo::ScreenRect> AwaitMenus(Display* display, size_t count) {
    // Polls every 10 ms for up to three seconds. Only an exact count ends the wait early, so
    // asking for 2 while 3 are open runs the whole three seconds. A count of 0 waits for every
    // menu to close.
    const auto end = std::chrono::steady_clock::now() + 3s;
    std::vector<Window> menus;
    while (std::chrono::steady_clock::now() < end) {
        menus = MenuWindows(display);
        if (menus.size() == count)
            break;
        std::this_thread::sleep_for(10ms);
    }
    std::vector<tarvo::ScreenRect> rects;
    // The last list read is kept even on timeout, so a caller also gets rectangles after a failed
    // wait. A window that closes between listing and measuring gives the empty rectangle of
    // RootRectOf.
    for (Window menu : menus)
        rects.push_back(RootRectOf(display, menu));
    // A non-fatal check, since this helper returns a value. Callers look at the size themselves
    // and return early from their script.
    EXPECT_EQ(rects.size(), count) << "menu windows";
    return rects;
}

// The root point at the middle of item `index` of a menu shown at `menu`, laid out as `model`.
struct Point {
    int x, y;
};
// The x is a fixed 30 px in from the menu's left edge. The y is the middle of the item's rectangle
// offset by the menu's root top. For example, a menu at top 476 with an item spanning 24 to 48
// gives y = 476 + 36 = 512.
Point ItemPoint(const tarvo::ScreenRect& menu, tarvo::PopupMenu& model, size_t index) {
    // MenuPanel lays out the given model, so the point lands on the intended item only while the
    // model matches the real menu in the kind and order of its entries.
    const tarvo::ScreenRect item = MenuPanel(model).ItemRect(index);
    return {menu.left + 30, menu.top + (item.top + item.bottom) / 2};
}

// The options menu's shape (separators and submenus where the real one has them).
tarvo::PopupMenu OptionsShape() {
    // Nineteen entries: indexes 3, 8, 12 and 17 are separators, 14 and 18 are submenus of one item
    // each, and all others are plain items.
    tarvo::PopupMenu menu;
    for (int i = 0; i < 19; ++i) {
        if (i == 3 || i == 8 || i == 12 || i == 17)
            menu.AddSeparator();
        else if (i == 14 || i == 18)
            menu.AddSubmenu("submenu").AddItem("item");
        else
            menu.AddItem("item");
    }
    return menu;
}
// Indexes count separators too, so Load at 4 comes right after the separator at 3.
constexpr size_t kInitProgram = 2;
constexpr size_t kLoadProgram = 4;
constexpr size_t kSaveProgram = 5;

tarvo::PopupMenu ProgramMenuShape() {
    tarvo::PopupMenu menu;
    // Four submenus of sixteen programs each. Top-level item 1 is the second range, and its item 4
    // is program 16 + 4 = 20, the number the first test checks.
    for (int s = 0; s < 4; ++s) {
        tarvo::PopupMenu& submenu = menu.AddSubmenu("range");
        for (int n = 0; n < 16; ++n)
            submenu.AddItem("program");
    }
    return menu;
}

// Waits until the editor's own message box shows (its caption bar's grey at its corner).
bool AwaitMessageBox(Display* display, Window editor, const tarvo::ScreenRect& box) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        // Reads one pixel 4 px inside the box's top-left corner of the editor window. Only the low
        // 24 bits are compared, which drops any bits above the colour. A null image is simply
        // retried at the next poll.
        if (XImage* image =
                XGetImage(display, editor, box.left + 4, box.top + 4, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if ((pixel & 0xFFFFFF) == 0xDCDCDC)
                return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class EditorMenus : public WindowHostTest {
protected:
    // Returns early when the base setup skipped or failed, because then there may be no display to
    // make windows on.
    void SetUp() override {
        WindowHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No dialog tool unless a test puts one there.
        tools_ = home_ + "/bin";
        std::filesystem::create_directories(tools_);
        setenv("PATH", tools_.c_str(), 1);
        host = MakeHostWindow();
        plugin = NewInstance();
        ASSERT_TRUE(plugin && OpenEditor(*plugin, host));
        // Lets the editor draw before a test takes screenshots or clicks.
        Pump(80ms);
        // The host's first child, which is the window the message box is drawn into and read back
        // from.
        editor = EditorWindowOf(host);
    }
    void TearDown() override {
        // The editor is closed before the instance is destroyed and before the base TearDown
        // destroys the host window and the display. plugin is null when SetUp returned early.
        if (plugin)
            plugin->Dispatch(vst2::effEditClose);
        plugin.reset();
        WindowHostTest::TearDown();
    }
    // A stand-in zenity that writes its arguments to a file and answers with `answer`.
    void InstallZenity(const std::string& answer) {
        // The script writes each argument on its own line to zenity-arguments in home_, then
        // prints `answer` as the chosen file. The answer sits inside single quotes in the script,
        // so it must hold no quote.
        const std::string path = tools_ + "/zenity";
        std::ofstream script(path);
        script << "#!/bin/sh\n"
               << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << home_
               << "/zenity-arguments'\n"
               << "printf '%s\\n' '" << answer << "'\n";
        script.close();
        // Without the execute bits the PATH lookup would not run the script.
        chmod(path.c_str(), 0755);
    }
    std::string ZenityArguments() {
        // Gives an empty string when the script never ran.
        std::ifstream in(home_ + "/zenity-arguments");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string CurrentProgramName() { return plugin->GetText(vst2::effGetProgramName); }

    std::string tools_;
    Window host = 0;
    Window editor = 0;
    std::unique_ptr<harness::HostInstance> plugin;
};

TEST_F(EditorMenus, TheProgramMenuChoosesAProgramFromASubmenu) {
    // Editor coordinates (172, 468) on the program display, turned into root coordinates through
    // the editor window's position.
    const Point number{RootX(host, 172), RootY(host, 468)};
    ASSERT_TRUE(RunUser([&](User& user) {
        user.Click(number.x, number.y);
        tarvo::PopupMenu shape = ProgramMenuShape();
        const auto top = AwaitMenus(user.display(), 1);
        if (top.empty())
            return;
        // It opens under the program display, at its left.
        EXPECT_EQ(top[0].left, RootX(host, 162));
        EXPECT_EQ(top[0].top, RootY(host, 476));
        const Point range = ItemPoint(top[0], shape, 1); // "16 - 31"
        user.MoveTo(range.x, range.y);
        // Hovering a range opens its submenu. The newest menu, both[1], is that submenu.
        const auto both = AwaitMenus(user.display(), 2);
        if (both.size() != 2)
            return;
        const Point program = ItemPoint(both[1], *shape.items[1].submenu, 4);
        user.MoveTo(program.x, program.y);
        user.Click(program.x, program.y);
        // Waiting for every menu to close keeps the script running, and so keeps the pumping
        // going, until the choice has been handled.
        AwaitMenus(user.display(), 0);
    }));
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 20);
    EXPECT_TRUE(ShowsProgram(host, 20));
}

TEST_F(EditorMenus, ASourceMenuSetsItsParameterInsideOneGesture) {
    constexpr int kOsc1Fm1Source = 13; // selector at (20, 396), all 19 sources
    const float before = plugin->GetParameter(kOsc1Fm1Source);
    const Point selector{RootX(host, 40), RootY(host, 404)};
    ASSERT_TRUE(RunUser([&](User& user) {
        tarvo::PopupMenu shape;
        for (int i = 0; i < 19; ++i)
            shape.AddItem("source");
        user.Click(selector.x, selector.y);
        const auto menus = AwaitMenus(user.display(), 1);
        if (menus.empty())
            return;
        // It opens at the click.
        EXPECT_EQ(menus[0].left, selector.x);
        EXPECT_EQ(menus[0].top, selector.y);
        // Item 5 of the 19 sources, reached with the same layout as the real source menu.
        const Point fifth = ItemPoint(menus[0], shape, 5);
        user.Click(fifth.x, fifth.y);
        AwaitMenus(user.display(), 0);
    }));
    // Idle calls let the editor act on the menu's result before the parameter is read.
    Pump(60ms);
    EXPECT_NE(plugin->GetParameter(kOsc1Fm1Source), before);
    // The menu took the click's release; the press still ends its gesture.
    EXPECT_EQ(GestureLog(*plugin), (std::vector<std::string>{"B13", "E13"}));
}

TEST_F(EditorMenus, EscapeAndAClickOutsideDismissTheMenuAndTheKeysWalkIt) {
    const Point number{RootX(host, 172), RootY(host, 468)};
    const Point outside{RootX(host, 800), RootY(host, 100)};
    ASSERT_TRUE(RunUser([&](User& user) {
        user.Click(number.x, number.y);
        AwaitMenus(user.display(), 1);
        user.Key(XK_Escape);
        AwaitMenus(user.display(), 0);

        user.Click(number.x, number.y);
        AwaitMenus(user.display(), 1);
        user.Click(outside.x, outside.y);
        AwaitMenus(user.display(), 0);
    }));
    // Neither Escape nor the outside click chose a program, so program 0 is still current.
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 0);
    // The click that dismissed the menu reached no control.
    EXPECT_TRUE(GestureLog(*plugin).empty());

    ASSERT_TRUE(RunUser([&](User& user) {
        user.Click(number.x, number.y);
        AwaitMenus(user.display(), 1);
        // Down highlights the first range, Right opens its submenu with program 0 highlighted, and
        // two Downs then reach program 2, which Return chooses.
        user.Key(XK_Down);  // "00 - 15"
        user.Key(XK_Right); // its first program, highlighted
        AwaitMenus(user.display(), 2);
        user.Key(XK_Down);
        user.Key(XK_Down);
        user.Key(XK_Return);
        AwaitMenus(user.display(), 0);
    }));
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 2);
}

TEST_F(EditorMenus, TheEditorsOwnMessageBoxAnswersTheInitProgramQuestion) {
    const Point options{RootX(host, 384), RootY(host, 496)};
    // Built with the same text, caption, buttons and editor size as the editor's own box. Here it
    // serves only for the geometry of Box() and Buttons().
    const tarvo::platform::x11::X11MessageBox box(
        "Do you really want to initialize the current program?", "Initialize Program",
        tarvo::messagebox::kYesNo, 1096, 586);
    const std::string original = CurrentProgramName();
    // Escape runs first: its check against the original name only holds before Return has
    // initialised the program.
    for (const unsigned long key : {XK_Escape, XK_Return}) {
        ASSERT_TRUE(RunUser([&](User& user) {
            tarvo::PopupMenu shape = OptionsShape();
            user.Click(options.x, options.y);
            const auto menus = AwaitMenus(user.display(), 1);
            if (menus.empty())
                return;
            const Point init = ItemPoint(menus[0], shape, kInitProgram);
            user.Click(init.x, init.y);
            AwaitMenus(user.display(), 0);
            // A fatal failure here leaves only the script lambda. Google Test still records it for
            // the test.
            ASSERT_TRUE(AwaitMessageBox(user.display(), editor, box.Box()));
            user.Key(key);
        }));
        Pump(80ms);
        EXPECT_EQ(CurrentProgramName(), key == XK_Escape ? original : "Init");
    }
    // Answered, the box is gone from the window.
    const auto shown = SettledScreenshot(host);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->Row(box.Box().top + 4)[box.Box().left + 4] & 0xFFFFFF, 0xDCDCDCu);
}

TEST_F(EditorMenus, SaveProgramAsksZenityForTheFileAndWritesIt) {
    const std::string target = home_ + "/chosen.fxp";
    InstallZenity(target);
    const Point options{RootX(host, 384), RootY(host, 496)};
    ASSERT_TRUE(RunUser([&](User& user) {
        tarvo::PopupMenu shape = OptionsShape();
        user.Click(options.x, options.y);
        const auto menus = AwaitMenus(user.display(), 1);
        if (menus.empty())
            return;
        const Point save = ItemPoint(menus[0], shape, kSaveProgram);
        user.Click(save.x, save.y);
        AwaitMenus(user.display(), 0);
    }));
    // The file appears only after the save command has run zenity and written the program, so idle
    // calls keep going until it exists.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(target); }));
    EXPECT_GT(std::filesystem::file_size(target), 60u);
    const std::string arguments = ZenityArguments();
    // Each argument sits on its own line, so the trailing newline makes every search match a whole
    // argument. "--filename=/" only checks that an absolute path starts there.
    EXPECT_NE(arguments.find("--file-selection\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--save\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--file-filter=*.fxp\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--filename=/"), std::string::npos) << arguments;
}

TEST_F(EditorMenus, WithoutADialogToolLoadingSaysSoAndLoadsNothing) {
    const Point options{RootX(host, 384), RootY(host, 496)};
    // Same text, caption and size as the editor's no-dialog box, with one OK button.
    const tarvo::platform::x11::X11MessageBox box(
        tarvo::platform::x11::EditorX11::kNoFileDialogText,
        tarvo::platform::x11::EditorX11::kNoFileDialogCaption, tarvo::messagebox::kOk, 1096, 586);
    ASSERT_TRUE(RunUser([&](User& user) {
        tarvo::PopupMenu shape = OptionsShape();
        user.Click(options.x, options.y);
        const auto menus = AwaitMenus(user.display(), 1);
        if (menus.empty())
            return;
        const Point load = ItemPoint(menus[0], shape, kLoadProgram);
        user.Click(load.x, load.y);
        ASSERT_TRUE(AwaitMessageBox(user.display(), editor, box.Box()));
        // Its only button, clicked.
        const tarvo::ScreenRect ok = box.Buttons().at(0).rect;
        const tarvo::ScreenRect where = RootRectOf(user.display(), editor);
        user.Click(where.left + (ok.left + ok.right) / 2, where.top + (ok.top + ok.bottom) / 2);
    }));
    // The editor still shows program 0 with the box gone, so nothing was loaded.
    EXPECT_TRUE(ShowsProgram(host, 0));
}

} // namespace
} // namespace tarvo_x11_test

// Renaming the program in place: the entry drawn over the program name, what commits it and what
// cancels it, pasting, and a host closing the editor while it is open.

#include "WindowHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <thread>

namespace tarvo_x11_test {
namespace {

const tarvo::ScreenRect kNameEntry{213, 460, 406, 477}; // the name's rectangle, edges included

// Each test starts with a host window holding an opened editor, and keeps the program name shown
// before any renaming.
class EditorEntry : public WindowHostTest {
protected:
    void SetUp() override {
        WindowHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = MakeHostWindow();
        plugin = NewInstance();
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(plugin && OpenEditor(*plugin, host));
        Pump(80ms);
        original = Name();
    }
    void TearDown() override {
        // The editor is closed before the instance is dropped; plugin is null when SetUp returned
        // early.
        if (plugin)
            plugin->Dispatch(vst2::effEditClose);
        plugin.reset();
        WindowHostTest::TearDown();
    }
    std::string Name() { return plugin->GetText(vst2::effGetProgramName); }
    // Clicks the program name and waits for the entry's white box.
    void StartRenaming() {
        // The point (300, 468) lies inside kNameEntry, which spans x 213 to 406 and y 460 to 477.
        user_->Click(RootX(host, 300), RootY(host, 468));
        ASSERT_TRUE(PumpUntil([&] { return EntryShows(); }));
    }
    bool EntryShows() {
        const auto shown = Screenshot(display_, EditorWindowOf(host));
        // Samples pixel (214, 461), one inside the rectangle's top-left corner, with the top byte
        // masked off; only pure white counts, and a failed screenshot counts as not shown.
        return shown &&
               (shown->Row(kNameEntry.top + 1)[kNameEntry.left + 1] & 0xFFFFFF) == 0xFFFFFF;
    }

    Window host = 0;
    std::unique_ptr<harness::HostInstance> plugin;
    std::string original;
};

TEST_F(EditorEntry, EnterCommitsTheTypedNameInPlaceOfTheSelectedOne) {
    StartRenaming();
    user_->Type("Bright Pad 2");
    // Backspace removes the typed "2" and "3" takes its place, so the committed name must be
    // "Bright Pad 3".
    user_->Key(XK_BackSpace);
    user_->Type("3");
    user_->Key(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return Name() != original; }));
    EXPECT_EQ(Name(), "Bright Pad 3");
    EXPECT_TRUE(PumpUntil([&] { return !EntryShows(); }));
}

TEST_F(EditorEntry, EscapeOrAClickElsewhereCancelsAndFocusLossCommits) {
    struct Case {
        const char* what;
        std::function<void()> finish;
        bool commits;
    };
    const Case cases[] = {
        {"Escape", [&] { user_->Key(XK_Escape); }, false},
        {"a click elsewhere in the editor",
         [&] { user_->Click(RootX(host, 700), RootY(host, 300)); }, false},
        {"the host taking the keyboard focus",
         [&] {
             // The focus moves straight to the host window through the test's own connection;
             // XSync makes the request reach the server before pumping.
             XSetInputFocus(display_, host, RevertToParent, CurrentTime);
             XSync(display_, False);
         },
         true},
    };
    for (const Case& c : cases) {
        // Each case opens a new entry; after the cancelling cases the name is still original.
        StartRenaming();
        user_->Type("Renamed");
        // Lets the typed keys reach the entry before the case ends it.
        Pump(30ms);
        c.finish();
        EXPECT_TRUE(PumpUntil([&] { return !EntryShows(); })) << c.what;
        EXPECT_EQ(Name(), c.commits ? "Renamed" : original) << c.what;
    }
    // The cancelled entries left the controls as they were.
    EXPECT_EQ(GestureLog(*plugin), std::vector<std::string>{});
}

TEST_F(EditorEntry, ControlVPastesTheClipboardText) {
    StartRenaming();
    // Another program owns the clipboard and answers the editor's request for its text.
    ASSERT_TRUE(RunUser([&](User& user) {
        Display* display = user.display();
        // An unmapped 1-by-1 window, which is enough to own a selection.
        const Window owner =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XSetSelectionOwner(display, clipboard, owner, CurrentTime);
        XSync(display, False);
        user.Key(XK_v, true);
        const auto end = std::chrono::steady_clock::now() + 3s;
        bool served = false;
        while (!served && std::chrono::steady_clock::now() < end) {
            XEvent event;
            // Polls every 5 ms until the 3 s deadline; the loop ends after the first request
            // answered with text.
            if (!XCheckTypedEvent(display, SelectionRequest, &event)) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent answer{};
            answer.xselection.type = SelectionNotify;
            answer.xselection.requestor = request.requestor;
            answer.xselection.selection = request.selection;
            answer.xselection.target = request.target;
            answer.xselection.time = request.time;
            // Property None refuses a request: only UTF8_STRING is answered with text, and other
            // targets are refused while the loop keeps waiting.
            answer.xselection.property = None;
            if (request.target == utf8) {
                const char* text = "Pasted \xC3\xA9l\xC3\xA9gie";
                XChangeProperty(display, request.requestor, request.property, utf8, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                                static_cast<int>(std::strlen(text)));
                answer.xselection.property = request.property;
                served = true;
            }
            // With an event mask of 0, the answer goes to the client that created the requestor
            // window.
            XSendEvent(display, request.requestor, False, 0, &answer);
            XSync(display, False);
        }
        EXPECT_TRUE(served);
        user.Key(XK_Return);
        XDestroyWindow(display, owner);
    }));
    ASSERT_TRUE(PumpUntil([&] { return Name() != original; }));
    EXPECT_EQ(Name(), "Pasted \xC3\xA9l\xC3\xA9gie");
}

TEST_F(EditorEntry, TheHostClosingTheEditorDropsTheEntryUncommitted) {
    // Counted before the entry opens; closing the editor must drop exactly one descriptor.
    const int descriptors = OpenDescriptorCount();
    StartRenaming();
    user_->Type("Never Stored");
    Pump(30ms);
    EXPECT_EQ(plugin->Dispatch(vst2::effEditClose), 1);
    XSync(display_, False);
    // No child left means the editor window went away together with its entry.
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(OpenDescriptorCount(), descriptors - 1) << "the editor's connection stays open";
    Pump(60ms);
    EXPECT_EQ(Name(), original);

    // Reopening in the same host must show program 0, so the instance is still usable after the
    // close.
    ASSERT_TRUE(OpenEditor(*plugin, host));
    EXPECT_TRUE(ShowsProgram(host, 0));
}

} // namespace
} // namespace tarvo_x11_test

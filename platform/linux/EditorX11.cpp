/*
 * Runs the editor inside a child window that it creates under the host's X window, on an X
 * connection of its own. Everything happens in the host's idle calls. IdleFromHost reads events
 * and turns them into the Editor's mouse, wheel and key calls, then runs the redraw tick. Menus,
 * the drawn message box and waits for zenity or kdialog run in RunModal, a nested loop that keeps
 * painting and ticking. HandlingScope's depth counter makes DetachWindow only unmap the window and
 * set closeRequested_ while handling runs. TearDown, which also follows a lost window or server,
 * resets every field, so AttachWindow always starts from a clean state.
 */
#include "platform/linux/EditorX11.h"

#include "editor/draw/Blit.h"
#include "platform/UserFolders.h"
#include "platform/linux/ChildProcess.h"
#include "platform/linux/DesktopDialogs.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11MessageBox.h"
#include "platform/linux/X11PopupMenu.h"
#include "platform/linux/X11TextEntry.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

namespace tarvo::platform::x11 {

namespace {

// Motion is selected only with button 1 or 3 held, which matches the drag test in HandleMotion.
// StructureNotifyMask brings the DestroyNotify sent when the host destroys its window together
// with ours.
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               Button1MotionMask | Button3MotionMask | KeyPressMask |
                               KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

// X resource ids have 29 bits; anything larger cannot name a window.
constexpr uintptr_t kMaxResourceId = 0x1FFFFFFF;

// Only input events carry a server time. The callers skip the CurrentTime returned for other
// events, so lastEventTime_ always holds a real timestamp once any input has arrived.
Time TimeOf(const XEvent& event) {
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        return event.xbutton.time;
    case MotionNotify:
        return event.xmotion.time;
    case KeyPress:
    case KeyRelease:
        return event.xkey.time;
    default:
        return CurrentTime;
    }
}

} // namespace

// Marks our own event handling (and the modal loops inside it) as running: a close the host asks
// for meanwhile is put off until it returns, so no handler ever finds its display gone.
class EditorX11::HandlingScope {
public:
    // The depth nests: a modal loop started from an event inside IdleFromHost makes it 2.
    // DetachWindow and IdleFromHost test it against zero.
    explicit HandlingScope(EditorX11& editor) : editor_(editor) { ++editor_.handlingDepth_; }
    ~HandlingScope() { --editor_.handlingDepth_; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

private:
    EditorX11& editor_;
};

// Reports no answer as 0, so Finished turns true with the first nonzero answer from AnswerAt or
// AnswerKey. Events for other windows return false, which sends them to HandleEventWhileModal.
class EditorX11::MessageBoxClient : public ModalClient {
public:
    MessageBoxClient(EditorX11& editor, X11MessageBox& box) : editor_(editor), box_(box) {}

    bool HandleEvent(XEvent& event) override {
        if (event.xany.window != editor_.window_)
            return false;
        switch (event.type) {
        case ButtonPress:
            // A press of any other button is still consumed, so it cannot reach the editor behind
            // the box.
            if (event.xbutton.button == Button1)
                answer_ = box_.AnswerAt(event.xbutton.x, event.xbutton.y);
            return true;
        case KeyPress: {
            answer_ = box_.AnswerKey(XLookupKeysym(&event.xkey, 0), event.xkey.state);
            if (answer_ == 0)
                editor_.PresentArea(box_.Box()); // the focus may have moved
            return true;
        }
        default:
            return false;
        }
    }
    bool Finished() const override { return answer_ != 0; }
    int Answer() const { return answer_; }

private:
    EditorX11& editor_;
    X11MessageBox& box_;
    int answer_ = 0;
};

// Handles no X events, so they all go to HandleEventWhileModal. The child's output is read
// whenever its descriptor wakes the poll and again on every pass, and Finished follows the process
// ending.
class EditorX11::ChildWaiter : public ModalClient {
public:
    explicit ChildWaiter(ChildProcess& child) : child_(child) {}

    bool HandleEvent(XEvent&) override { return false; }
    bool Finished() const override { return child_.Done(); }
    void Idle() override {
        child_.ReadOutput();
        child_.CheckExited();
    }
    int WaitDescriptor() const override { return child_.OutputDescriptor(); }
    void DescriptorReady() override { child_.ReadOutput(); }

private:
    ChildProcess& child_;
};

// For example, frameRate 25 gives 40 ms. Zero or a negative rate counts as 1, which gives 1000 ms.
// A rate above 1000 gives 0 ms, so every idle call is due.
EditorX11::EditorX11(PluginCore* plugin, int32_t width, int32_t height, int32_t frameRate)
    : Editor(plugin, width, height, frameRate),
      tickPeriod_(std::chrono::milliseconds(1000 / std::max(1, frameRate))) {}

// TearDown checks for a connection, so destroying an editor that was never attached is fine.
EditorX11::~EditorX11() { TearDown(); }

// ---- opening and closing ----------------------------------------------------------------------

bool EditorX11::AttachWindow(void* parentWindow) {
    // An open from inside our own event handling (a host answering a callback that way) would
    // pull the display from under the handler.
    if (handlingDepth_ > 0)
        return false;
    // The position stays (0, 0) unless an earlier window is still alive to report its own position
    // relative to the host's window.
    int32_t x = 0;
    int32_t y = 0;
    if (connection_ && !Gone()) {
        // A second open without a close: the new window goes where the old one was.
        ErrorTrap trap(*connection_);
        Window root = 0;
        int px = 0;
        int py = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        if (XGetGeometry(connection_->display(), window_, &root, &px, &py, &width, &height, &border,
                         &depth) &&
            !trap.Failed()) {
            x = px;
            y = py;
        }
    }
    // The old window is released before the new id is checked, so a failed reopen leaves the
    // editor closed rather than on the old window.
    TearDown();

    // The host passes its X window id inside the pointer value.
    const auto id = reinterpret_cast<uintptr_t>(parentWindow);
    if (id == 0 || id > kMaxResourceId)
        return false;
    connection_ = Connection::Open();
    if (!connection_)
        return false;
    Display* display = connection_->display();
    bool made = false;
    {
        ErrorTrap trap(*connection_);
        const auto parent = static_cast<Window>(id);
        XWindowAttributes parentAttributes{};
        // A window id the server does not know fails here (BadWindow, recorded by the trap).
        if (XGetWindowAttributes(display, parent, &parentAttributes) && !trap.SyncFailed() &&
            parentAttributes.c_class == InputOutput) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = kWindowEvents;
            attributes.background_pixmap = None; // every pixel is ours to paint
            attributes.bit_gravity = NorthWestGravity;
            // The size comes from the Editor, and the depth and visual come from the parent.
            window_ = XCreateWindow(display, parent, x, y, static_cast<unsigned>(Width()),
                                    static_cast<unsigned>(Height()), 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity,
                                    &attributes);
            XStoreName(display, window_, "Tarvo");
            // The GC uses default values; PresentArea uses it to put pixels.
            gc_ = XCreateGC(display, window_, 0, nullptr);
            XMapWindow(display, window_);
            XWindowAttributes ours{};
            // SyncFailed waits for the server, so an error from creating, naming or mapping the
            // window shows up here before made is set. The visual's layout is used for every pixel
            // put, and the root and screen size are used to place menus.
            if (XGetWindowAttributes(display, window_, &ours) && !trap.SyncFailed()) {
                layout_ = DescribeVisual(display, ours.visual, ours.depth);
                root_ = ours.root;
                screenWidth_ = WidthOfScreen(ours.screen);
                screenHeight_ = HeightOfScreen(ours.screen);
                parent_ = parent;
                made = true;
            }
        }
    }
    // Any failure releases the partly made window and the connection.
    if (!made) {
        TearDown();
        return false;
    }
    // Set last, with release ordering matching HasWindow's acquire, so another thread sees the
    // editor open only once every field is in place.
    open_.store(true, std::memory_order_release);
    MarkAllDirty();
    // The first idle call draws everything.
    lastTick_ = std::chrono::steady_clock::now() - tickPeriod_;
    // A click on a previous window cannot pair with a first click on the new one.
    doubleClick_.Reset();
    return true;
}

// While our handling runs, the window is only unmapped and the close is flagged. IdleFromHost
// carries out the teardown once the handling depth is back to zero, and RunModal stops at the
// flag.
void EditorX11::DetachWindow() {
    if (handlingDepth_ > 0) {
        closeRequested_ = true;
        // HasWindow reports closed at once, even though the window lives until the deferred
        // teardown.
        open_.store(false, std::memory_order_release);
        if (connection_ && !Gone()) {
            ErrorTrap trap(*connection_);
            XUnmapWindow(connection_->display(), window_);
            // The flush sends the unmap now instead of waiting for the next idle call.
            XFlush(connection_->display());
        }
        return;
    }
    TearDown();
}

// Every field returns to its initial value here, so repeating the call does nothing. The window is
// destroyed only when neither the host nor a dead server has already taken it.
void EditorX11::TearDown() {
    open_.store(false, std::memory_order_release);
    // The entry and any menu live in the window and go with it, uncommitted.
    entry_.reset();
    ReleaseCapture();
    if (connection_) {
        {
            ErrorTrap trap(*connection_);
            Display* display = connection_->display();
            if (gc_)
                XFreeGC(display, gc_);
            if (window_ && !windowGone_ && !connection_->Dead())
                XDestroyWindow(display, window_);
        }
        // The trap's block has ended before the connection is dropped, since the trap works on it.
        connection_.reset();
    }
    window_ = 0;
    parent_ = 0;
    root_ = 0;
    gc_ = nullptr;
    windowGone_ = false;
    closeRequested_ = false;
    pendingExpose_ = {};
    // The overlay copy is rebuilt at the back buffer's size the next time something is drawn over
    // the controls.
    frame_.reset();
}

// Also true without a connection, so every X call guarded by !Gone() has a display.
bool EditorX11::Gone() const { return !connection_ || connection_->Dead() || windowGone_; }

void* EditorX11::WindowHandle() const {
    return HasWindow() ? reinterpret_cast<void*>(static_cast<uintptr_t>(window_)) : nullptr;
}

// A closed editor only records the new size; AttachWindow makes its window at that size later. The
// overlay copy is dropped so it is rebuilt at the new size.
void EditorX11::ChangeEditorSize(int32_t width, int32_t height) {
    Editor::ChangeEditorSize(width, height);
    frame_.reset();
    if (HasWindow() && !Gone()) {
        ErrorTrap trap(*connection_);
        XResizeWindow(connection_->display(), window_, static_cast<unsigned>(Width()),
                      static_cast<unsigned>(Height()));
        XFlush(connection_->display());
    }
}

// ---- the host's idle call ---------------------------------------------------------------------

void EditorX11::IdleFromHost() {
    // A host calling idle from inside our own handling, such as during a menu, is ignored: the
    // loop already running reads the events.
    if (!connection_ || handlingDepth_ > 0)
        return;
    {
        HandlingScope handling(*this);
        ErrorTrap trap(*connection_);
        Display* display = connection_->display();
        // The loop stops as soon as the window is gone or a close was asked for, so no event is
        // handled for a window that is closing.
        for (int handled = 0;
             handled < kMaxEventsPerIdle && !Gone() && !closeRequested_ && XPending(display) > 0;
             ++handled) {
            XEvent event;
            XNextEvent(display, &event);
            HandleEvent(event);
        }
        // Idle calls that come sooner than the tick period only pump events.
        if (!Gone() && !closeRequested_ && TickDue())
            RunRedrawCycle();
        if (!Gone())
            XFlush(display);
    }
    // This runs after the scope has ended, when the depth is zero again, so a deferred close or a
    // lost window is released here.
    if (closeRequested_ || Gone())
        TearDown();
}

bool EditorX11::TickDue() const {
    return std::chrono::steady_clock::now() - lastTick_ >= tickPeriod_;
}

void EditorX11::RunRedrawCycle() {
    // The next tick is timed from the start of this one.
    lastTick_ = std::chrono::steady_clock::now();
    // A finished entry is carried out first, and that is the whole tick.
    if (entry_ && entry_->pending != X11TextEntry::Finish::kNone) {
        FinishEntry(entry_->pending == X11TextEntry::Finish::kCommit);
        return;
    }
    ScreenRect area;
    // Draw runs only when DirtyCheck reports a dirty area.
    if (DirtyCheck(area))
        Draw(area);
}

// ---- events -----------------------------------------------------------------------------------

void EditorX11::HandleEvent(XEvent& event) {
    // The time is taken before the window filter, so input to a menu window still updates the time
    // used for focus and clipboard requests.
    if (const Time time = TimeOf(event); time != CurrentTime)
        lastEventTime_ = time;
    if (event.xany.window != window_)
        return; // a menu window gone meanwhile
    switch (event.type) {
    case Expose:
        HandleExpose(event.xexpose);
        break;
    case ButtonPress:
        HandleButtonPress(event.xbutton);
        break;
    case ButtonRelease:
        HandleButtonRelease(event.xbutton);
        break;
    case MotionNotify:
        HandleMotion(event.xmotion);
        break;
    case KeyPress:
        HandleKey(event.xkey);
        break;
    case KeyRelease:
        // The editor is never given key releases: outside an entry each release goes to the host,
        // and inside one it is dropped.
        if (!entry_)
            ForwardKey(event.xkey);
        break;
    case FocusOut:
        HandleFocusOut(event.xfocus);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window_) {
            // Gone() turns true, so the next idle call tears down without destroying the window a
            // second time.
            windowGone_ = true;
            open_.store(false, std::memory_order_release);
        }
        break;
    default:
        break;
    }
}

void EditorX11::HandleExpose(const XExposeEvent& event) {
    // The server sends a region as a series of rectangles, and count tells how many follow. For
    // example, (0,0,10,10) with count 1 and then (50,50,60,60) with count 0 give one present of
    // (0,0,60,60), clipped to the editor's size.
    pendingExpose_ = Unite(pendingExpose_, ScreenRect{event.x, event.y, event.x + event.width,
                                                      event.y + event.height});
    if (event.count > 0)
        return;
    const ScreenRect area = Intersect(pendingExpose_, ScreenRect{0, 0, Width(), Height()});
    pendingExpose_ = {};
    if (area.Empty())
        return;
    // The back buffer holds every control as last drawn; controls waiting for a redraw are drawn
    // whole first. Drawing only the exposed part would mark a control clean that is half drawn.
    ScreenRect dirty;
    if (DirtyCheck(dirty))
        Draw(dirty);
    PresentArea(area);
}

void EditorX11::TakeFocus(Time time) {
    // The event's time keeps a stale click from taking the focus back from a newer owner; a
    // window that is not viewable refuses (BadMatch), which the trap records and we ignore.
    XSetInputFocus(connection_->display(), window_, RevertToParent, time);
}

void EditorX11::HandleButtonPress(const XButtonEvent& event) {
    const int32_t x = event.x;
    const int32_t y = event.y;
    if (entry_) {
        // While typing, a click in the entry places the caret; anywhere else it cancels.
        if (event.button == Button1 && entry_->Box().Contains(x, y)) {
            entry_->ClickAt(x);
            PresentArea(entry_->Box());
        } else if (entry_->pending == X11TextEntry::Finish::kNone) {
            entry_->pending = X11TextEntry::Finish::kCancel;
        }
        return;
    }
    // Wheel buttons give steps. They neither take the focus nor touch the double-click state.
    if (const int32_t steps = WheelStepsOf(event.button); steps != 0) {
        Wheel(x, y, ModifiersOf(event.state), steps);
        return;
    }
    if (event.button > Button3)
        return; // sideways scrolling, extra buttons
    // The focus is taken before the editor sees the press.
    TakeFocus(event.time);
    const MouseModifiers modifiers = ModifiersOfButtonEvent(event.state, event.button, true);
    // Cleared first, so only a modal loop started by this press's own handling can set it.
    releaseSwallowed_ = false;
    if (event.button == Button1 && doubleClick_.IsDoubleClick(event.time, x, y)) {
        DoubleClick(x, y, modifiers);
    } else {
        // A right-button press breaks a pending double click, so left, right, left is not a
        // double.
        if (event.button != Button1)
            doubleClick_.Reset();
        MouseDown(x, y, modifiers);
    }
    // A menu or dialog opened by the press took its release: the press still ends, so the host
    // sees the end of the gesture it was told about.
    if (releaseSwallowed_ && !Gone()) {
        releaseSwallowed_ = false;
        MouseUp(x, y, ModifiersOfButtonEvent(event.state, event.button, false));
    }
}

void EditorX11::HandleButtonRelease(const XButtonEvent& event) {
    // Releases that close a text entry session and releases of wheel and extra buttons have no
    // matching MouseDown, so they are dropped.
    if (entry_ || event.button > Button3)
        return;
    MouseUp(event.x, event.y, ModifiersOfButtonEvent(event.state, event.button, false));
}

void EditorX11::HandleMotion(XMotionEvent event) {
    // The event is taken by value so it can be replaced below with the newest queued position.
    if (entry_ || (event.state & (Button1Mask | Button3Mask)) == 0)
        return;
    // Only the newest of the positions queued in a row matters: the editor works with the
    // difference from the last one. A release or press behind them keeps its place.
    Display* display = connection_->display();
    // QueuedAlready looks only at events Xlib already holds, without asking the server. For
    // example, queued motions to (10,10), (12,11) and (15,13) give one MouseDrag at (15,13).
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type != MotionNotify || next.xmotion.window != window_)
            break;
        XNextEvent(display, &next);
        event = next.xmotion;
    }
    MouseDrag(event.x, event.y, ModifiersOf(event.state));
}

void EditorX11::HandleKey(XKeyEvent& event) {
    if (entry_) {
        HandleEntryKey(event);
        return;
    }
    // Keys are the keyboard's keys, whatever shift does to them.
    const std::optional<int32_t> key = EditorKeyOf(XLookupKeysym(&event, 0));
    // Keys that EditorKeyOf does not map, and keys KeyDown does not take, go to the host.
    if (key && KeyDown(event.x, event.y, *key))
        return;
    ForwardKey(event);
}

void EditorX11::ForwardKey(const XKeyEvent& event) {
    if (!parent_)
        return;
    XEvent copy{};
    // The copy is aimed at the host's window. XSendEvent marks it as sent, and propagation lets it
    // climb to an ancestor that listens for keys.
    copy.xkey = event;
    copy.xkey.window = parent_;
    copy.xkey.subwindow = None;
    XSendEvent(connection_->display(), parent_, True,
               event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &copy);
}

void EditorX11::HandleEntryKey(XKeyEvent& event) {
    char typed[32];
    KeySym symbol = NoSymbol;
    // Unlike HandleKey, this lookup applies shift and the other modifiers, so typed characters
    // come out in the right case.
    XLookupString(&event, typed, sizeof typed, &symbol, nullptr);
    const char32_t character = CharacterOf(symbol).value_or(0);
    switch (entry_->HandleKey(symbol, event.state, character)) {
    case X11TextEntry::KeyResult::kCommit:
        // A commit or cancel only marks the entry; RunRedrawCycle finishes it outside key
        // handling. The first mark wins.
        if (entry_->pending == X11TextEntry::Finish::kNone)
            entry_->pending = X11TextEntry::Finish::kCommit;
        break;
    case X11TextEntry::KeyResult::kCancel:
        if (entry_->pending == X11TextEntry::Finish::kNone)
            entry_->pending = X11TextEntry::Finish::kCancel;
        break;
    case X11TextEntry::KeyResult::kPaste: {
        std::string text;
        if (ReadClipboardText(text) && entry_ && entry_->InsertUtf8(text))
            PresentArea(entry_->Box());
        break;
    }
    case X11TextEntry::KeyResult::kChanged:
        PresentArea(entry_->Box());
        break;
    case X11TextEntry::KeyResult::kIgnored:
        break;
    }
}

// For example, a grab by our own menu arrives as NotifyGrab and leaves the entry open. A real loss
// of focus to another window commits the entry.
void EditorX11::HandleFocusOut(const XFocusChangeEvent& event) {
    // Grabs (our own menus among them) move the focus only for a moment, and the pointer's
    // comings and goings are not the keyboard's.
    const bool real = event.mode == NotifyNormal || event.mode == NotifyWhileGrabbed;
    if (entry_ && real && event.detail != NotifyPointer && event.detail != NotifyInferior &&
        entry_->pending == X11TextEntry::Finish::kNone)
        entry_->pending = X11TextEntry::Finish::kCommit;
}

// ---- modal loops ------------------------------------------------------------------------------

bool EditorX11::RunModal(ModalClient& client) {
    // The scope defers a close during the loop. A false return tells callers to drop whatever the
    // client chose.
    HandlingScope handling(*this);
    Display* display = connection_->display();
    while (!client.Finished()) {
        if (Gone() || closeRequested_)
            return false;
        for (int handled = 0;
             handled < kMaxEventsPerIdle && !client.Finished() && !Gone() && XPending(display) > 0;
             ++handled) {
            XEvent event;
            XNextEvent(display, &event);
            if (const Time time = TimeOf(event); time != CurrentTime)
                lastEventTime_ = time;
            // Any release, including one on a menu window, is recorded, so HandleButtonPress ends
            // the gesture with its own MouseUp.
            if (event.type == ButtonRelease)
                releaseSwallowed_ = true;
            if (!client.HandleEvent(event))
                HandleEventWhileModal(event);
        }
        // Idle runs on every pass, even without events; for ChildWaiter it reads output and checks
        // for an exit.
        client.Idle();
        if (client.Finished())
            break;
        if (Gone() || closeRequested_)
            return false;
        // The editor keeps following automation behind the menu or dialog.
        if (TickDue())
            RunRedrawCycle();
        XFlush(display);
        const auto untilTick = std::chrono::duration_cast<std::chrono::milliseconds>(
            lastTick_ + tickPeriod_ - std::chrono::steady_clock::now());
        // The wait is the time left until the next tick, kept between 1 and 40 ms. For example, a
        // 40 ms period with 25 ms gone waits 15 ms, and an overdue tick waits 1 ms.
        const int timeout = static_cast<int>(std::clamp<int64_t>(untilTick.count(), 1, 40));
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0},
                           {client.WaitDescriptor(), POLLIN, 0}};
        // With no descriptor from the client, only the X connection is polled.
        const int count = waits[1].fd >= 0 ? 2 : 1;
        if (poll(waits, static_cast<nfds_t>(count), timeout) > 0 && count == 2 &&
            (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            client.DescriptorReady();
    }
    return true;
}

void EditorX11::HandleEventWhileModal(XEvent& event) {
    // Exposes keep the editor painted behind a dialog, and a destroyed window is noticed so the
    // loop ends.
    if (event.xany.window != window_)
        return;
    switch (event.type) {
    case Expose:
        HandleExpose(event.xexpose);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window_) {
            windowGone_ = true;
            open_.store(false, std::memory_order_release);
        }
        break;
    default:
        break; // input for the editor waits for the menu or dialog to end: it is dropped
    }
}

PopupMenu* EditorX11::RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) {
    ReleaseCapture();
    if (!HasWindow() || Gone())
        return nullptr;
    ErrorTrap trap(*connection_);
    Display* display = connection_->display();
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The menu is a window on the root, so the anchor is translated into root coordinates and
    // keeps the rectangle's size.
    if (!XTranslateCoordinates(display, window_, root_, rect.left, rect.top, &rootX, &rootY,
                               &child))
        return nullptr;
    const ScreenRect anchor{rootX, rootY, rootX + rect.Width(), rootY + rect.Height()};
    PopupMenu* chosen = nullptr;
    {
        MenuSession session(display, root_, screenWidth_, screenHeight_, menu, anchor);
        if (session.Open() && RunModal(session))
            chosen = session.Result();
    }
    doubleClick_.Reset();
    // A window lost during the menu gives null even when an item was picked.
    return Gone() ? nullptr : chosen;
}

int EditorX11::ShowMessage(const std::string& text, const std::string& caption, int style) {
    if (!HasWindow() || Gone())
        return messagebox::kNoAnswer;
    // The trap also covers the window-tree queries of DialogOwner.
    ErrorTrap trap(*connection_);
    const DialogProgram tool = FindDialogTool();
    if (tool.tool != DialogTool::kNone) {
        ChildProcess child;
        if (child.Start(tool.path,
                        MessageArguments(tool.tool, text, caption, style, DialogOwner()))) {
            WaitForChild(child);
            // When the window went away first, the child was stopped and its result does not
            // count.
            if (child.Done())
                return MessageAnswer(tool.tool, style, child.ExitStatus(), child.Output());
            return messagebox::kNoAnswer;
        }
    }
    // No tool (or it would not start): the box is ours, drawn over the editor.
    X11MessageBox box(text, caption, style, Width(), Height());
    MessageBoxClient client(*this, box);
    // PresentArea draws the box over the controls while this is set. The box lives on this stack
    // frame, so the pointer is cleared before returning.
    messageBox_ = &box;
    // No event time belongs to this call, so the focus request uses CurrentTime.
    TakeFocus(CurrentTime);
    PresentArea(box.Box());
    const bool answered = RunModal(client);
    messageBox_ = nullptr;
    if (!Gone())
        PresentArea(box.Box());
    doubleClick_.Reset();
    return answered ? client.Answer() : messagebox::kNoAnswer;
}

std::optional<std::string> EditorX11::ChooseFile(const FileDialogRequest& request) {
    if (!HasWindow() || Gone())
        return std::nullopt;
    const DialogProgram tool = FindDialogTool();
    // With no tool, ShowMessage also uses our own drawn box to say so, and no file is chosen.
    if (tool.tool == DialogTool::kNone) {
        ShowMessage(kNoFileDialogText, kNoFileDialogCaption,
                    messagebox::kOk | messagebox::kIconError);
        return std::nullopt;
    }
    ErrorTrap trap(*connection_);
    // An empty folder in the request starts the dialog in the user's desktop folder.
    const std::string folder = request.folder.empty() ? DesktopFolder() : request.folder;
    ChildProcess child;
    if (!child.Start(tool.path, FileArguments(tool.tool, request, folder, DialogOwner())))
        return std::nullopt;
    WaitForChild(child);
    if (!child.Done())
        return std::nullopt;
    return FileAnswer(child.ExitStatus(), child.Output());
}

void EditorX11::WaitForChild(ChildProcess& child) {
    ChildWaiter waiter(child);
    // The editor going away takes the dialog with it (ChildProcess ends it).
    if (!RunModal(waiter))
        child.Stop();
    // The click that opened the dialog cannot pair with the next click.
    doubleClick_.Reset();
}

Window EditorX11::DialogOwner() {
    Display* display = connection_->display();
    // The atom is only looked up, never created. When no client has made it, None skips the
    // property test and the walk ends at the host's top-level window.
    const Atom managed = XInternAtom(display, "WM_STATE", True);
    Window current = parent_;
    Window topLevel = parent_;
    // The walk climbs from the host's window towards the root, going at most 64 levels. For
    // example, host window H under frame F under the root, with no WM_STATE on either: topLevel
    // becomes H, then F, and the walk stops at the root and returns F.
    for (int depth = 0; current && current != root_ && depth < 64; ++depth) {
        if (managed != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // A read of length 0 only tests whether the property is there: its type is None when
            // it is absent.
            const bool has =
                XGetWindowProperty(display, current, managed, 0, 0, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                type != None;
            if (data)
                XFree(data);
            if (has)
                return current;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &childCount))
            break;
        if (children)
            XFree(children);
        topLevel = current;
        current = parent;
    }
    return topLevel;
}

bool EditorX11::ReadClipboardText(std::string& text) {
    text.clear();
    if (!HasWindow() || Gone())
        return false;
    ErrorTrap trap(*connection_);
    // The last input time is the time of the selection request, and the wait for the owner's
    // answer is bounded by kClipboardTimeout.
    return ReadClipboard(*connection_, window_, lastEventTime_, text, kClipboardTimeout);
}

// ---- text entry -------------------------------------------------------------------------------

void EditorX11::StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                               const std::string& text, Parameter* parameter) {
    // A second entry while one is open is refused. The entry's length limit is the control's
    // textEntryLength.
    if (!control || entry_ || !HasWindow() || Gone())
        return;
    entry_ = std::make_unique<X11TextEntry>(control, parameter, style, rect, text,
                                            control->textEntryLength);
    ErrorTrap trap(*connection_);
    // The focus goes to our window so keys reach the entry; the last input time keeps a stale
    // focus request from winning.
    TakeFocus(lastEventTime_);
    doubleClick_.Reset();
    PresentArea(entry_->Box());
}

// Drops the entry without calling FinishTextEntry, so no commit and no cancel is reported.
void EditorX11::AbortTextEntry() { entry_.reset(); }

void EditorX11::FinishEntry(bool commit) {
    // Moved out first, so entry_ is already null when the area is presented, which repaints it
    // without the entry. The local pointer keeps the text alive through FinishTextEntry.
    const std::unique_ptr<X11TextEntry> finished = std::move(entry_);
    PresentArea(finished->Box());
    FinishTextEntry(finished->EntryControl(), finished->EntryParameter(), finished->Text(), commit);
}

// ---- pixels -----------------------------------------------------------------------------------

bool EditorX11::PresentArea(const ScreenRect& area) {
    // Returns false when nothing could be shown, and true when the area lies entirely outside the
    // back buffer. For example, with a 400×300 buffer the area (390,290,420,320) is shown as
    // (390,290,400,300).
    Bitmap* back = BackBuffer();
    if (!HasWindow() || Gone() || !back || back->Empty())
        return false;
    const ScreenRect shown = Intersect(area, ScreenRect{0, 0, back->Width(), back->Height()});
    if (shown.Empty())
        return true;
    ErrorTrap trap(*connection_);
    Display* display = connection_->display();
    const bool entryShows = entry_ && !Intersect(entry_->Box(), shown).Empty();
    const bool boxShows = messageBox_ && !Intersect(messageBox_->Box(), shown).Empty();
    if (!entryShows && !boxShows)
        return PutArea(display, window_, gc_, layout_, *back, shown);

    // What lies over the controls is drawn on a copy, so the back buffer stays the controls'.
    if (!frame_)
        frame_ = std::make_unique<MemBitmap>();
    if (frame_->Width() != back->Width() || frame_->Height() != back->Height())
        frame_->Resize(back->Width(), back->Height());
    // Also returns false when the resize could not make the copy.
    if (frame_->Empty())
        return false;
    const BlitRect source{shown.left, shown.top, shown.right, shown.bottom};
    // Only the shown area is copied, and the entry and box are drawn clipped to it.
    BlitImage(frame_.get(), back, shown.left, shown.top, &source, 1.0f, kBlitCopy);
    if (entryShows)
        entry_->Draw(*frame_, shown);
    if (boxShows)
        messageBox_->Draw(*frame_, shown);
    return PutArea(display, window_, gc_, layout_, *frame_, shown);
}

} // namespace tarvo::platform::x11

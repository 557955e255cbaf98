#pragma once
// The editor in an X11 window: a child of the host's window (its id given at editor open) on a
// connection of our own, opened at open and closed at close. X has no timer for us and we start
// no thread, so everything happens in the host's editor-idle calls (IdleFromHost): our events
// are read and translated into the editor's events there, and the 40 ms redraw cycle runs there,
// presenting the dirty rectangle of the back buffer with XPutImage. Pop-up menus and message
// boxes are drawn by us and run modally on our connection; file dialogs and, when installed,
// message boxes come from zenity or kdialog.
//
// Lifecycle: AttachWindow opens (a second open without a close reopens at the same place),
// DetachWindow closes; a host that destroys its window first, or a server that goes away, is
// noticed at the next idle call and everything of ours is released then.
//
// Threads: the host's UI thread, except HasWindow (any thread) and what Editor allows.

#include "editor/Editor.h"
#include "editor/draw/Bitmap.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/X11Modal.h"
#include "platform/linux/X11Pixels.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace tarvo::platform::x11 {

class ChildProcess;
class X11MessageBox;
class X11TextEntry;

class EditorX11 : public Editor {
public:
    static constexpr auto kClipboardTimeout = std::chrono::milliseconds(1000);
    static constexpr int kMaxEventsPerIdle = 2000; // so a flood of motion cannot hold the host

    EditorX11(PluginCore* plugin, int32_t width, int32_t height, int32_t frameRate);
    ~EditorX11() override;

    bool PresentArea(const ScreenRect& area) override;
    void AbortTextEntry() override;
    void ChangeEditorSize(int32_t width, int32_t height) override;
    bool HasWindow() const override { return open_.load(std::memory_order_acquire); }
    const char* BackendName() const override { return "X11"; }
    int ShowMessage(const std::string& text, const std::string& caption, int style) override;
    PopupMenu* RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) override;
    void StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                        const std::string& text, Parameter* parameter) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    // `parentWindow` is the host's X window id. False for none, for an id the server does not
    // know, without a display, or when the window cannot be made.
    bool AttachWindow(void* parentWindow) override;
    void DetachWindow() override;
    void* WindowHandle() const override;
    void IdleFromHost() override;
    bool ReadClipboardText(std::string& text) override;

    // The open entry, or null (tests).
    X11TextEntry* Entry() const { return entry_.get(); }

    static constexpr const char* kNoFileDialogCaption = "Tarvo";
    static constexpr const char* kNoFileDialogText =
        "Files are chosen with zenity or kdialog, and neither is installed.";

private:
    class HandlingScope;
    class MessageBoxClient;
    class ChildWaiter;

    // Whether our window is no more (destroyed with the host's, or the server went away).
    bool Gone() const;
    // Frees the window, its resources and the connection; the editor is closed afterwards.
    void TearDown();
    // Runs `client` until it finishes; false when the window went away first.
    bool RunModal(ModalClient& client);
    void HandleEvent(XEvent& event);
    void HandleEventWhileModal(XEvent& event);
    void HandleExpose(const XExposeEvent& event);
    void HandleButtonPress(const XButtonEvent& event);
    void HandleButtonRelease(const XButtonEvent& event);
    void HandleMotion(XMotionEvent event);
    void HandleKey(XKeyEvent& event);
    void HandleEntryKey(XKeyEvent& event);
    void HandleFocusOut(const XFocusChangeEvent& event);
    // Unhandled keys go on to the host's window, as the host would have had them without us.
    void ForwardKey(const XKeyEvent& event);
    void RunRedrawCycle();
    bool TickDue() const;
    void FinishEntry(bool commit);
    // The host window that dialogs belong to: the nearest ancestor the window manager manages,
    // else the host's top-level window.
    Window DialogOwner();
    void WaitForChild(ChildProcess& child);
    void TakeFocus(Time time);

    std::unique_ptr<Connection> connection_;
    Window window_ = 0;
    Window parent_ = 0;
    Window root_ = 0;
    GC gc_ = nullptr;
    VisualLayout layout_;
    int32_t screenWidth_ = 0;
    int32_t screenHeight_ = 0;
    std::atomic<bool> open_{false};
    bool windowGone_ = false;
    // A close asked for while our own event handling runs; carried out when it returns.
    bool closeRequested_ = false;
    int handlingDepth_ = 0;
    std::chrono::steady_clock::duration tickPeriod_;
    std::chrono::steady_clock::time_point lastTick_{};
    DoubleClickDetector doubleClick_;
    ScreenRect pendingExpose_;
    std::unique_ptr<X11TextEntry> entry_;
    X11MessageBox* messageBox_ = nullptr; // shown while ShowMessage runs
    std::unique_ptr<Bitmap> frame_;       // back buffer with the entry or box drawn over it
    bool releaseSwallowed_ = false;       // a modal loop took a button release
    Time lastEventTime_ = CurrentTime;
};

} // namespace tarvo::platform::x11

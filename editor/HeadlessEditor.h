#pragma once
// The editor without a window: everything above the window (controls, drawing, events) runs as
// in a host, and the window's services answer from a script. The render tool and the tests use
// it; the plug-in uses it until a window backend exists for the system. UI thread only.

#include "editor/Editor.h"

#include <deque>
#include <string>
#include <vector>

namespace tarvo {

class HeadlessEditor : public Editor {
public:
    using Editor::Editor;

    // Process-wide: instruments made from now on get a headless editor instead of the system's
    // window editor (off-screen rendering, tests). Any thread.
    static void UseForNewInstances(bool on);
    static bool UsedForNewInstances();

    // A pretend window: while "open", dialogs and menus answer from the script below; while
    // closed they answer as without a window. AttachWindow opens it only for a non-null parent
    // and when `acceptParents` is set (the plug-in leaves it off: no window system to show one).
    bool open = false;
    bool acceptParents = false;
    bool HasWindow() const override { return open; }
    const char* BackendName() const override { return "Headless"; }
    bool AttachWindow(void* parentWindow) override;
    void DetachWindow() override;

    // ---- the script
    // ------------------------------------------------------------------------------- Pop-up menus:
    // each shown menu is recorded (its display texts and flags, depth-first with submenus indented
    // by "  "), and the front choice, a depth-first item number, answers it; an empty queue or -1
    // dismisses. Lines follow the item numbers, so lines[n] is item n. A choice the user could not
    // click (a separator, a grayed or disabled item, a submenu's own item, a number past the end)
    // dismisses the menu as well.
    std::deque<int32_t> menuChoices;
    struct ShownMenu {
        std::vector<std::string> lines; // "text" or "  text" for submenu items; flags below
        std::vector<int32_t> flags;
        ScreenRect rect;
    };
    std::vector<ShownMenu> shownMenus;
    PopupMenu* RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) override;

    // Text entry: the open entry, if any. TypeIntoEntry filters characters as the entry does
    // (digits, signs and a point for parameters); FinishEntry commits or cancels.
    struct OpenEntry {
        Control* control = nullptr;
        Parameter* parameter = nullptr;
        ScreenRect rect;
        std::string text;
        int32_t limit = 0;
    };
    std::optional<OpenEntry> entry;
    void StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                        const std::string& text, Parameter* parameter) override;
    // A backspace ("\b") removes the last character, as it does in a real entry.
    void TypeIntoEntry(const std::string& characters, bool replace = true);
    void FinishEntry(bool commit);
    // Drops the open entry without committing (the controls are going away).
    void AbortTextEntry() override { entry.reset(); }

    // Message boxes: answers in order (an empty queue answers kNoAnswer); each shown text kept.
    std::deque<int> messageAnswers;
    struct ShownMessage {
        std::string text, caption;
        int style;
    };
    std::vector<ShownMessage> shownMessages;
    int ShowMessage(const std::string& text, const std::string& caption, int style) override;

    // File dialogs: answers in order (nothing = cancel); each request kept.
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<FileDialogRequest> fileRequests;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;

    std::vector<std::string> openedAddresses;
    bool OpenWebAddress(const std::string& address, const std::string& caption,
                        const char* confirmation, const char* errorText) override;

    std::vector<ScreenRect> presented;
    bool PresentArea(const ScreenRect& area) override;
};

} // namespace tarvo

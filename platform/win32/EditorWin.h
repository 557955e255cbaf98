#pragma once
// The editor in a Windows window: a child of the host's window showing the back buffer, a 40 ms
// timer that repaints what changed, mouse and key messages turned into editor events, and the
// system's pop-up menus, in-place text entry and dialogs.
//
// Threads: everything here runs on the host's user-interface thread, the thread that opens the
// window (the editor's base class says what other threads may call). The window class is shared
// by every editor of the process and registered while at least one window exists.

#include "editor/Editor.h"
#include "platform/win32/Win32TextEntry.h"

#include <windows.h>

namespace tarvo {

class EditorWin : public Editor {
public:
    static constexpr wchar_t kWindowClassName[] = L"TarvoEditorWindow";
    static constexpr UINT_PTR kRedrawTimerId = 2;

    EditorWin(PluginCore* plugin, int32_t width, int32_t height, int32_t frameRate);
    // Closes the window if it is still open.
    ~EditorWin() override;

    bool PresentArea(const ScreenRect& area) override;
    void AbortTextEntry() override;
    void ChangeEditorSize(int32_t width, int32_t height) override;
    bool HasWindow() const override { return window_ != nullptr; }
    const char* BackendName() const override { return "Windows GDI"; }
    int ShowMessage(const std::string& text, const std::string& caption, int style) override;
    PopupMenu* RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) override;
    void StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                        const std::string& text, Parameter* parameter) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    bool OpenWebAddress(const std::string& address, const std::string& caption,
                        const char* confirmation, const char* errorText) override;
    // `parentWindow` is the host's HWND. A second open without a close moves the window to the
    // new parent at the same place. False for a null or destroyed parent, or when the system
    // refuses the window.
    bool AttachWindow(void* parentWindow) override;
    void DetachWindow() override;
    void* WindowHandle() const override { return window_; }
    bool ReadClipboardText(std::string& text) override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    void RedrawTick();
    // Carries out the commit or cancel the entry recorded.
    void CompleteTextEntry();
    void PassKeyToHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window is going away, whoever destroys it (our close, or the host destroying its own
    // window first): no timer, no object pointer and no class hold may outlive it.
    void WindowDestroyed(HWND window);
    // Ends this editor's part in the window class's count, once.
    void LetGoOfWindowClass();
    // The top-level window of the host that owns our message boxes.
    HWND OwnerWindow();

    HINSTANCE module_;
    HWND window_ = nullptr;
    Win32TextEntry entry_;
    // Set while WM_PAINT runs: PresentArea then also validates through the paint structure.
    bool painting_ = false;
    // This editor counts in the process-wide hold on the window class.
    bool holdsWindowClass_ = false;
};

} // namespace tarvo

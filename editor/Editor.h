#pragma once
// The editor: an ordered list of controls drawn into one off-screen back buffer, the binding of
// controls to the plug-in's parameters, and the dispatch of mouse and key events. A window
// backend derives from it (Windows, X11) and supplies the window, menus, text entry and dialogs;
// `HeadlessEditor` supplies them without a window, for tests and off-screen rendering.
//
// Threads. Controls belong to the host's user-interface thread: events, drawing and the timer
// tick run there. Two entry points may be called from any thread (host automation arrives on the
// audio thread with the instance mutex held): `ParameterFromCore` and `Control::RequestRedraw`.
// They only leave word for the UI thread, which applies them at its next event or tick, so no
// control is ever touched by two threads. Drawing reads parameter values and holds the instance
// mutex while it paints; events do not hold it (menus and dialogs are modal and may run long),
// the core takes it when an event changes a parameter.

#include "editor/Control.h"
#include "editor/Dialogs.h"
#include "editor/FrameImage.h"
#include "editor/PopupMenu.h"
#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"
#include "editor/draw/Bitmap.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvo {

class Parameter;
class PluginCore;

// Key codes handed to `KeyDown`: space 0, up 1, down 2, left 3, right 4, digits 5..14, letters
// 15..40.
namespace editorkey {
static constexpr int32_t kSpace = 0;
static constexpr int32_t kUp = 1;
static constexpr int32_t kDown = 2;
static constexpr int32_t kLeft = 3;
static constexpr int32_t kRight = 4;
static constexpr int32_t kDigit0 = 5;
static constexpr int32_t kLetterA = 15;
} // namespace editorkey

class Editor : public MessageDialog, public FileDialog {
public:
    static constexpr int32_t kDefaultWidth = 1096;
    static constexpr int32_t kDefaultHeight = 586;
    static constexpr int32_t kDefaultFrameRate = 25; // redraws per second: a 40 ms timer
    static constexpr int32_t kQuietTicksBeforeIdle = 20;
    static constexpr int32_t kMaxEntryCommitChars = 31; // a parameter entry's text, at most

    Editor(PluginCore* plugin, int32_t width = kDefaultWidth, int32_t height = kDefaultHeight,
           int32_t frameRate = kDefaultFrameRate);
    ~Editor() override;

    // ---- window side: the backend's operations (base: no window) -------------------------------
    virtual bool PresentArea(const ScreenRect& area);
    // Places the text's extent in `rect` by the style's alignment.
    virtual void MeasureText(TextStyle& style, const std::string& text, ScreenRect& rect);
    virtual void AbortTextEntry() {}
    // Destroys every control and remakes the drawing surfaces at the new size.
    virtual void ChangeEditorSize(int32_t width, int32_t height);
    virtual bool HasWindow() const { return false; }
    virtual const char* BackendName() const { return ""; }
    // MessageDialog: messagebox::kNoAnswer without a window.
    int ShowMessage(const std::string& text, const std::string& caption, int style) override;
    // Shows `menu` under `rect` (left, bottom); the menu that holds the chosen item, with its
    // `chosen` set, or null when dismissed. Drops the mouse capture first.
    virtual PopupMenu* RunPopupMenu(PopupMenu& menu, const ScreenRect& rect);
    // An in-place text entry over `rect`. With a parameter the committed text becomes its value
    // (digits, signs and, for continuous parameters, a point); without one the control gets the
    // text through AcceptEntryText. Nothing happens while another entry is open.
    virtual void StartTextEntry(Control* control, const TextStyle& style, const ScreenRect& rect,
                                const std::string& text, Parameter* parameter);
    // FileDialog: nothing without a window.
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    // With a confirmation text, asks first; the error text is shown when the address cannot be
    // opened. False when not opened.
    virtual bool OpenWebAddress(const std::string& address, const std::string& caption,
                                const char* confirmation, const char* errorText);
    // Opens as a child of the host's window; false when that fails (base: no window system).
    virtual bool AttachWindow(void* parentWindow);
    virtual void DetachWindow();
    virtual void* WindowHandle() const { return nullptr; }
    // The host's editor-idle call (UI thread, without the instance mutex): a backend whose
    // window system has no timer of its own pumps its events and runs the redraw cycle here.
    virtual void IdleFromHost() {}
    virtual bool ReadClipboardText(std::string& text);
    // A skin image from the library's resources (only names ending in ".png", any case).
    virtual std::unique_ptr<Bitmap> LoadSkinImage(int32_t resourceId, const char* fileName);

    // ---- the core's side ------------------------------------------------------------------------
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t FrameRate() const { return frameRate_; }
    PluginCore* Plugin() const { return plugin_; }
    // Any thread: leaves the value for every control bound to `index` (normalised unless
    // `normalized` is false, then converted with the parameter's ValueToNormalized).
    void ParameterFromCore(int32_t index, double value, bool normalized);
    // The back buffer and spare bitmap at the editor size; applies values left so far.
    void CreateSurfaces();

    // ---- controls and drawing (UI thread) -------------------------------------------------------
    // Skin image `id` from the process-wide cache, loaded (LoadSkinImage) and stored when absent;
    // null when it cannot be loaded.
    Bitmap* SkinImage(int32_t id, const char* fileName);
    // Image 101 as a copy-blended bitmap control at index 0 (a placeholder without the image).
    void AttachBackground(int32_t imageId = 101, const char* fileName = "resources/img/back.png");
    // Appends; the editor owns the control. Returns it.
    Control* AttachControl(std::unique_ptr<Control> control);
    size_t ControlCount() const { return controls_.size(); }
    Control* ControlAt(size_t index) const;
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

    void DrawFrame(const FrameImage& image, const ScreenRect& rect, int32_t frame,
                   const BlendSpec* blend);
    void DrawImageAt(const FrameImage& image, const ScreenRect& rect, int32_t sourceX,
                     int32_t sourceY, const BlendSpec* blend);
    // Draws `text` from the top of `rect` in the style (font made on first use); false when no
    // font could be had. Empty text draws nothing and succeeds.
    bool DrawText(TextStyle& style, const std::string& text, const ScreenRect& rect);

    // Timer: applies pending values and redraw requests, then gathers the union of the controls
    // that need drawing. Not dirty: counts a quiet tick, and after more than 20 of them calls the
    // plug-in's IdleTick.
    bool DirtyCheck(ScreenRect& area);
    // Paints every visible control meeting `area`, marks them clean, presents what was drawn:
    // `area`, grown over every control whose text reaches into it. Holds the instance mutex
    // while painting.
    void Draw(const ScreenRect& area);
    // One timer tick without a window system's repaint: DirtyCheck, then Draw of the union.
    // Returns whether anything was drawn.
    bool Tick();
    // Draws the whole editor (after marking every control dirty).
    void DrawAll();
    void MarkAllDirty();
    // Applies the values and redraw requests other threads left.
    void ApplyPendingUpdates();

    Bitmap* BackBuffer() const { return backBuffer_.get(); }
    const ScreenRect& CurrentDrawingRect() const { return drawingRect_; }

    // ---- events (UI thread; the backend translates its messages into these) ---------------------
    void MouseDown(int32_t x, int32_t y, const MouseModifiers& modifiers);
    void MouseUp(int32_t x, int32_t y, const MouseModifiers& modifiers);
    // Only for a control holding the mouse, and only when the position moved.
    void MouseDrag(int32_t x, int32_t y, const MouseModifiers& modifiers);
    // True when the control took the mouse (double click as press).
    bool DoubleClick(int32_t x, int32_t y, const MouseModifiers& modifiers);
    void Wheel(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps);
    bool KeyDown(int32_t x, int32_t y, int32_t key);
    // The control under (x, y) as events see it (hidden and grayed skipped), -1 for none.
    int32_t HitTest(int32_t x, int32_t y) const;
    int32_t CapturedControl() const { return captured_; }
    void ReleaseCapture() { captured_ = -1; }

    // Finishes a text entry for `control`: with `commit`, a bound parameter gets `text` as its
    // value (an enumeration by display text, else a decimal number, negated for negate-display
    // parameters), an unbound control gets the text through AcceptEntryText.
    void FinishTextEntry(Control* control, Parameter* parameter, const std::string& text,
                         bool commit);

    Control* keyCatcher = nullptr;
    bool mouseOverHandling = false;
    bool strictDrawing = true;
    bool tooltips = false;
    // Off: DrawText draws nothing (the screenshot comparison tells text pixels from the rest).
    bool drawTexts = true;

protected:
    void DestroyControls();

private:
    static constexpr int kMaxParameters = 256;
    // Pixels a text may reach past its measured extent (glyph overhang, anti-aliased edges).
    static constexpr int32_t kTextOverhang = 2;

    // The control's rect, with its texts as last painted.
    ScreenRect BoundsOf(const Control& control) const;

    PluginCore* plugin_;
    std::vector<std::unique_ptr<Control>> controls_;
    ScreenRect drawingRect_;
    std::unique_ptr<Bitmap> backBuffer_;
    std::unique_ptr<Bitmap> spareBitmap_;
    int32_t width_;
    int32_t height_;
    int32_t frameRate_;
    int32_t captured_ = -1;
    int32_t hovered_ = -1;
    int32_t lastMouseX_ = 0;
    int32_t lastMouseY_ = 0;
    int32_t quietTicks_ = 0;
    // The rect and texts of every control that drew text at its last paint (a knob's value text
    // lies under its rect). Texts are drawn unclipped, so redraws take such a control in whole:
    // no text is ever drawn over its old self, nor left stale on the screen.
    std::unordered_map<const Control*, ScreenRect> textBounds_;
    ScreenRect paintingBounds_;
    bool painting_ = false;
    bool paintedText_ = false;
    // Values left by other threads: the newest normalised value of each parameter.
    std::array<std::atomic<double>, kMaxParameters> pendingValues_{};
    std::array<std::atomic<bool>, kMaxParameters> pendingFlags_{};
    std::atomic<bool> anyPending_{false};
};

} // namespace tarvo

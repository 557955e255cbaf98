#pragma once
// One control of the editor: a rectangle of the back buffer it draws, the mouse events it reacts
// to, and usually one parameter of the plug-in it is bound to (normalised value 0..1).
//
// Threads: everything here runs on the host's user-interface thread, except `RequestRedraw`,
// which any thread may call (the instrument asks for redraws from inside parameter changes).

#include "editor/FrameImage.h"
#include "editor/MouseModifiers.h"
#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

class Editor;
class PluginCore;
class TextControl;

// Controls without a parameter carry a negative number; the editor sends no gesture for them.
namespace controlid {
static constexpr int32_t kNone = -1;
static constexpr int32_t kPreviousProgram = -107;
static constexpr int32_t kNextProgram = -108;
static constexpr int32_t kOptions = -109;
static constexpr int32_t kLearn = -110;
} // namespace controlid

class Control {
public:
    Control(PluginCore* plugin, const ScreenRect& rect, int32_t parameter, BlendSpec blend);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    // ---- virtual operations, in slot order ----------------------------------------------------
    // Any button unless a class says otherwise. The base does nothing (its right-button typed-
    // value prompt is switched off on every control of this editor).
    virtual void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers);
    virtual void ReleaseAt(int32_t x, int32_t y, const MouseModifiers& modifiers);
    virtual void DragBy(int32_t x, int32_t y, int32_t dx, int32_t dy,
                        const MouseModifiers& modifiers);
    // Back to the default value (when there is one), pushed to the core.
    virtual void DoubleClickAt(int32_t x, int32_t y, const MouseModifiers& modifiers);
    virtual void WheelAt(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps);
    virtual bool KeyAt(int32_t x, int32_t y, int32_t key);
    virtual void HoverAt(int32_t x, int32_t y, const MouseModifiers& modifiers);
    virtual void HoverEnd();
    // Draws into the editor's back buffer (clipped to the editor's current drawing rectangle).
    virtual bool Paint(Editor& editor) = 0;
    // A value from the core (host automation, program load). The first one becomes the default
    // when the control has none.
    virtual void ApplyHostValue(double normalized);
    // A value chosen by the user: stored, pushed to the core.
    virtual void ApplyUserValue(double normalized);
    // The text of a finished text entry that this control started without a parameter.
    virtual void AcceptEntryText(const std::string& text);
    virtual void SetHidden(bool hidden);
    virtual void SetGrayed(bool grayed);
    virtual bool Contains(int32_t x, int32_t y) const;
    // Clamps the value, marks the control for drawing and, with `push`, sends the value to the
    // bound parameter (SetParameterFromEditor).
    virtual void MarkDirty(bool push);
    // After a redraw: dirty = redraw pending; redraw pending = false.
    virtual void MarkClean();
    virtual bool NeedsRedraw() const;
    virtual void EmptyHook() {}
    virtual void ApplyAuxHostValue(int32_t auxIndex, double normalized);

    // ---- any thread -----------------------------------------------------------------------------
    // Asks for a redraw at the editor's next timer tick (MarkDirty without push there).
    void RequestRedraw() { redrawRequested_.store(true, std::memory_order_relaxed); }
    // UI thread: takes a pending request; true when there was one.
    bool TakeRedrawRequest() { return redrawRequested_.exchange(false, std::memory_order_relaxed); }

    // ---- fields ---------------------------------------------------------------------------------
    struct AuxParameter {
        double value = 0.0;
        int32_t parameter = -1;
    };

    int32_t textEntryLength = 7; // characters a text entry started by this control accepts
    TextStyle textStyle;
    PluginCore* plugin = nullptr;
    ScreenRect rect;
    ScreenRect targetRect; // hit area
    int32_t parameter = -1;
    std::vector<AuxParameter> auxParameters;
    double value = 0.0;
    double defaultValue = -1.0; // < 0: none yet
    double lowerClamp = 0.0;
    double upperClamp = 1.0;
    bool dirty = true;
    bool hidden = false;
    bool grayed = false;
    bool redrawPending = false;
    bool promptDisabled = true;
    bool doubleClickAsPress = false;
    bool mouseOverWhenGrayed = false;
    BlendSpec blend;
    TextControl* valueDisplay = nullptr; // not owned; no control of this editor sets one
    TextControl* nameDisplay = nullptr;
    std::string tooltip;

    // The editor this control belongs to (through the plug-in), or null.
    Editor* OwnerEditor() const;

private:
    std::atomic<bool> redrawRequested_{false};
};

} // namespace tarvo

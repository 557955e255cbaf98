// Values and redraw requests reaching the controls from the core, and the timer's side of the
// editor: which area it redraws and when the plug-in gets its idle call.

#include "editor/controls/KnobControl.h"
#include "editor/controls/TextControl.h"
#include "tests/support/EditorTestPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tarvo {
namespace {

using test::EditorTestPlugin;

// Counts its paints; draws nothing.
class CountingControl : public Control {
public:
    CountingControl(PluginCore* plugin, const ScreenRect& rect, int32_t parameter)
        : Control(plugin, rect, parameter, BlendSpec{}) {}
    // Paint only counts the call, so the paint count is exactly the number of times the editor
    // chose this control.
    bool Paint(Editor&) override {
        ++paints;
        return true;
    }
    int paints = 0;
};

// Brings every control to rest: drawn, nothing pending.
void Settle(Editor& editor) {
    // Tick runs a fixed three times rather than until it returns false.
    // AChangeDuringARedrawIsDrawnOnceMore shows that one change can take two drawing ticks.
    for (int i = 0; i < 3; ++i)
        editor.Tick();
}

TEST(EditorUpdates, ValuesFromOtherThreadsWaitForTheNextTick) {
    EditorTestPlugin plugin;
    auto* cutoff = plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, EditorTestPlugin::kCutoff);
    auto* voices =
        plugin.Add<CountingControl>(ScreenRect{20, 0, 30, 10}, EditorTestPlugin::kVoices);
    auto* twin = plugin.Add<CountingControl>(ScreenRect{40, 0, 50, 10}, EditorTestPlugin::kVoices);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    EXPECT_EQ(cutoff->value, 0.5); // delivered when the surfaces were made
    Settle(editor);

    // The thread holds the plug-in's own mutex, as an audio thread would. The editor must only
    // queue these calls, as the checks after the join show.
    std::thread audio([&] {
        PlugLock lock(plugin.Mutex());
        // In these tests the last argument true passes a normalized value and false a plain one,
        // so 16 voices arrive as 1.0 on both kVoices controls.
        editor.ParameterFromCore(EditorTestPlugin::kCutoff, 0.1, true);
        editor.ParameterFromCore(EditorTestPlugin::kCutoff, 0.2, true); // only the newest counts
        editor.ParameterFromCore(EditorTestPlugin::kVoices, 16.0, false);
        // NaN for a parameter no control shows, and the ids -1 and 100000 that name no parameter,
        // must not disturb the tick that follows.
        editor.ParameterFromCore(EditorTestPlugin::kWave, std::nan(""), true);
        editor.ParameterFromCore(-1, 0.3, true);
        editor.ParameterFromCore(100000, 0.3, true);
        cutoff->RequestRedraw();
    });
    audio.join();
    // Before the editor thread ticks, neither the value nor the redraw request has taken effect.
    EXPECT_EQ(cutoff->value, 0.5);
    EXPECT_FALSE(cutoff->NeedsRedraw());

    // One tick applies every queued value and the redraw request. It presents the union of the
    // three touched rectangles: x spans 0..10, 20..30 and 40..50, giving {0, 0, 50, 10}.
    ASSERT_TRUE(editor.Tick());
    EXPECT_EQ(cutoff->value, 0.2);
    EXPECT_EQ(voices->value, 1.0);
    EXPECT_EQ(twin->value, 1.0);
    EXPECT_EQ(editor.presented.back(), (ScreenRect{0, 0, 50, 10}));
    EXPECT_TRUE(plugin.calls.empty()); // values from the core are not sent back
}

TEST(EditorUpdates, RedrawRequestsAloneMarkTheControlForTheNextTick) {
    EditorTestPlugin plugin;
    auto* a = plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, controlid::kNone);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Settle(editor);
    const int paints = a->paints;
    // This call takes no lock, yet the next tick must still pick up the request.
    std::thread other([a] { a->RequestRedraw(); });
    other.join();
    EXPECT_TRUE(editor.Tick());
    EXPECT_EQ(a->paints, paints + 1);
    EXPECT_FALSE(editor.Tick()); // one request, one redraw
}

TEST(EditorUpdates, DirtyCheckUnitesTheDirtyControlsAndCountsQuietTicks) {
    EditorTestPlugin plugin;
    auto* a = plugin.Add<CountingControl>(ScreenRect{10, 10, 20, 20}, EditorTestPlugin::kCutoff);
    auto* b = plugin.Add<CountingControl>(ScreenRect{50, 30, 60, 80}, EditorTestPlugin::kVoices);
    auto* c = plugin.Add<CountingControl>(ScreenRect{100, 0, 110, 10}, EditorTestPlugin::kWave);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Settle(editor);

    a->MarkDirty(false);
    b->MarkDirty(false);
    ScreenRect area;
    // DirtyCheck reports whether anything needs drawing and, if so, the bounding rectangle of
    // every marked control. {10,10,20,20} and {50,30,60,80} give left 10, top 10, right 60, bottom
    // 80.
    ASSERT_TRUE(editor.DirtyCheck(area));
    EXPECT_EQ(area, (ScreenRect{10, 10, 60, 80}));
    // Drawing just that area leaves out c, at {100, 0, 110, 10}.
    editor.Draw(area);
    EXPECT_EQ(c->paints, 1); // only the first full draw reached it

    // More than 20 quiet ticks in a row give the plug-in its idle call, then the count restarts.
    for (int tick = 1; tick <= 20; ++tick)
        EXPECT_FALSE(editor.DirtyCheck(area));
    // The quiet run counts from the last check that found work: twenty quiet checks are not yet
    // enough, and the twenty-first brings the first idle call.
    EXPECT_EQ(plugin.idleTicks, 0);
    EXPECT_FALSE(editor.DirtyCheck(area));
    EXPECT_EQ(plugin.idleTicks, 1);
    // These ten quiet checks start a new run, which the redraw below cuts short.
    for (int tick = 1; tick <= 10; ++tick)
        editor.DirtyCheck(area);
    c->MarkDirty(false); // a redraw breaks the quiet run
    EXPECT_TRUE(editor.Tick());
    // The count starts over after the drawing tick, so the ten earlier quiet checks are lost.
    // Again twenty checks are not enough, and the twenty-first gives the second idle call.
    for (int tick = 1; tick <= 20; ++tick)
        editor.DirtyCheck(area);
    EXPECT_EQ(plugin.idleTicks, 1);
    editor.DirtyCheck(area);
    EXPECT_EQ(plugin.idleTicks, 2);
}

TEST(EditorUpdates, AChangeDuringARedrawIsDrawnOnceMore) {
    EditorTestPlugin plugin;
    auto* a = plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, EditorTestPlugin::kCutoff);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Settle(editor);
    const int paints = a->paints;
    // One value change makes two ticks in a row paint before Tick reports false again.
    a->ApplyHostValue(0.9);
    EXPECT_TRUE(editor.Tick());
    EXPECT_TRUE(editor.Tick());
    EXPECT_FALSE(editor.Tick());
    EXPECT_EQ(a->paints, paints + 2);
}

TEST(EditorUpdates, APartialRepaintKeepsOtherControlsMarked) {
    EditorTestPlugin plugin;
    auto* inside = plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, controlid::kNone);
    auto* outside = plugin.Add<CountingControl>(ScreenRect{100, 50, 110, 60}, controlid::kNone);
    auto* nowhere = plugin.Add<CountingControl>(ScreenRect{}, controlid::kNone);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Settle(editor);

    inside->MarkDirty(false);
    outside->MarkDirty(false);
    // Drawing an area clears the mark only for controls inside it, so the control at
    // {100,50,110,60} stays marked until a tick draws it.
    editor.Draw({0, 0, 20, 20}); // the window repaints a corner of its own accord
    EXPECT_FALSE(inside->NeedsRedraw());
    EXPECT_TRUE(outside->NeedsRedraw());
    EXPECT_TRUE(editor.Tick());
    EXPECT_FALSE(outside->NeedsRedraw());
    // A control with an empty rectangle is never painted, not even by the first full draw, and is
    // never left marked.
    EXPECT_EQ(nowhere->paints, 0);
    EXPECT_FALSE(nowhere->NeedsRedraw());
}

TEST(EditorUpdates, HiddenControlsAreNotPaintedButTheirAreaIs) {
    EditorTestPlugin plugin;
    auto* below = plugin.Add<CountingControl>(ScreenRect{0, 0, 100, 100}, controlid::kNone);
    auto* knob = plugin.Add<CountingControl>(ScreenRect{10, 10, 20, 20}, EditorTestPlugin::kCutoff);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    Settle(editor);
    const int belowPaints = below->paints;
    const int knobPaints = knob->paints;

    // Hiding marks the knob's area: the tick presents exactly that rectangle and repaints the
    // control beneath it, but not the hidden knob.
    knob->SetHidden(true);
    editor.presented.clear();
    EXPECT_TRUE(editor.Tick());
    EXPECT_EQ(editor.presented.front(), (ScreenRect{10, 10, 20, 20}));
    EXPECT_EQ(below->paints, belowPaints + 1);
    EXPECT_EQ(knob->paints, knobPaints);

    // A full draw skips the hidden knob too.
    editor.DrawAll();
    EXPECT_EQ(knob->paints, knobPaints);
}

TEST(EditorUpdates, AuxiliaryParametersGetTheirOwnValues) {
    EditorTestPlugin plugin;
    auto* pair = plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, EditorTestPlugin::kCutoff);
    // Each entry pairs a value with a parameter id. Both start at 0.0, so whatever Attach writes
    // into them shows.
    pair->auxParameters = {{0.0, EditorTestPlugin::kShift}, {0.0, EditorTestPlugin::kShift}};
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    EXPECT_EQ(pair->value, 0.5);
    // Attach writes kShift's current normalized value, 0.25, into the first entry.
    EXPECT_EQ(pair->auxParameters[0].value, 0.25);
    EXPECT_EQ(pair->auxParameters[1].value, 0.0); // only the first entry for a parameter

    Settle(editor);
    editor.ParameterFromCore(EditorTestPlugin::kShift, 0.25, true); // unchanged: no redraw
    EXPECT_FALSE(editor.Tick());
    // 24.0 as a plain value becomes 0.5 normalized in the auxiliary entry, while the control's own
    // kCutoff value stays 0.5.
    editor.ParameterFromCore(EditorTestPlugin::kShift, 24.0, false);
    EXPECT_TRUE(editor.Tick());
    EXPECT_EQ(pair->auxParameters[0].value, 0.5);
    EXPECT_EQ(pair->value, 0.5);
}

TEST(EditorUpdates, TextControlsRedrawOnlyForANewText) {
    EditorTestPlugin plugin;
    auto* text = plugin.Add<TextControl>(ScreenRect{0, 0, 80, 14}, TextStyle{}, "Init");
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    editor.drawTexts = false; // no fonts needed for this
    Settle(editor);
    // Setting the text the control already shows marks nothing; only a different text gives the
    // next tick something to draw.
    text->SetText("Init");
    EXPECT_FALSE(editor.Tick());
    text->SetText("Bass");
    EXPECT_TRUE(editor.Tick());
    EXPECT_EQ(text->Text(), "Bass");
}

TEST(EditorUpdates, ResizingRemakesTheSurfacesWithoutTheControls) {
    EditorTestPlugin plugin;
    plugin.Add<CountingControl>(ScreenRect{0, 0, 10, 10}, EditorTestPlugin::kCutoff);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    // Pressing inside the control captures it, so the resize below has a capture to clear.
    editor.MouseDown(5, 5, {});
    editor.ChangeEditorSize(200, 100); // the same size: nothing happens
    EXPECT_EQ(editor.ControlCount(), 1u);
    EXPECT_EQ(plugin.resizes, 0);

    // A new size discards every control, drops the capture, makes a back buffer of the new size
    // and tells the plug-in once.
    editor.ChangeEditorSize(300, 120);
    EXPECT_EQ(editor.ControlCount(), 0u);
    EXPECT_EQ(editor.CapturedControl(), -1);
    ASSERT_NE(editor.BackBuffer(), nullptr);
    EXPECT_EQ(editor.BackBuffer()->Width(), 300);
    EXPECT_EQ(editor.BackBuffer()->Height(), 120);
    EXPECT_EQ(plugin.resizes, 1);
    editor.MouseUp(5, 5, {}); // the pressed control is gone: nothing to release
}

} // namespace
} // namespace tarvo

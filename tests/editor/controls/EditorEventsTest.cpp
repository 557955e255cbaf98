// Mouse and key events through the editor's entry points, as a window backend delivers them, and
// what reaches the host: gestures around every change, values clamped before they leave.

#include "editor/controls/ContactControl.h"
#include "editor/controls/StripKnobControl.h"
#include "editor/controls/SwitchControl.h"
#include "tests/support/EditorTestPlugin.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::EditorTestPlugin;
using Call = EditorTestPlugin::Call;
using test::PlainKnob;

constexpr int kStripImage = 9001;  // 5 frames of 32 x 32
constexpr int kSwitchImage = 9002; // 2 frames of 16 x 16
constexpr int kSingleImage = 9003; // 1 frame of 16 x 16
constexpr int kFiveImage = 9004;   // 5 frames of 16 x 16

// From the names and the shift and control cases, the first field is the left button, the third
// shift and the fourth control.
const MouseModifiers kLeft{true, false, false, false, false};
const MouseModifiers kLeftShift{true, false, true, false, false};
const MouseModifiers kLeftControl{true, false, false, true, false};

// Begin and End always carry 0, so a comparison of calls checks a value only on Change.
Call Begin(int index) { return {Call::kBegin, index, 0.0}; }
Call Change(int index, double value) { return {Call::kChange, index, value}; }
Call End(int index) { return {Call::kEnd, index, 0.0}; }

// Remembers keys; claims them when `handles` is set.
class KeyRecorder : public PlainKnob {
public:
    KeyRecorder(PluginCore* plugin, const ScreenRect& rect)
        : PlainKnob(plugin, rect, controlid::kNone, BlendSpec{}, KnobDirection::kVertical, 1.0) {}
    // Records every key, then returns handles to tell the editor whether the key was taken.
    bool KeyAt(int32_t, int32_t, int32_t key) override {
        keys.push_back(key);
        return handles;
    }
    std::vector<int32_t> keys;
    bool handles = true;
};

// Each frame is 32 x 32, so a knob with this strip is 32 pixels high.
FrameImage Strip() { return FrameImage::Of(test::FramedTestImage(kStripImage, 32, 32, 5), 5); }

TEST(EditorEvents, DoubleClickOnAKnobRestoresTheDefaultBetweenGestures) {
    EditorTestPlugin plugin;
    auto* knob = plugin.Add<StripKnobControl>(10, 10, EditorTestPlugin::kCutoff, Strip(),
                                              BlendKind::kAlpha, 4.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    // Before any input the knob holds a default of 0.5.
    ASSERT_EQ(knob->defaultValue, 0.5);

    editor.MouseDown(20, 20, kLeft);
    editor.MouseDrag(20, 4, kLeft); // 16 px up: half a height at gearing 4 is 0.125
    editor.MouseUp(20, 4, kLeft);
    // One drag makes one gesture: Begin, a single Change with the clamped value, then End.
    EXPECT_EQ(plugin.calls, (std::vector<Call>{Begin(0), Change(0, 0.625), End(0)}));

    // What a window delivers for a double click: press, release, double click, release.
    plugin.calls.clear();
    editor.MouseDown(20, 20, kLeft);
    editor.MouseUp(20, 20, kLeft);
    EXPECT_FALSE(editor.DoubleClick(20, 20, kLeft));
    editor.MouseUp(20, 20, kLeft);
    // The press and release make an empty Begin/End pair. The double click then sends the default
    // without a Begin of its own, and the second release closes it.
    EXPECT_EQ(plugin.calls, (std::vector<Call>{Begin(0), End(0), Change(0, 0.5), End(0)}));
    EXPECT_EQ(knob->value, 0.5);
    // The host's parameter takes the restored default too.
    EXPECT_EQ(plugin.ParamAt(0)->value, 0.5);
}

TEST(EditorEvents, FirstValueFromTheCoreBecomesTheDefaultOfASelector) {
    EditorTestPlugin plugin;
    auto* selector = plugin.Add<BitmapControl>(
        0, 0, EditorTestPlugin::kWave,
        FrameImage::Of(test::FramedTestImage(kFiveImage, 16, 16, 5), 5), BlendKind::kAlpha);
    // A negative default stands for unset; Attach copies the core's first value into it.
    ASSERT_LT(selector->defaultValue, 0.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    const double square = 1.0 / 3.0;
    EXPECT_DOUBLE_EQ(selector->defaultValue, square);

    // Values from the core are queued until Tick, which clamps 3.0 to 1.0.
    plugin.GetEditor()->ParameterFromCore(EditorTestPlugin::kWave, 3.0, false);
    editor.Tick();
    EXPECT_EQ(selector->value, 1.0);
    EXPECT_DOUBLE_EQ(selector->defaultValue, square); // later values leave it alone

    editor.DoubleClick(5, 5, kLeft);
    EXPECT_DOUBLE_EQ(selector->value, square);
    // The double click restores the control to 1/3, while the host's parameter stays at 1.0.
    EXPECT_EQ(plugin.ParamAt(EditorTestPlugin::kWave)->value, 1.0);
}

TEST(EditorEvents, DoubleClickOnATwoFrameSwitchTogglesTwice) {
    EditorTestPlugin plugin;
    auto* sync = plugin.Add<SwitchControl>(
        0, 0, EditorTestPlugin::kSync,
        FrameImage::Of(test::FramedTestImage(kSwitchImage, 16, 16, 2), 2), BlendKind::kAlpha);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();

    editor.MouseDown(5, 5, kLeft);
    editor.MouseUp(5, 5, kLeft);
    editor.DoubleClick(5, 5, kLeft);
    editor.MouseUp(5, 5, kLeft);
    // The press switches to 1 and the double click back to 0; the double click's Change has no
    // Begin and the release sends an End.
    EXPECT_EQ(sync->value, 0.0);
    EXPECT_EQ(plugin.calls,
              (std::vector<Call>{Begin(4), Change(4, 1.0), End(4), Change(4, 0.0), End(4)}));
}

TEST(EditorEvents, SwitchStepsThroughItsFramesAndWraps) {
    struct Case {
        int imageId;
        int frames;
        double start;
        std::vector<double> steps;
    };
    // Each click steps by 1 / (frames - 1) and wraps from 1.0 to 0.0. A single-frame switch
    // toggles like a two-frame one, and a two-frame switch starting at 1.0 wraps to 0.
    const Case cases[] = {
        {kSwitchImage, 2, 1.0, {0.0, 1.0}},
        {kFiveImage, 5, 0.0, {0.25, 0.5, 0.75, 1.0, 0.0}},
        {kSingleImage, 1, 0.0, {1.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EditorTestPlugin plugin;
        auto* sw = plugin.Add<SwitchControl>(
            0, 0, EditorTestPlugin::kSync,
            FrameImage::Of(test::FramedTestImage(c.imageId, 16, 16, c.frames), c.frames),
            BlendKind::kAlpha);
        plugin.Attach();
        sw->value = c.start;
        for (double expected : c.steps) {
            plugin.calls.clear();
            plugin.Headless().MouseDown(5, 5, kLeft);
            plugin.Headless().MouseUp(5, 5, kLeft);
            EXPECT_EQ(sw->value, expected);
            // Each click is one full gesture whose Change carries the new value.
            EXPECT_EQ(plugin.calls, (std::vector<Call>{Begin(4), Change(4, expected), End(4)}));
        }
    }
}

TEST(EditorEvents, ContactSpringsBackOnRelease) {
    EditorTestPlugin plugin;
    auto* contact = plugin.Add<ContactControl>(
        0, 0, EditorTestPlugin::kSync,
        FrameImage::Of(test::FramedTestImage(kSwitchImage, 16, 16, 2), 2), BlendKind::kAlpha);
    plugin.Attach();
    plugin.Headless().MouseDown(5, 5, kLeft);
    EXPECT_EQ(contact->value, 1.0);
    plugin.Headless().MouseUp(40, 40, kLeft); // released elsewhere: still the pressed control
    EXPECT_EQ(contact->value, 0.0);
    // The press sends 1.0 and the release 0.0, both inside one gesture.
    EXPECT_EQ(plugin.calls, (std::vector<Call>{Begin(4), Change(4, 1.0), Change(4, 0.0), End(4)}));
}

TEST(EditorEvents, KnobDragFollowsGearingAndIsClampedBeforeThePush) {
    struct Case {
        const char* name;
        KnobDirection direction;
        MouseModifiers modifiers;
        double start;
        int dx, dy;
        double expected;
    };
    // For a 32-pixel knob at gearing 4 the change is pixels / 32 / 4, so 128 pixels up is +1.0 and
    // 64 pixels right is +0.5. Shift or control cut this by ten to 0.1.
    const Case cases[] = {
        {"a full height per quarter range", KnobDirection::kVertical, kLeft, 0.0, 0, -128, 1.0},
        {"clamped at the top", KnobDirection::kVertical, kLeft, 0.5, 0, -128, 1.0},
        {"shift is ten times finer", KnobDirection::kVertical, kLeftShift, 0.0, 0, -128, 0.1},
        {"control is ten times finer", KnobDirection::kVertical, kLeftControl, 0.0, 0, -128, 0.1},
        {"down turns it down, clamped", KnobDirection::kVertical, kLeft, 0.5, 0, 128, 0.0},
        {"sideways does not turn a vertical knob", KnobDirection::kVertical, kLeft, 0.5, 64, 0,
         0.5},
        {"horizontal: right turns it up", KnobDirection::kHorizontal, kLeft, 0.0, 64, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTestPlugin plugin;
        auto* knob = plugin.Add<PlainKnob>(ScreenRect{100, 40, 132, 72}, EditorTestPlugin::kCutoff,
                                           BlendSpec{}, c.direction, 4.0);
        plugin.Attach();
        knob->value = c.start;
        HeadlessEditor& editor = plugin.Headless();
        editor.MouseDown(110, 50, c.modifiers);
        // No Change is sent for a drag that does not move, so each case expects exactly Begin, one
        // Change and End.
        editor.MouseDrag(110, 50, c.modifiers); // no movement: nothing happens
        editor.MouseDrag(110 + c.dx, 50 + c.dy, c.modifiers);
        editor.MouseUp(110 + c.dx, 50 + c.dy, c.modifiers);
        EXPECT_NEAR(knob->value, c.expected, 1e-12);
        ASSERT_EQ(plugin.calls.size(), 3u);
        EXPECT_EQ(plugin.calls[1].kind, Call::kChange);
        // The value sent to the host equals the control's value after clamping, as in the clamped
        // cases.
        EXPECT_EQ(plugin.calls[1].value, knob->value);
    }
}

TEST(EditorEvents, DragsGoOnlyToTheCapturedControlAndMeasureFromTheLastPosition) {
    EditorTestPlugin plugin;
    auto* knob = plugin.Add<PlainKnob>(ScreenRect{0, 0, 32, 32}, EditorTestPlugin::kCutoff,
                                       BlendSpec{}, KnobDirection::kVertical, 1.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    // Without a captured control a drag is ignored and the knob keeps its default.
    editor.MouseDrag(10, 2, kLeft); // nothing pressed
    EXPECT_EQ(knob->value, 0.5);

    editor.MouseDown(10, 20, kLeft);
    editor.MouseDrag(10, 12, kLeft);  // 8 up
    editor.MouseDrag(10, -40, kLeft); // far outside the knob, still its drag: 52 up, clamped
    editor.MouseDrag(10, -32, kLeft); // 8 down from there
    // At gearing 1 a drag of 8 pixels on 32 is 0.25: 0.5 goes to 0.75, is clamped at 1.0, then
    // drops to 0.75. This shows each move is measured from the last position and not from the
    // press.
    EXPECT_DOUBLE_EQ(knob->value, 0.75);
    editor.MouseUp(10, -32, kLeft);
    // The release ends the capture, so no control is captured any more.
    EXPECT_EQ(editor.CapturedControl(), -1);
}

TEST(EditorEvents, WheelTurnsTheCapturedOrTheHitKnob) {
    EditorTestPlugin plugin;
    auto* a = plugin.Add<PlainKnob>(ScreenRect{0, 0, 32, 32}, EditorTestPlugin::kCutoff,
                                    BlendSpec{}, KnobDirection::kVertical, 1.0);
    auto* b = plugin.Add<PlainKnob>(ScreenRect{50, 0, 82, 32}, EditorTestPlugin::kShift,
                                    BlendSpec{}, KnobDirection::kVertical, 1.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    editor.Wheel(60, 10, {}, 3);
    // Over b each notch adds 0.01 to its starting 0.25.
    EXPECT_DOUBLE_EQ(b->value, 0.25 + 0.03);
    // With the third modifier field, shift, set, each notch is 0.001.
    editor.Wheel(60, 10, {false, false, true, false, false}, -2);
    EXPECT_DOUBLE_EQ(b->value, 0.25 + 0.03 - 0.002);
    editor.Wheel(150, 90, {}, 5); // over nothing
    editor.MouseDown(10, 10, kLeft);
    editor.Wheel(60, 10, {}, 10); // the pressed knob takes it, wherever the mouse is
    // The pressed knob a goes from 0.5 to 0.6 by ten notches, even though the mouse is over b,
    // which keeps its value.
    EXPECT_DOUBLE_EQ(a->value, 0.6);
    EXPECT_DOUBLE_EQ(b->value, 0.25 + 0.03 - 0.002);
}

TEST(EditorEvents, HitTestSkipsHiddenAndGrayedAndPrefersTheLastControl) {
    EditorTestPlugin plugin;
    HeadlessEditor& editor = plugin.Headless();
    auto* below = plugin.Add<PlainKnob>(ScreenRect{0, 0, 40, 40}, EditorTestPlugin::kCutoff,
                                        BlendSpec{}, KnobDirection::kVertical, 1.0);
    auto* above = plugin.Add<PlainKnob>(ScreenRect{20, 20, 60, 60}, EditorTestPlugin::kVoices,
                                        BlendSpec{}, KnobDirection::kVertical, 1.0);
    plugin.Attach();
    // Where controls overlap, the one added later wins; 60,60 misses because right and bottom are
    // exclusive.
    EXPECT_EQ(editor.HitTest(30, 30), 1);
    EXPECT_EQ(editor.HitTest(10, 10), 0);
    EXPECT_EQ(editor.HitTest(60, 60), -1); // right and bottom are outside
    above->SetGrayed(true);
    EXPECT_EQ(editor.HitTest(30, 30), 0);
    // Graying takes a control out of hit tests and draws it at blend weight 0.25.
    EXPECT_EQ(above->blend.weight, 0.25f);
    below->SetHidden(true);
    EXPECT_EQ(editor.HitTest(30, 30), -1);

    editor.MouseDown(30, 30, kLeft);
    editor.MouseUp(30, 30, kLeft);
    // A click over only hidden or grayed controls reaches no control and sends nothing to the
    // host.
    EXPECT_TRUE(plugin.calls.empty());

    // A hidden control still follows the core.
    editor.ParameterFromCore(EditorTestPlugin::kCutoff, 0.8, true);
    editor.Tick();
    EXPECT_EQ(below->value, 0.8);
}

TEST(EditorEvents, ControlsWithoutAParameterSendNoGestures) {
    EditorTestPlugin plugin;
    auto* sw = plugin.Add<SwitchControl>(
        0, 0, controlid::kOptions,
        FrameImage::Of(test::FramedTestImage(kSwitchImage, 16, 16, 2), 2), BlendKind::kAlpha);
    plugin.Attach();
    plugin.Headless().MouseDown(5, 5, kLeft);
    plugin.Headless().MouseUp(5, 5, kLeft);
    // A control bound to controlid::kOptions still toggles, but it sends no gesture.
    EXPECT_EQ(sw->value, 1.0);
    EXPECT_TRUE(plugin.calls.empty());
}

TEST(EditorEvents, DoubleClickAsPressCapturesWithoutAGesture) {
    EditorTestPlugin plugin;
    auto* knob = plugin.Add<PlainKnob>(ScreenRect{0, 0, 32, 32}, EditorTestPlugin::kCutoff,
                                       BlendSpec{}, KnobDirection::kVertical, 1.0);
    knob->doubleClickAsPress = true;
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    // A miss returns false; a hit returns true and captures the knob without a Begin.
    EXPECT_FALSE(editor.DoubleClick(100, 90, kLeft));
    EXPECT_TRUE(editor.DoubleClick(10, 10, kLeft));
    EXPECT_EQ(editor.CapturedControl(), 0);
    editor.MouseDrag(10, 2, kLeft);
    // The drag then sends only a Change: 8 pixels on 32 at gearing 1 takes 0.5 to 0.75.
    EXPECT_EQ(plugin.calls, (std::vector<Call>{Change(0, 0.75)}));
}

TEST(EditorEvents, KeysGoToTheControlUnderTheMouseOrOverTheBackgroundToTheCatcher) {
    EditorTestPlugin plugin;
    HeadlessEditor& editor = plugin.Headless();
    auto* background = plugin.Add<KeyRecorder>(ScreenRect{0, 0, 200, 100});
    auto* control = plugin.Add<KeyRecorder>(ScreenRect{50, 50, 60, 60});
    plugin.Attach();

    // Control 0 spans the whole editor and counts as the background, so it never gets keys; with
    // no catcher the key goes unhandled.
    EXPECT_FALSE(editor.KeyDown(10, 10, editorkey::kSpace)); // no catcher
    EXPECT_TRUE(editor.KeyDown(55, 55, editorkey::kUp));
    control->handles = false;
    // KeyDown passes on the control's answer, and the control has still recorded the key.
    EXPECT_FALSE(editor.KeyDown(55, 55, editorkey::kDown));

    auto catcher = std::make_unique<KeyRecorder>(&plugin, ScreenRect{});
    editor.keyCatcher = catcher.get();
    EXPECT_TRUE(editor.KeyDown(10, 10, editorkey::kLetterA));
    // The catcher gets keys over the background and outside every control.
    EXPECT_TRUE(editor.KeyDown(500, 500, editorkey::kDigit0)); // over nothing at all
    EXPECT_TRUE(background->keys.empty());
    EXPECT_EQ(control->keys, (std::vector<int32_t>{editorkey::kUp, editorkey::kDown}));
    EXPECT_EQ(catcher->keys, (std::vector<int32_t>{editorkey::kLetterA, editorkey::kDigit0}));
    // catcher is destroyed before plugin, so the editor's pointer to it is cleared first.
    editor.keyCatcher = nullptr;
}

} // namespace
} // namespace tarvo

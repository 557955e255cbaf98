// Mouse and keys in the editor window as the controls and the host see them: parameter values,
// edit gestures, and the pixels that show them.

#include "WindowHost.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <thread>

namespace tarvo_x11_test {
namespace {

constexpr int kVolume = 4;   // knob at (144, 508), 32 × 32
constexpr int kSoftClip = 5; // two-state button at (363, 543)
const tarvo::ScreenRect kVolumeKnob{144, 508, 176, 540};
const tarvo::ScreenRect kVolumeArea{136, 504, 184, 562}; // the knob and its value below

// Each test gets a host window with the editor open and pumped for 80 ms; TearDown closes the
// editor before dropping the instance.
class EditorInput : public WindowHostTest {
protected:
    void SetUp() override {
        WindowHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = MakeHostWindow();
        plugin = NewInstance();
        ASSERT_TRUE(plugin && OpenEditor(*plugin, host));
        Pump(80ms);
    }
    void TearDown() override {
        if (plugin)
            plugin->Dispatch(vst2::effEditClose);
        plugin.reset();
        WindowHostTest::TearDown();
    }
    void ClearRecords() {
        // Takes recordLock, the lock the test also holds before reading automation, so both
        // records are cleared together.
        std::lock_guard<std::mutex> hold(plugin->recordLock);
        plugin->gestures.clear();
        plugin->automation.clear();
    }
    // Turns editor coordinates into root-window coordinates for the host through RootX and RootY.
    int X(int x) { return RootX(host, x); }
    int Y(int y) { return RootY(host, y); }

    Window host = 0;
    std::unique_ptr<harness::HostInstance> plugin;
};

TEST_F(EditorInput, DraggingAKnobUpRaisesItsParameterInsideOneGesture) {
    const float before = plugin->GetParameter(kVolume);
    ClearRecords();
    // The point (160, 530) lies inside kVolumeKnob, 10 pixels above its bottom edge.
    user_->MoveTo(X(160), Y(530));
    user_->Press(1);
    Pump(30ms);
    // Five moves of 5 pixels each, up to y 505, past the knob's top at 508; each move gets 15 ms
    // to be handled.
    for (int y = 525; y >= 505; y -= 5) {
        user_->MoveTo(X(160), Y(y));
        Pump(15ms);
    }
    user_->Release(1);
    Pump(40ms);

    const float after = plugin->GetParameter(kVolume);
    EXPECT_GT(after, before);
    EXPECT_EQ(GestureLog(*plugin), (std::vector<std::string>{"B4", "E4"}));
    std::lock_guard<std::mutex> hold(plugin->recordLock);
    ASSERT_FALSE(plugin->automation.empty());
    // Starting from the value before the drag, no automated value may drop below the one before
    // it, and the last must equal the parameter's final value.
    float last = before;
    for (const harness::AutomationRecord& record : plugin->automation) {
        EXPECT_EQ(record.index, kVolume);
        EXPECT_GE(record.value, last) << "an upward drag only raises the value";
        last = record.value;
    }
    EXPECT_EQ(last, after);
}

TEST_F(EditorInput, ADoubleClickReturnsAKnobToItsDefault) {
    // From two far-apart values the double click lands on the same one.
    float reset[2] = {};
    const float starts[2] = {0.05f, 0.95f};
    for (int i = 0; i < 2; ++i) {
        plugin->SetParameter(kVolume, starts[i]);
        Pump(60ms);
        ClearRecords();
        // (160, 524) is the knob's center; both clicks land on the same spot.
        user_->Click(X(160), Y(524));
        user_->Click(X(160), Y(524));
        Pump(60ms);
        reset[i] = plugin->GetParameter(kVolume);
        EXPECT_NE(reset[i], starts[i]);
        // Press and release, then the double click (no gesture of its own), then its release.
        EXPECT_EQ(GestureLog(*plugin), (std::vector<std::string>{"B4", "E4", "E4"}));
    }
    // Whatever the default is, both starting values must reach the same one.
    EXPECT_EQ(reset[0], reset[1]);

    // Two clicks too far apart are two presses, not a double click.
    plugin->SetParameter(kVolume, 0.05f);
    Pump(60ms);
    // The clicks are 20 pixels apart across and 16 down, both inside the knob; with no drag
    // between press and release, the value must stay at 0.05.
    user_->Click(X(150), Y(520));
    user_->Click(X(170), Y(536));
    Pump(60ms);
    EXPECT_EQ(plugin->GetParameter(kVolume), 0.05f);
}

TEST_F(EditorInput, TheWheelStepsAKnobAndTheMiddleButtonEndsItsGesture) {
    const float before = plugin->GetParameter(kVolume);
    user_->MoveTo(X(160), Y(524));
    // In X, buttons 4 and 5 are the wheel's up and down steps; one step up must raise the value.
    user_->Press(4);
    user_->Release(4);
    Pump(40ms);
    const float up = plugin->GetParameter(kVolume);
    EXPECT_GT(up, before);
    // Two steps down from one step above the start must end below the start.
    user_->Press(5);
    user_->Release(5);
    user_->Press(5);
    user_->Release(5);
    Pump(40ms);
    EXPECT_LT(plugin->GetParameter(kVolume), before);

    ClearRecords();
    // Button 2, the middle button: its press and release must give the same two-entry log as a
    // drag.
    user_->Press(2);
    user_->Release(2);
    Pump(40ms);
    EXPECT_EQ(GestureLog(*plugin), (std::vector<std::string>{"B4", "E4"}));
}

TEST_F(EditorInput, AClickTogglesAButtonAndShowsIt) {
    const auto before = SettledScreenshot(host);
    const float off = plugin->GetParameter(kSoftClip);
    user_->Click(X(380), Y(550));
    Pump(60ms);
    EXPECT_NE(plugin->GetParameter(kSoftClip), off);
    const auto pressed = SettledScreenshot(host);
    ASSERT_TRUE(before && pressed);
    // The button spans x 363 to 405 and y 543 to 561; the click at (380, 550) is inside it.
    const tarvo::ScreenRect button{363, 543, 405, 561};
    EXPECT_GT(DifferingPixels(*before, *pressed, button), 0u);
    // All changes minus those inside the button must be zero, so nothing outside the button
    // changed.
    EXPECT_EQ(DifferingPixels(*before, *pressed) - DifferingPixels(*before, *pressed, button), 0u);
    user_->Click(X(380), Y(550));
    Pump(60ms);
    EXPECT_EQ(plugin->GetParameter(kSoftClip), off);
}

TEST_F(EditorInput, HostAutomationRedrawsTheKnobAndNothingElse) {
    const auto before = SettledScreenshot(host);
    const float original = plugin->GetParameter(kVolume);
    // As the audio thread of a host would, without any event in the editor.
    std::thread automation([&] { plugin->SetParameter(kVolume, 0.95f); });
    // Joined at once, so the value is set before the next screenshot.
    automation.join();
    const auto moved = SettledScreenshot(host);
    ASSERT_TRUE(before && moved);
    EXPECT_GT(DifferingPixels(*before, *moved, kVolumeKnob), 0u);
    // Changes may fall in kVolumeArea, the knob with its value text, and nowhere else.
    EXPECT_EQ(DifferingPixels(*before, *moved) - DifferingPixels(*before, *moved, kVolumeArea), 0u);

    plugin->SetParameter(kVolume, original);
    const auto back = SettledScreenshot(host);
    ASSERT_TRUE(back);
    // Setting the first value back must restore exactly the same pixels.
    EXPECT_EQ(DifferingPixels(*before, *back), 0u);
}

TEST_F(EditorInput, KeysTheEditorLeavesGoOnToTheHostWindow) {
    // The test's connection asks for key presses on the host window, so keys the editor passes up
    // can be read here.
    XSelectInput(display_, host, KeyPressMask | StructureNotifyMask);
    XSync(display_, False);
    user_->MoveTo(X(600), Y(20));
    user_->Click(X(600), Y(20)); // the editor takes the keyboard focus
    Pump(30ms);
    user_->Key(XK_q);
    XEvent event{};
    // Pumps while checking the test's queue for a KeyPress on host, for up to 2 s.
    const bool arrived = PumpUntil(
        [&] { return XCheckTypedWindowEvent(display_, host, KeyPress, &event) != 0; }, 2s);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_q));
}

} // namespace
} // namespace tarvo_x11_test

// Opening and closing the editor in a host window: what the window shows, which open requests
// are refused, and that nothing of ours stays behind.

#include "WindowHost.h"

#include <X11/Xlib.h>

namespace tarvo_x11_test {
namespace {

using EditorLifecycle = WindowHostTest;

TEST_F(EditorLifecycle, OpensInTheHostWindowShowingTheHeadlessRenderAndClosesWithoutTrace) {
    const Window host = MakeHostWindow();
    auto plugin = NewInstance();
    const int descriptors = OpenDescriptorCount();

    vst2::EditorRect* rect = nullptr;
    ASSERT_EQ(plugin->Dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 1096);
    EXPECT_EQ(rect->bottom - rect->top, 586);

    ASSERT_TRUE(OpenEditor(*plugin, host));
    EXPECT_EQ(Children(host).size(), 1u);
    EXPECT_EQ(RootRectOf(display_, EditorWindowOf(host)), (tarvo::ScreenRect{0, 0, 1096, 586}));
    EXPECT_TRUE(ShowsProgram(host, 0));

    EXPECT_EQ(plugin->Dispatch(vst2::effEditClose), 1);
    XSync(display_, False);
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the editor's X connection stayed open";

    // Reopened, it shows the same again.
    ASSERT_TRUE(OpenEditor(*plugin, host));
    EXPECT_TRUE(ShowsProgram(host, 0));
    plugin->Dispatch(vst2::effEditClose);
}

TEST_F(EditorLifecycle, RefusesAParentThatIsNoWindowAndAMissingDisplay) {
    const Window host = MakeHostWindow();
    auto plugin = NewInstance();
    const Window gone = XCreateSimpleWindow(display_, host, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_, gone);
    XSync(display_, False);
    const int descriptors = OpenDescriptorCount();

    struct Case {
        const char* what;
        uintptr_t parent;
    };
    const Case cases[] = {
        {"null", 0},
        {"a destroyed window", gone},
        {"an id no window ever had", 0x1FFFFFF0},
        {"a number too large for a window id", uintptr_t{0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin->Dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(c.parent)), 0)
            << c.what;
        EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    }

    unsetenv("DISPLAY");
    EXPECT_EQ(plugin->Dispatch(vst2::effEditOpen, 0, 0,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(host))),
              0);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    setenv("DISPLAY", savedDisplay_.c_str(), 1);

    // Idle and close calls on the refused editor are harmless; a good parent still works.
    Pump(50ms);
    plugin->Dispatch(vst2::effEditClose);
    EXPECT_TRUE(Children(host).empty());
    EXPECT_TRUE(OpenEditor(*plugin, host));
}

TEST_F(EditorLifecycle, ASecondOpenWithoutCloseReplacesTheWindow) {
    const Window host = MakeHostWindow();
    auto plugin = NewInstance();
    ASSERT_TRUE(OpenEditor(*plugin, host));
    const int descriptors = OpenDescriptorCount();

    ASSERT_TRUE(OpenEditor(*plugin, host));
    XSync(display_, False);
    EXPECT_EQ(Children(host).size(), 1u);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_TRUE(ShowsProgram(host, 0));
    plugin->Dispatch(vst2::effEditClose);
}

TEST_F(EditorLifecycle, AThousandOpenAndCloseCyclesLeaveNothingBehind) {
    const Window host = MakeHostWindow();
    auto plugin = NewInstance();
    // Once open and closed first: the font and image caches fill on the first draw.
    ASSERT_TRUE(OpenEditor(*plugin, host));
    Pump(60ms);
    plugin->Dispatch(vst2::effEditClose);
    const int descriptors = OpenDescriptorCount();

    for (int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_TRUE(OpenEditor(*plugin, host)) << "cycle " << cycle;
        // Every tenth cycle draws too, as a host showing the editor does.
        if (cycle % 10 == 0)
            plugin->Dispatch(vst2::effEditIdle);
        ASSERT_EQ(plugin->Dispatch(vst2::effEditClose), 1);
    }
    XSync(display_, False);
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_TRUE(MenuWindows(display_).empty());
}

TEST_F(EditorLifecycle, TwoInstancesShowTheirEditorsAtOnceAndKeepTheirValuesApart) {
    const Window hostA = MakeHostWindow(0, 0);
    const Window hostB = MakeHostWindow(100, 300);
    auto a = NewInstance();
    auto b = NewInstance();
    ASSERT_TRUE(OpenEditor(*a, hostA));
    ASSERT_TRUE(OpenEditor(*b, hostB));
    b->Dispatch(vst2::effSetProgram, 0, 3);

    // The volume knob (parameter 4) at (144, 508), dragged up in one editor only.
    constexpr int kVolume = 4;
    const float volumeA = a->GetParameter(kVolume);
    const float volumeB = b->GetParameter(kVolume);
    XRaiseWindow(display_, hostB);
    Pump(100ms);
    user_->MoveTo(RootX(hostB, 160), RootY(hostB, 530));
    user_->Press(1);
    Pump(30ms);
    user_->MoveTo(RootX(hostB, 160), RootY(hostB, 500));
    Pump(30ms);
    user_->Release(1);
    Pump(60ms);
    EXPECT_EQ(a->GetParameter(kVolume), volumeA);
    EXPECT_GT(b->GetParameter(kVolume), volumeB);

    // Each window shows its own instance: A the first program, B its own state.
    XRaiseWindow(display_, hostA);
    EXPECT_TRUE(ShowsProgram(hostA, 0));
    XRaiseWindow(display_, hostB);
    const auto shownB = SettledScreenshot(hostB);
    const auto program3 = HeadlessRender(3);
    ASSERT_TRUE(shownB && program3);
    // Program 3 except for the volume knob just turned, with its value under it.
    const tarvo::ScreenRect knob{136, 504, 184, 562};
    EXPECT_GT(DifferingPixels(*shownB, *program3, knob), 0u);
    EXPECT_EQ(DifferingPixels(*shownB, *program3) - DifferingPixels(*shownB, *program3, knob), 0u);
    a->Dispatch(vst2::effEditClose);
    b->Dispatch(vst2::effEditClose);
}

} // namespace
} // namespace tarvo_x11_test

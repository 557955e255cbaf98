// The plug-in's editor in a real Windows window, driven as a host and a user drive it: opened as
// a child of the test's own top-level window, clicked, dragged and typed into with posted window
// messages, its menus and dialogs answered from a second thread, its pixels compared with the
// headless render of the same state.

#include "WindowHost.h"

#include "PluginFixture.h"
#include "instrument/ParameterIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace window_test;
using harness::Gesture;
using harness::HostInstance;

// Places on the panel, in editor coordinates.
constexpr POINT kVolumeKnob{160, 524}; // the 32 × 32 knob at (144, 508)
constexpr RECT kVolumeKnobArea{144, 508, 176, 540};
constexpr POINT kClipButton{384, 552};
constexpr POINT kProgramNumber{172, 468}; // opens the program menu
constexpr POINT kProgramName{300, 468};   // opens the rename entry
constexpr POINT kNextProgram{196, 467};
constexpr POINT kOptions{384, 496};
constexpr POINT kOsc1Fm1Source{40, 404};
constexpr POINT kFilter1ModeList{500, 160};
constexpr POINT kEmptyPanel{700, 20}; // background only
constexpr int kEntryControlId = 99;
// Several 40 ms redraw ticks, also on a slow machine.
constexpr int kSettleMs = 250;
constexpr int kDriverTimeoutMs = 15000;
// Volume: plain 0..2, default 1.
constexpr float kVolumeDefault = 0.5f;
constexpr float kVolumeStep = 0.01f / 2; // one wheel notch, normalised

// The options menu from the top, by the down-arrow presses that reach an item (separators are
// skipped, greyed items counted).
constexpr int kInitProgramDowns = 3;
constexpr int kLoadProgramDowns = 4;
constexpr int kSaveProgramDowns = 5;

std::string OutputPath(const std::string& name) {
    return std::string(TARVO_WINDOW_TEST_DIR) + "/" + name;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

HMODULE PluginModule() {
    const std::string& path = tarvo_test::PluginPath();
    const size_t slash = path.find_last_of("/\\");
    return GetModuleHandleW(Widen(path.substr(slash == std::string::npos ? 0 : slash + 1)).c_str());
}

bool EditorClassRegistered() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    return GetClassInfoExW(PluginModule(), kEditorClassName, &windowClass) != FALSE;
}

HWND EntryOf(HWND editor) { return GetDlgItem(editor, kEntryControlId); }

// A child window of `parent` for the plug-in to live in: hosts often embed editors in a panel.
// Cheap to destroy, unlike a top-level window under wine.
HWND MakePanel(HWND parent, int x = 0, int y = 0) {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, kEditorWidth,
                           kEditorHeight, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Waits for the volume knob of `editor` to look like (`same`) or unlike its picture in `before`.
bool KnobRedrawn(HWND editor, const Capture& before, bool same) {
    return PumpUntil([&] { return CaptureWindow(editor).SameIn(before, kVolumeKnobArea) == same; },
                     3000);
}

// Compares the window with tarvo-snapshot's headless render of `program`, text included: both
// draw their glyphs through the same GDI path.
void ExpectLooksLikeHeadlessRender(HWND editor, int program, const std::string& name) {
    const Capture capture = CaptureWindow(editor);
    ASSERT_EQ(capture.width, kEditorWidth);
    ASSERT_EQ(capture.height, kEditorHeight);
    const std::string shot = OutputPath(name + "-window.png");
    std::string error;
    ASSERT_TRUE(WritePng(capture, shot, error)) << error;
    const std::wstring command = L"\"" + Widen(TARVO_SNAPSHOT_PATH) + L"\" --program " +
                                 std::to_wstring(program) + L" --strict-text --compare \"" +
                                 Widen(shot) + L"\" \"" + Widen(OutputPath(name + "-diff.png")) +
                                 L"\"";
    EXPECT_EQ(RunProgram(command, 60000), 0)
        << "the window differs from the headless render; see " << name << "-diff.png";
}

class EditorWindowTest : public ::testing::Test {
protected:
    // One host window for all tests: wine waits two seconds for a window manager whenever a
    // top-level window goes away under Xvfb.
    static void SetUpTestSuite() { sharedHost = new HostWindow(); }
    static void TearDownTestSuite() {
        delete sharedHost;
        sharedHost = nullptr;
    }

    void SetUp() override {
        // Away from where menus open, so no item sits under the pointer.
        SetCursorPos(1270, 1010);
        host = sharedHost;
        ASSERT_TRUE(host && host->Handle()) << "no window: is DISPLAY set (Xvfb)?";
        host->keys.clear();
        plugin = tarvo_test::NewInstance();
        ASSERT_TRUE(plugin);
        plugin->Start();
    }
    void TearDown() override {
        if (plugin)
            plugin->Dispatch(vst2::effEditClose);
        plugin.reset();
        Pump(20);
        EXPECT_EQ(CountEditorWindows(), 0);
    }

    static intptr_t OpenIn(HostInstance& instance, HWND parent) {
        return static_cast<intptr_t>(instance.Dispatch(vst2::effEditOpen, 0, 0, parent));
    }
    HWND OpenEditor(HWND parent = nullptr) {
        if (!parent)
            parent = host->Handle();
        EXPECT_EQ(OpenIn(*plugin, parent), 1);
        Pump(kSettleMs);
        return EditorIn(parent);
    }
    void Close() { plugin->Dispatch(vst2::effEditClose); }

    std::vector<harness::GestureRecord> Gestures() {
        std::lock_guard<std::mutex> lock(plugin->recordLock);
        return plugin->gestures;
    }
    std::vector<harness::AutomationRecord> Automation() {
        std::lock_guard<std::mutex> lock(plugin->recordLock);
        return plugin->automation;
    }
    void ClearRecords() {
        std::lock_guard<std::mutex> lock(plugin->recordLock);
        plugin->gestures.clear();
        plugin->automation.clear();
    }
    std::string ProgramName() { return plugin->GetText(vst2::effGetProgramName); }
    std::string Display(int32_t index) { return plugin->GetText(vst2::effGetParamDisplay, index); }
    void SetVolume(float value) {
        plugin->SetParameter(tarvo::kVolume, value);
        Pump(kSettleMs);
    }

    // Opens the rename entry over the program name; null when none appeared.
    HWND OpenRenameEntry(HWND editor) {
        PostClick(editor, kProgramName.x, kProgramName.y);
        PumpUntil([editor] { return EntryOf(editor) != nullptr; }, 2000);
        Pump(50);
        return EntryOf(editor);
    }

    // Presses a control that opens a menu and answers the menu with `keys` from the driver
    // thread; the text of the item highlighted before the last key.
    std::wstring ChooseFromMenu(HWND editor, POINT at, const std::vector<WPARAM>& keys) {
        std::wstring chosen;
        {
            ModalDriver driver([&chosen, keys] {
                HWND menu = WaitForWindow(L"#32768", 5000);
                if (!menu)
                    return;
                std::vector<WPARAM> all = keys;
                const WPARAM last = all.back();
                all.pop_back();
                for (WPARAM key : all)
                    ChooseInMenu(menu, {key});
                // The deepest menu shown holds the highlighted item.
                HWND submenu = WaitForWindow(L"#32768", 0, menu);
                chosen = HighlightedItem(submenu ? submenu : menu);
                ChooseInMenu(menu, {last});
            });
            // Only the press: the menu takes the release itself.
            PostButton(editor, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
            EXPECT_TRUE(driver.PumpUntilDone(kDriverTimeoutMs));
        }
        Pump(kSettleMs);
        return chosen;
    }

    static HostWindow* sharedHost;
    std::unique_ptr<HostInstance> plugin;
    HostWindow* host = nullptr;
};

HostWindow* EditorWindowTest::sharedHost = nullptr;

// ---- opening and closing -----------------------------------------------------------------------

TEST_F(EditorWindowTest, RefusesParentsThatAreNoWindows) {
    HWND gone = MakePanel(host->Handle());
    DestroyWindow(gone);
    for (HWND parent : {HWND{}, gone, reinterpret_cast<HWND>(0x7654)}) {
        EXPECT_EQ(OpenIn(*plugin, parent), 0) << parent;
        EXPECT_EQ(CountEditorWindows(), 0);
    }
    EXPECT_FALSE(EditorClassRegistered());
    // And nothing was spoiled for a real open.
    EXPECT_TRUE(OpenEditor());
}

TEST_F(EditorWindowTest, OpensAsChildOfTheHostWindowAndClosesWithoutTrace) {
    for (int round = 0; round < 2; ++round) {
        HWND editor = OpenEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(GetParent(editor), host->Handle());
        EXPECT_TRUE(GetWindowLongPtrW(editor, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(TextOf(editor), L"Tarvo");
        RECT client{};
        GetClientRect(editor, &client);
        EXPECT_EQ(client.right, kEditorWidth);
        EXPECT_EQ(client.bottom, kEditorHeight);
        EXPECT_TRUE(EditorClassRegistered());
        Close();
        EXPECT_FALSE(IsWindow(editor));
        EXPECT_EQ(CountEditorWindows(), 0);
        EXPECT_FALSE(EditorClassRegistered());
    }
}

TEST_F(EditorWindowTest, SecondOpenWithoutCloseMovesTheOneWindow) {
    HWND panel = MakePanel(host->Handle(), 20, 10);
    HWND first = OpenEditor();
    ASSERT_TRUE(first);
    HWND again = OpenEditor();
    EXPECT_EQ(CountEditorWindows(), 1);
    EXPECT_FALSE(IsWindow(first));
    HWND moved = OpenEditor(panel);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(GetParent(moved), panel);
    EXPECT_EQ(CountEditorWindows(), 1);
    Close();
    EXPECT_EQ(CountEditorWindows(), 0);
    EXPECT_FALSE(EditorClassRegistered());
    DestroyWindow(panel);
}

TEST_F(EditorWindowTest, HostDestroyingItsWindowFirstLeavesNothingBehind) {
    for (bool withEntry : {false, true}) {
        SCOPED_TRACE(withEntry ? "with the rename entry open" : "plain");
        const std::string name = ProgramName();
        HWND panel = MakePanel(host->Handle());
        HWND editor = OpenEditor(panel);
        ASSERT_TRUE(editor);
        if (withEntry) {
            HWND entry = OpenRenameEntry(editor);
            ASSERT_TRUE(entry);
            PostText(entry, L"Lost");
            Pump(50);
        }
        DestroyWindow(panel);
        EXPECT_FALSE(IsWindow(editor));
        // Timer ticks and stray messages find no window and no editor object.
        Pump(kSettleMs);
        Close();
        EXPECT_FALSE(EditorClassRegistered());
        EXPECT_EQ(ProgramName(), name);
        // The editor opens again as if nothing happened.
        ASSERT_TRUE(OpenEditor());
        SetVolume(0.9f);
        Close();
    }
    // The instance closed after its host window went away, without an editor-close.
    HWND panel = MakePanel(host->Handle());
    ASSERT_TRUE(OpenEditor(panel));
    DestroyWindow(panel);
    plugin.reset();
    Pump(kSettleMs);
    EXPECT_FALSE(EditorClassRegistered());
}

TEST_F(EditorWindowTest, TwoInstancesKeepTheirEditorsApart) {
    auto other = tarvo_test::NewInstance();
    ASSERT_TRUE(other);
    other->Start();
    HWND panel = MakePanel(host->Handle());
    HWND mine = OpenEditor();
    ASSERT_EQ(OpenIn(*other, panel), 1);
    Pump(kSettleMs);
    HWND theirs = EditorIn(panel);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(CountEditorWindows(), 2);

    const float theirsBefore = other->GetParameter(tarvo::kVolume);
    PostDrag(mine, kVolumeKnob.x, kVolumeKnob.y, 0, -20);
    Pump(kSettleMs);
    EXPECT_FALSE(Automation().empty());
    EXPECT_EQ(other->GetParameter(tarvo::kVolume), theirsBefore);
    EXPECT_TRUE(other->automation.empty());

    // Closing one leaves the other's window, class and timer working.
    Close();
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_TRUE(EditorClassRegistered());
    const Capture before = CaptureWindow(theirs);
    other->SetParameter(tarvo::kVolume, theirsBefore > 0.5f ? 0.1f : 0.9f);
    EXPECT_TRUE(KnobRedrawn(theirs, before, false));

    other->Dispatch(vst2::effEditClose);
    EXPECT_FALSE(EditorClassRegistered());
    other.reset();
    DestroyWindow(panel);
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(EditorWindowTest, ShowsTheHeadlessRender) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    ExpectLooksLikeHeadlessRender(editor, 0, "first-program");
}

TEST_F(EditorWindowTest, AutomationFromAnotherThreadRedrawsTheKnob) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const float start = plugin->GetParameter(tarvo::kVolume);
    const Capture before = CaptureWindow(editor);
    // As a host's audio thread automates.
    std::thread([this, start] {
        plugin->SetParameter(tarvo::kVolume, start > 0.5f ? 0.1f : 0.9f);
    }).join();
    ASSERT_TRUE(KnobRedrawn(editor, before, false));
    // Nothing else on the panel changed.
    const RECT above{0, 0, kEditorWidth, kVolumeKnobArea.top};
    EXPECT_TRUE(CaptureWindow(editor).SameIn(before, above));
    std::thread([this, start] { plugin->SetParameter(tarvo::kVolume, start); }).join();
    EXPECT_TRUE(KnobRedrawn(editor, before, true));
}

// ---- mouse and keys ----------------------------------------------------------------------------

TEST_F(EditorWindowTest, DraggingAKnobAutomatesItsParameterInOneGesture) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    // 40 pixels up on a 32-pixel knob with gearing 4 is 40 / 32 / 4 of the range; shift or
    // control make it ten times finer.
    const struct {
        WPARAM keys;
        float change;
    } cases[] = {{0, 0.3125f}, {MK_SHIFT, 0.03125f}, {MK_CONTROL, 0.03125f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SetVolume(0.2f);
        ClearRecords();
        PostDrag(editor, kVolumeKnob.x, kVolumeKnob.y, 0, -40, 4, c.keys);
        Pump(kSettleMs);
        EXPECT_NEAR(plugin->GetParameter(tarvo::kVolume), 0.2f + c.change, 1e-4);
        const auto gestures = Gestures();
        ASSERT_EQ(gestures.size(), 2u);
        EXPECT_EQ(gestures[0].index, tarvo::kVolume);
        EXPECT_EQ(gestures[0].kind, Gesture::Begin);
        EXPECT_EQ(gestures[1].index, tarvo::kVolume);
        EXPECT_EQ(gestures[1].kind, Gesture::End);
        const auto automation = Automation();
        ASSERT_FALSE(automation.empty());
        EXPECT_TRUE(std::all_of(automation.begin(), automation.end(),
                                [](const auto& a) { return a.index == tarvo::kVolume; }));
        EXPECT_NEAR(automation.back().value, 0.2f + c.change, 1e-4);
    }
}

TEST_F(EditorWindowTest, DoubleClickResetsAKnobToItsDefault) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    SetVolume(0.8f);
    ClearRecords();
    // What the system sends for a double click on a class with double clicks.
    PostButton(editor, WM_LBUTTONDOWN, kVolumeKnob.x, kVolumeKnob.y, MK_LBUTTON);
    PostButton(editor, WM_LBUTTONUP, kVolumeKnob.x, kVolumeKnob.y, 0);
    PostButton(editor, WM_LBUTTONDBLCLK, kVolumeKnob.x, kVolumeKnob.y, MK_LBUTTON);
    PostButton(editor, WM_LBUTTONUP, kVolumeKnob.x, kVolumeKnob.y, 0);
    Pump(kSettleMs);
    EXPECT_FLOAT_EQ(plugin->GetParameter(tarvo::kVolume), kVolumeDefault);
    // The first click's gesture, then the double click's value without one, then one more end.
    const auto gestures = Gestures();
    ASSERT_EQ(gestures.size(), 3u);
    EXPECT_EQ(gestures[0].kind, Gesture::Begin);
    EXPECT_EQ(gestures[1].kind, Gesture::End);
    EXPECT_EQ(gestures[2].kind, Gesture::End);
}

TEST_F(EditorWindowTest, WheelTurnsTheKnobUnderThePointerByWholeNotches) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const struct {
        int delta;
        WPARAM keys;
        float change;
    } cases[] = {
        {120, 0, kVolumeStep}, {-120, 0, -kVolumeStep},
        {60, 0, 0.0f}, // less than a notch is no notch
        {-119, 0, 0.0f},       {120, MK_SHIFT, kVolumeStep / 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        SetVolume(0.4f);
        PostWheel(editor, kVolumeKnob.x, kVolumeKnob.y, c.delta, c.keys);
        Pump(kSettleMs);
        EXPECT_NEAR(plugin->GetParameter(tarvo::kVolume), 0.4f + c.change, 1e-5);
    }
}

TEST_F(EditorWindowTest, ButtonsArrowsAndSelectorsFollowClicks) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const float clip = plugin->GetParameter(tarvo::kSoftClip);
    PostClick(editor, kClipButton.x, kClipButton.y);
    Pump(kSettleMs);
    EXPECT_EQ(plugin->GetParameter(tarvo::kSoftClip), clip > 0.5f ? 0.0f : 1.0f);

    PostClick(editor, kNextProgram.x, kNextProgram.y);
    Pump(kSettleMs);
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 1);

    // A waveform selector is a knob over a strip of pictures; the oscillators' turn the other
    // way (down raises).
    const float wave = plugin->GetParameter(tarvo::kOsc2Wave);
    PostDrag(editor, 174, 80, 0, wave > 0.5f ? -40 : 40);
    Pump(kSettleMs);
    EXPECT_NE(plugin->GetParameter(tarvo::kOsc2Wave), wave);
}

TEST_F(EditorWindowTest, MiddleButtonBeginsAGestureAndGivesTheMouseBack) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    ClearRecords();
    PostButton(editor, WM_MBUTTONDOWN, kVolumeKnob.x, kVolumeKnob.y, MK_MBUTTON);
    PostButton(editor, WM_MBUTTONUP, kVolumeKnob.x, kVolumeKnob.y, 0);
    Pump(kSettleMs);
    const auto gestures = Gestures();
    ASSERT_EQ(gestures.size(), 1u);
    EXPECT_EQ(gestures[0].kind, Gesture::Begin);
    EXPECT_NE(GetCapture(), editor);
}

TEST_F(EditorWindowTest, KeysNoControlTakesGoToTheHostWindow) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    // A letter maps to an editor key, F5 to none; no control of this editor takes either.
    PostKey(editor, 'A');
    PostKey(editor, VK_F5);
    Pump(kSettleMs);
    ASSERT_EQ(host->keys.size(), 4u);
    EXPECT_EQ(host->keys[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(host->keys[0].virtualKey, static_cast<WPARAM>('A'));
    EXPECT_EQ(host->keys[1].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(host->keys[2].virtualKey, static_cast<WPARAM>(VK_F5));
}

// ---- menus -------------------------------------------------------------------------------------

TEST_F(EditorWindowTest, ProgramMenuChoosesAProgram) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    // The first range's submenu, its third program.
    const std::wstring chosen =
        ChooseFromMenu(editor, kProgramNumber, {VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(chosen.substr(0, 4), L"02: ");
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 2);
    ExpectLooksLikeHeadlessRender(editor, 2, "third-program");
}

TEST_F(EditorWindowTest, MenusOfSelectorsSetTheChosenValue) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const struct {
        POINT at;
        int32_t parameter;
        bool itemsAreDisplayTexts;
    } cases[] = {{kOsc1Fm1Source, tarvo::kOsc1Fm1Source, false},
                 {kFilter1ModeList, tarvo::kFilter1Mode, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        const std::vector<WPARAM> first{VK_DOWN, VK_RETURN};
        const std::vector<WPARAM> third{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};
        std::wstring chosen = ChooseFromMenu(editor, c.at, first);
        const float firstValue = plugin->GetParameter(c.parameter);
        if (c.itemsAreDisplayTexts) {
            EXPECT_EQ(Widen(Display(c.parameter)), chosen);
        }
        chosen = ChooseFromMenu(editor, c.at, third);
        EXPECT_NE(plugin->GetParameter(c.parameter), firstValue);
        if (c.itemsAreDisplayTexts) {
            EXPECT_EQ(Widen(Display(c.parameter)), chosen);
        }
        ClearRecords();
        ChooseFromMenu(editor, c.at, first);
        EXPECT_EQ(plugin->GetParameter(c.parameter), firstValue);
        // The menu took the button's release; the gesture the press began still ends.
        const auto gestures = Gestures();
        ASSERT_EQ(gestures.size(), 2u);
        EXPECT_EQ(gestures[0].kind, Gesture::Begin);
        EXPECT_EQ(gestures[1].kind, Gesture::End);
        EXPECT_EQ(gestures[1].index, c.parameter);
    }
}

TEST_F(EditorWindowTest, EscapeDismissesAMenuWithoutAChoice) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string name = ProgramName();
    ChooseFromMenu(editor, kProgramNumber, {VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE});
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 0);
    ChooseFromMenu(editor, kOptions, {VK_DOWN, VK_ESCAPE});
    EXPECT_EQ(ProgramName(), name);
    // The menu covered part of the panel; all of it is drawn again.
    ExpectLooksLikeHeadlessRender(editor, 0, "after-menus");
}

TEST_F(EditorWindowTest, InitProgramAsksInAMessageBoxOfTheHostWindow) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string name = ProgramName();
    ASSERT_NE(name, "Init");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        std::wstring caption, text;
        HWND owner = nullptr;
        {
            ModalDriver driver([&, answer] {
                HWND menu = WaitForWindow(L"#32768", 5000);
                if (!menu)
                    return;
                for (int i = 0; i < kInitProgramDowns; ++i)
                    ChooseInMenu(menu, {VK_DOWN});
                ChooseInMenu(menu, {VK_RETURN});
                HWND box = WaitForWindow(L"#32770", 5000);
                if (!box)
                    return;
                caption = TextOf(box);
                text = DialogItemText(box, 0xFFFF);
                owner = GetWindow(box, GW_OWNER);
                PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
            });
            PostButton(editor, WM_LBUTTONDOWN, kOptions.x, kOptions.y, MK_LBUTTON);
            ASSERT_TRUE(driver.PumpUntilDone(kDriverTimeoutMs));
        }
        Pump(kSettleMs);
        EXPECT_EQ(caption, L"Initialize Program");
        EXPECT_EQ(text, L"Do you really want to initialize the current program?");
        EXPECT_EQ(owner, host->Handle());
        EXPECT_EQ(ProgramName(), answer == IDYES ? "Init" : name);
    }
}

TEST_F(EditorWindowTest, ProgramFilesGoThroughTheOpenAndSaveDialogs) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string file = OutputPath("dialog-program.fxp");
    std::filesystem::remove(file);
    std::wstring windowsPath = Widen(file);
    std::replace(windowsPath.begin(), windowsPath.end(), L'/', L'\\');

    // Answers the options menu item `downs` down with a file dialog: types `path` and presses OK
    // (or Cancel with an empty path). The filter the dialog showed.
    auto runFileCommand = [&](int downs, const std::wstring& path) {
        std::wstring filter;
        {
            ModalDriver driver([&filter, downs, path] {
                HWND menu = WaitForWindow(L"#32768", 5000);
                if (!menu)
                    return;
                for (int i = 0; i < downs; ++i)
                    ChooseInMenu(menu, {VK_DOWN});
                ChooseInMenu(menu, {VK_RETURN});
                HWND dialog = WaitForWindow(L"#32770", 5000);
                if (!dialog)
                    return;
                Sleep(300); // the dialog fills its lists after it shows
                filter = DialogItemText(dialog, cmb1);
                if (path.empty()) {
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                for (int id : {edt1, cmb13}) {
                    if (HWND name = GetDlgItem(dialog, id))
                        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
                }
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            });
            PostButton(editor, WM_LBUTTONDOWN, kOptions.x, kOptions.y, MK_LBUTTON);
            EXPECT_TRUE(driver.PumpUntilDone(kDriverTimeoutMs));
        }
        Pump(kSettleMs);
        return filter;
    };

    SetVolume(0.3f);
    EXPECT_EQ(runFileCommand(kSaveProgramDowns, windowsPath), L"*.fxp");
    EXPECT_TRUE(std::filesystem::exists(file));
    SetVolume(0.7f);
    runFileCommand(kLoadProgramDowns, L""); // cancelled
    EXPECT_FLOAT_EQ(plugin->GetParameter(tarvo::kVolume), 0.7f);
    runFileCommand(kLoadProgramDowns, windowsPath);
    EXPECT_NEAR(plugin->GetParameter(tarvo::kVolume), 0.3f, 1e-6);
}

// ---- the rename entry --------------------------------------------------------------------------

TEST_F(EditorWindowTest, RenameEntryCommitsOnEnterAndOnFocusLoss) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    HWND entry = OpenRenameEntry(editor);
    ASSERT_TRUE(entry);
    EXPECT_EQ(Widen(ProgramName()), TextOf(entry));
    // Typing replaces the selected name; the Enter key's character must not reach the text.
    PostText(entry, L"Warm Pad");
    PostKey(entry, VK_RETURN);
    Pump(kSettleMs);
    EXPECT_FALSE(IsWindow(entry));
    EXPECT_EQ(ProgramName(), "Warm Pad");

    // Longer than a parameter's entry takes: the whole name is kept.
    const std::wstring longName = L"A name well beyond thirty-one characters, kept whole";
    entry = OpenRenameEntry(editor);
    ASSERT_TRUE(entry);
    PostText(entry, longName);
    Pump(50);
    SetFocus(host->Handle());
    Pump(kSettleMs);
    EXPECT_FALSE(IsWindow(entry));
    EXPECT_EQ(Widen(ProgramName()), longName);
    entry = OpenRenameEntry(editor);
    ASSERT_TRUE(entry);
    EXPECT_EQ(TextOf(entry), longName);
    PostKey(entry, VK_ESCAPE);
    Pump(kSettleMs);
}

TEST_F(EditorWindowTest, RenameEntryCancelsOnEscapeAClickOrTheWheel) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string name = ProgramName();
    const std::function<void(HWND)> cancels[] = {
        [](HWND entry) { PostKey(entry, VK_ESCAPE); },
        [editor](HWND) { PostClick(editor, kEmptyPanel.x, kEmptyPanel.y); },
        [editor](HWND) { PostWheel(editor, kVolumeKnob.x, kVolumeKnob.y, 120); },
    };
    const float volume = plugin->GetParameter(tarvo::kVolume);
    for (size_t i = 0; i < std::size(cancels); ++i) {
        SCOPED_TRACE(i);
        HWND entry = OpenRenameEntry(editor);
        ASSERT_TRUE(entry);
        PostText(entry, L"Never");
        Pump(50);
        cancels[i](entry);
        Pump(kSettleMs);
        EXPECT_FALSE(IsWindow(entry));
        EXPECT_EQ(ProgramName(), name);
    }
    // The wheel that cancelled turned nothing.
    EXPECT_EQ(plugin->GetParameter(tarvo::kVolume), volume);
    ExpectLooksLikeHeadlessRender(editor, 0, "after-entries");
}

// ---- the host closing the editor while it is busy ----------------------------------------------

TEST_F(EditorWindowTest, HostClosingTheEditorDuringAMenuOrEntryLeavesNothingBehind) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string name = ProgramName();
    HWND hostWindow = host->Handle();
    HostInstance* instance = plugin.get();
    {
        ModalDriver driver([hostWindow, instance] {
            if (!WaitForWindow(L"#32768", 5000))
                return;
            // The host's own code, on its user-interface thread, inside the menu's loop.
            RunOnUiThread(hostWindow, [instance] { instance->Dispatch(vst2::effEditClose); });
        });
        PostButton(editor, WM_LBUTTONDOWN, kOptions.x, kOptions.y, MK_LBUTTON);
        ASSERT_TRUE(driver.PumpUntilDone(kDriverTimeoutMs));
    }
    Pump(kSettleMs);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_FALSE(EditorClassRegistered());

    editor = OpenEditor();
    ASSERT_TRUE(editor);
    HWND entry = OpenRenameEntry(editor);
    ASSERT_TRUE(entry);
    PostText(entry, L"Dropped");
    Pump(50);
    Close();
    Pump(kSettleMs);
    EXPECT_FALSE(IsWindow(entry));
    EXPECT_EQ(ProgramName(), name);
    EXPECT_FALSE(EditorClassRegistered());

    // Everything works as before.
    editor = OpenEditor();
    ASSERT_TRUE(editor);
    ExpectLooksLikeHeadlessRender(editor, 0, "reopened");
}

// ---- resources ---------------------------------------------------------------------------------

TEST_F(EditorWindowTest, ThousandOpenCloseCyclesGiveBackEveryObject) {
    // The first cycles make what the system keeps for the process (caches, stock objects).
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(OpenEditor());
        Close();
    }
    Pump(50);
    const int gdi = GdiObjectCount();
    const int user = UserObjectCount();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(OpenIn(*plugin, host->Handle()), 1);
        // Let creation, first paint and a timer tick happen now and then.
        Pump(i % 100 == 0 ? 60 : 0);
        Close();
    }
    Pump(50);
    EXPECT_EQ(GdiObjectCount(), gdi);
    EXPECT_EQ(UserObjectCount(), user);
    EXPECT_EQ(CountEditorWindows(), 0);
    EXPECT_FALSE(EditorClassRegistered());
}

TEST_F(EditorWindowTest, EntriesAndMenusGiveBackTheirObjects) {
    HWND editor = OpenEditor();
    ASSERT_TRUE(editor);
    auto openAndDrop = [&] {
        HWND entry = OpenRenameEntry(editor);
        ASSERT_TRUE(entry);
        PostKey(entry, VK_ESCAPE);
        Pump(kSettleMs / 2);
        ChooseFromMenu(editor, kProgramNumber, {VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE});
    };
    openAndDrop();
    const int gdi = GdiObjectCount();
    const int user = UserObjectCount();
    for (int i = 0; i < 5; ++i)
        openAndDrop();
    EXPECT_EQ(GdiObjectCount(), gdi);
    EXPECT_EQ(UserObjectCount(), user);
}

} // namespace

// The instrument's own controls, each driven through the editor's mouse events at its place in
// the layout: program arrows, program menu and renaming, options menu, learn switch, labelled and
// three-state buttons, knobs and wheel, filter-mode list, source selectors, voices display.

#include "editor/instrument/LabelButton.h"
#include "editor/instrument/LearnButton.h"
#include "editor/instrument/OptionsButton.h"
#include "editor/instrument/ProgramDisplay.h"
#include "editor/instrument/SourceSelector.h"
#include "editor/instrument/TextCut.h"
#include "editor/instrument/ValueKnob.h"
#include "tests/editor/instrument/EditorFixture.h"
#include "update/UpdateServer.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace tarvo::test {
namespace {

using InstrumentControlsTest = EditorTest;

// Click points inside the controls of the layout.
constexpr int32_t kPreviousArrowX = 148, kNextArrowX = 196, kArrowY = 468;
// 170 falls inside the number area (162 to 184) and 300 inside the name area (213 to 405), both at
// a height within 460 to 476.
constexpr int32_t kProgramNumberX = 170, kProgramNameX = 300, kProgramY = 468;
// This point is inside the options button at {364, 488, 404, 504}.
constexpr int32_t kOptionsX = 380, kOptionsY = 495;
// This point is inside the learn switch at {363, 515, 405, 533}.
constexpr int32_t kLearnX = 384, kLearnY = 524;

// gHostEvents keeps everything recorded since it was last cleared, so callers clear it before the
// action they want to check.
bool Heard(int32_t opcode) {
    return std::any_of(gHostEvents.begin(), gHostEvents.end(),
                       [opcode](const HostEvent& e) { return e.opcode == opcode; });
}

// There are 64 programs, 0 to 63, and moves wrap in both directions. A double click moves two, so
// 1 goes to 63 and 62 goes to 0.
TEST_F(InstrumentControlsTest, ProgramArrowsWrapAroundAndADoubleClickMovesTwo) {
    const struct {
        int start;
        int32_t x;
        bool doubleClick;
        int expected;
    } kCases[] = {
        {0, kPreviousArrowX, false, 63}, {63, kNextArrowX, false, 0},
        {10, kPreviousArrowX, false, 9}, {10, kNextArrowX, true, 12},
        {1, kPreviousArrowX, true, 63},  {62, kNextArrowX, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(synth->ActivateProgram(c.start));
        gHostEvents.clear();
        if (c.doubleClick)
            DoubleClick(c.x, kArrowY);
        else
            Click(c.x, kArrowY);
        EXPECT_EQ(synth->CurrentProgram(), c.expected);
        // Control 3 is the next arrow and control 2 the previous one. Each returns to 0 after the
        // click.
        EXPECT_EQ(control(c.x == kNextArrowX ? 3 : 2).value, 0.0) << "springs back on release";
        // A program change tells the host to update its display but opens no edit gesture.
        EXPECT_TRUE(Heard(vst2::hostUpdateDisplay));
        EXPECT_FALSE(Heard(vst2::hostBeginEdit));
    }
}

// Edits stay with their own program. Returning to program 3 brings back 0.75 rather than a
// reloaded value, and program 4 keeps its 0.25.
TEST_F(InstrumentControlsTest, SwitchingProgramsKeepsTheEditsOfTheProgramLeft) {
    ASSERT_TRUE(synth->ActivateProgram(3));
    SetPlain("Reso 1", 0.75);
    Click(kNextArrowX, kArrowY);
    ASSERT_EQ(synth->CurrentProgram(), 4);
    SetPlain("Reso 1", 0.25);
    Click(kPreviousArrowX, kArrowY);
    EXPECT_EQ(Plain("Reso 1"), 0.75);
    Click(kNextArrowX, kArrowY);
    EXPECT_EQ(Plain("Reso 1"), 0.25);
}

TEST_F(InstrumentControlsTest, ProgramMenuPicksFromTheSubmenuOfEachRange) {
    synth->ProgramAt(5)->SetName("Bright Pad");
    // Forty bytes, an "é" straddling byte 32: the menu and the display cut before it.
    synth->ProgramAt(37)->SetName(std::string(31, 'a') + "\xC3\xA9" + "tail after the cut");
    const std::string cut37(31, 'a');

    // ChooseFromMenu clicks the point, records the menu shown and answers with the given item.
    // Items 0 to 3 are the range submenus, so item 4 + p selects program p.
    HeadlessEditor::ShownMenu shown = ChooseFromMenu(kProgramNumberX, kProgramY, 4 + 5);
    ASSERT_EQ(shown.lines.size(), 4u + 64u);
    EXPECT_EQ(std::vector<std::string>(shown.lines.begin(), shown.lines.begin() + 4),
              (std::vector<std::string>{"00 - 15", "16 - 31", "32 - 47", "48 - 63"}));
    // Each program line is two spaces, the two-digit number, a colon and the name.
    EXPECT_EQ(shown.lines[4 + 5], "  05: Bright Pad");
    // The check mark is on the program that was current when the menu opened, which is 0 here.
    EXPECT_EQ(shown.flags[4 + 0], menuflag::kChecked);
    EXPECT_EQ(synth->CurrentProgram(), 5);

    // Item numbers run through the submenus: the third submenu's position 5 is program 37.
    shown = ChooseFromMenu(kProgramNumberX, kProgramY, 4 + 32 + 5);
    // By now program 5 is current from the first choice, so its line carries the mark.
    EXPECT_EQ(shown.flags[4 + 5], menuflag::kChecked);
    EXPECT_EQ(shown.lines[4 + 37], "  37: " + cut37);
    EXPECT_EQ(synth->CurrentProgram(), 37);
    const auto& display = static_cast<ProgramDisplay&>(control(1));
    EXPECT_EQ(display.NumberText(), "37");
    EXPECT_EQ(display.NameText(), cut37);

    // An answer of -1 dismisses the menu.
    ChooseFromMenu(kProgramNumberX, kProgramY, -1);
    EXPECT_EQ(synth->CurrentProgram(), 37) << "a dismissed menu changes nothing";
}

TEST_F(InstrumentControlsTest, ClickOnTheNameRenamesTheProgramInPlace) {
    const int program = synth->CurrentProgram();
    const std::string before = synth->ProgramName(program);
    Click(kProgramNameX, kProgramY);
    // A click on the name opens a text entry over the name area and shows no menu.
    ASSERT_TRUE(editor().entry);
    EXPECT_EQ(editor().entry->text, before);
    EXPECT_EQ(editor().entry->rect, (ScreenRect{213, 460, 405, 476}));
    // The entry is bound to no parameter; confirming it renames the program.
    EXPECT_EQ(editor().entry->parameter, nullptr);
    EXPECT_TRUE(editor().shownMenus.empty());

    editor().TypeIntoEntry("Other Name");
    // FinishEntry(false) cancels the entry.
    editor().FinishEntry(false);
    EXPECT_EQ(synth->ProgramName(program), before) << "a cancelled entry changes nothing";

    Click(kProgramNameX, kProgramY);
    editor().TypeIntoEntry("Glass Bells");
    gHostEvents.clear();
    // Confirming renames the program and sends both a display update and an automate event to the
    // host.
    editor().FinishEntry(true);
    EXPECT_EQ(synth->ProgramName(program), "Glass Bells");
    EXPECT_TRUE(Heard(vst2::hostUpdateDisplay));
    EXPECT_TRUE(Heard(vst2::hostAutomate));

    // The entry holds 253 characters; nothing longer reaches the program.
    Click(kProgramNameX, kProgramY);
    editor().TypeIntoEntry(std::string(300, 'x'));
    editor().FinishEntry(true);
    // The name keeps exactly the 253 characters of the display's textEntryLength.
    EXPECT_EQ(synth->ProgramName(program), std::string(253, 'x'));
}

TEST_F(InstrumentControlsTest, OptionsMenuTextsFlagsAndCommands) {
    const std::vector<std::string> kLines = {
        "Copy Program",
        "Paste Program",
        "Init Program",
        "",
        "Load Program",
        "Save Program",
        "Load Bank",
        "Save Bank",
        "",
        "Select Startup Bank",
        "Load Startup Bank",
        "Unselect Startup Bank",
        "",
        "Default Path for Program Files",
        "Global MIDI Settings...",
        "Reload Configuration",
        "Save Configuration",
        "",
        "Go Online...",
        "  MIDI Thru",
        "  Ignore Program Change",
        "  Check Online for Update",
        "  Visit www.haskowmusic.com",
    };
    // The menu is dismissed with -1 so that only its lines and flags are read.
    HeadlessEditor::ShownMenu shown = ChooseFromMenu(kOptionsX, kOptionsY, -1);
    EXPECT_EQ(shown.lines, kLines);
    // Flags are indexed by item number, which equals the command number. Separators take item
    // positions 3, 8, 12 and 17.
    std::vector<int32_t> flags(kLines.size(), 0);
    for (size_t separator : {3, 8, 12, 17})
        flags[separator] = menuflag::kSeparator;
    // Nothing copied yet, no startup bank chosen.
    for (int greyed :
         {command::kPasteProgram, command::kLoadStartupBank, command::kUnselectStartupBank})
        flags[static_cast<size_t>(greyed)] = menuflag::kGrayed;
    EXPECT_EQ(shown.flags, flags);

    // Item numbers equal the command numbers, through both submenus.
    ChooseFromMenu(kOptionsX, kOptionsY, command::kCopyProgram);
    // Choosing MIDI Thru toggles the setting, and the next menu shows it checked.
    ChooseFromMenu(kOptionsX, kOptionsY, command::kMidiThru);
    EXPECT_TRUE(synth->Settings().midiThru);
    shown = ChooseFromMenu(kOptionsX, kOptionsY, command::kOpenWebSite);
    EXPECT_EQ(shown.flags[command::kPasteProgram], 0);
    EXPECT_EQ(shown.flags[command::kMidiThru], menuflag::kChecked);
    EXPECT_EQ(editor().openedAddresses, (std::vector<std::string>{update::WebSiteAddress()}));
    EXPECT_TRUE(editor().shownMessages.empty()) << "the web site opens without asking";
}

// The scheme and every trailing slash are stripped, any path is kept, and an empty address gives
// an empty name.
TEST(WebSiteName, IsTheAddressWithoutSchemeAndFinalSlash) {
    const struct {
        const char* address;
        const char* name;
    } kCases[] = {
        {"http://www.haskowmusic.com/", "www.haskowmusic.com"},
        {"https://example.org//", "example.org"},
        {"example.org/music/", "example.org/music"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(WebSiteName(c.address), c.name) << c.address;
}

// The text is cut to at most max bytes without splitting a multi-byte UTF-8 character. A zero byte
// ends it early, and bytes that form no UTF-8 character are cut exactly at max.
TEST(CutText, KeepsCharactersWholeAndStopsAtZeroBytes) {
    const struct {
        std::string text;
        size_t max;
        std::string cut;
    } kCases[] = {
        {"short", 32, "short"},
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"}, // two-byte character at the limit
        {"a\xE2\x82\xAC"
         "b",
         3, "a"}, // three-byte character across it
        {"a\xE2\x82\xAC"
         "b",
         4, "a\xE2\x82\xAC"},
        {std::string("ab\0cd", 5), 32, "ab"},    // a zero byte ends the text
        {"\xA9\xA9\xA9\xA9\xA9", 2, "\xA9\xA9"}, // not UTF-8: cut where asked
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CutText(c.text, c.max), c.cut) << c.text;
}

// A right click flips the face between LEARN and UNLRN, but only while the switch is off. The face
// shown when the switch is turned on decides whether learning runs in unlearn mode.
TEST_F(InstrumentControlsTest, LearnButtonFaceFlipsByRightClickOnlyWhileOff) {
    auto& learn = static_cast<LearnButton&>(control(6));
    Click(kLearnX, kLearnY, kRight);
    EXPECT_STREQ(learn.FaceText(), "UNLRN");
    Click(kLearnX, kLearnY, kRight);
    EXPECT_STREQ(learn.FaceText(), "LEARN");

    Click(kLearnX, kLearnY);
    EXPECT_EQ(learn.value, 1.0);
    EXPECT_TRUE(synth->Learn().Armed());
    EXPECT_FALSE(synth->Learn().UnlearnMode());
    Click(kLearnX, kLearnY, kRight);
    EXPECT_STREQ(learn.FaceText(), "LEARN") << "no flip while on";
    Click(kLearnX, kLearnY);
    EXPECT_FALSE(synth->Learn().Armed());

    Click(kLearnX, kLearnY, kRight);
    Click(kLearnX, kLearnY);
    EXPECT_TRUE(synth->Learn().Armed());
    EXPECT_TRUE(synth->Learn().UnlearnMode());
}

// Learning finishes on the controller's thread and disarms at once, but the switch on the face is
// turned off only by the editor's next Tick.
TEST_F(InstrumentControlsTest, CompletedLearningTurnsTheSwitchOffOnTheUiThread) {
    auto& learn = static_cast<LearnButton&>(control(6));
    Click(kLearnX, kLearnY);
    // Touch "CutFrq 1" with the mouse, then the controller arrives on the audio thread.
    editor().MouseDown(308, 232, kLeft);
    editor().MouseDrag(308, 226, kLeft);
    editor().MouseUp(308, 226, kLeft);
    // The MIDI message comes from a separate thread, and join lets it finish before the checks.
    std::thread audio([this] { synth->HandleMidi({0, 0xB0, 74, 64}); });
    audio.join();
    EXPECT_EQ(synth->Learn().Target(74), ParamIndex("CutFrq 1"));
    EXPECT_FALSE(synth->Learn().Armed());
    EXPECT_EQ(learn.value, 1.0) << "the audio thread only leaves word";
    editor().Tick();
    EXPECT_EQ(learn.value, 0.0);
    EXPECT_STREQ(learn.FaceText(), "LEARN");
}

// The 43-pixel switch splits into thirds: offsets 0 to 14 give 0, 15 to 28 give 1, and 29 to 42
// give 2. Each click sends one begin, automate and end sequence.
TEST_F(InstrumentControlsTest, SyncSwitchTakesTheThirdThatWasClicked) {
    const int sync = ParamIndex("Sync 2");
    const struct {
        int32_t offset; // from the top of the 43-pixel switch
        double plain;
    } kCases[] = {{0, 0}, {14, 0}, {15, 1}, {28, 1}, {29, 2}, {42, 2}, {20, 1}, {3, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.offset);
        gHostEvents.clear();
        Click(230, 61 + c.offset);
        EXPECT_EQ(Plain("Sync 2"), c.plain);
        ASSERT_EQ(gHostEvents.size(), 3u);
        EXPECT_EQ(gHostEvents.front(), (HostEvent{vst2::hostBeginEdit, sync, 0.0f}));
        EXPECT_EQ(gHostEvents[1].opcode, vst2::hostAutomate);
        EXPECT_EQ(gHostEvents.back(), (HostEvent{vst2::hostEndEdit, sync, 0.0f}));
    }
}

TEST_F(InstrumentControlsTest, LabelButtonsToggle) {
    SetPlain("SoftClip", 0);
    auto& clip = static_cast<LabelButton&>(control(14));
    // 384,552 lies inside the SoftClip button at {363, 543, 405, 561}.
    Click(384, 552);
    EXPECT_EQ(Plain("SoftClip"), 1.0);
    EXPECT_EQ(clip.LabelStyle().colour.alpha, 192);
    // A double click is two more presses: back where it was.
    DoubleClick(384, 552);
    EXPECT_EQ(Plain("SoftClip"), 1.0);
    Click(384, 552);
    EXPECT_EQ(Plain("SoftClip"), 0.0);
    EXPECT_EQ(clip.LabelStyle().colour.alpha, 96);
}

// The wheel's sign picks the direction and its size is ignored. The step is 0.01, or 0.001 with
// shift. An integer parameter such as Pitch 1 rounds the small step back to no change.
TEST_F(InstrumentControlsTest, WheelMovesAKnobByOneFixedStepWhateverTheDelta) {
    SetPlain("Shape 1", 0.5);
    SetPlain("Pitch 1", 0);
    const struct {
        const char* name;
        int32_t x, y, steps;
        bool shift;
        double change;
    } kCases[] = {
        {"Pitch 1", 40, 152, 1, false, 0.0}, // integer: rounded away
        {"Pitch 1", 40, 152, -3, false, 0.0}, {"Shape 1", 40, 232, 1, false, 0.01},
        {"Shape 1", 40, 232, 5, false, 0.01}, {"Shape 1", 40, 232, -2, false, -0.01},
        {"Shape 1", 40, 232, 1, true, 0.001}, {"Shape 1", 40, 232, -120, true, -0.001},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.steps << (c.shift ? " shift" : ""));
        const double before = Plain(c.name);
        editor().Wheel(c.x, c.y, c.shift ? kShift : MouseModifiers{}, c.steps);
        // A near comparison is used because the steps are fractional and may not come out exact.
        EXPECT_NEAR(Plain(c.name) - before, c.change, 1e-12);
    }
}

// A list moves one entry per wheel event whatever the count, and stops at its ends. Mode 1 stays
// at 0, and Voices stays at 31.
TEST_F(InstrumentControlsTest, WheelStepsListsByOneEntryWithinTheirRange) {
    SetPlain("Mode 1", 0);
    SetPlain("Voices", 30);
    const struct {
        const char* name;
        int32_t x, y, steps;
        double plain;
    } kSteps[] = {
        {"Mode 1", 470, 150, 1, 1},  {"Mode 1", 470, 150, 4, 2},   {"Mode 1", 470, 150, -1, 1},
        {"Mode 1", 470, 150, -1, 0}, {"Mode 1", 470, 150, -1, 0},  {"Voices", 320, 512, 1, 31},
        {"Voices", 320, 512, 1, 31}, {"Voices", 320, 512, -7, 30},
    };
    for (const auto& s : kSteps) {
        editor().Wheel(s.x, s.y, {}, s.steps);
        EXPECT_EQ(Plain(s.name), s.plain) << s.name << " " << s.steps;
    }
}

// A wheel event with zero steps is sent to the centre of every control except the background. It
// must change no parameter and send no automate event.
TEST_F(InstrumentControlsTest, ZeroWheelStepsChangeNoParameter) {
    std::vector<double> before;
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        before.push_back(synth->ParamAt(i)->value);
    for (size_t i = 1; i < editor().ControlCount(); ++i) {
        const ScreenRect& r = control(i).rect;
        editor().Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, {}, 0);
    }
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        EXPECT_EQ(synth->ParamAt(i)->value, before[static_cast<size_t>(i)]) << i;
    EXPECT_FALSE(Heard(vst2::hostAutomate));
}

TEST_F(InstrumentControlsTest, DraggingSelectorsStepsThroughTheirFrames) {
    // The Mode 1 knob: 32 pixels for the whole range, so 5 pixels up is about one mode.
    SetPlain("Mode 1", 0);
    // 364,170 lies inside the Mode 1 knob at {348, 148, 380, 180}. Six 5-pixel steps (30 pixels)
    // fit within its 32-pixel range.
    editor().MouseDown(364, 170, kLeft);
    for (int mode = 1; mode <= 6; ++mode) {
        editor().MouseDrag(364, 170 - 5 * mode, kLeft);
        EXPECT_EQ(Plain("Mode 1"), mode);
    }
    editor().MouseUp(364, 150, kLeft);

    // The oscillator waveforms turn the other way: up lowers the waveform.
    SetPlain("Wave 1", 4);
    // With gearing -1, moving 8 pixels up takes Wave 1 from 4 down to 3.
    editor().MouseDown(68, 80, kLeft);
    editor().MouseDrag(68, 72, kLeft);
    editor().MouseUp(68, 72, kLeft);
    EXPECT_EQ(Plain("Wave 1"), 3);
}

TEST_F(InstrumentControlsTest, ModeListPicksAModeThatTheModeKnobThenShows) {
    SetPlain("Mode 1", 2);
    // The list image shows the seven modes with the current one, 2, checked. Choosing item 6 sets
    // the mode to 6.
    const HeadlessEditor::ShownMenu shown = ChooseFromMenu(470, 150, 6);
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"Off", "Bypass", "Lowpass", "Highpass",
                                                     "Bandpass", "Allpass", "Phaser"}));
    EXPECT_EQ(shown.flags, (std::vector<int32_t>{0, 0, menuflag::kChecked, 0, 0, 0, 0}));
    EXPECT_EQ(Plain("Mode 1"), 6);
    // The mode knob shows the new mode only after a Tick. At that point its value is 1.0, the top
    // of its range.
    editor().Tick();
    EXPECT_EQ(control(40).value, 1.0);

    // And the other way round: a drag on the knob, then the list checks the new mode.
    editor().MouseDown(364, 164, kLeft);
    editor().MouseDrag(364, 174, kLeft);
    editor().MouseUp(364, 174, kLeft);
    const double mode = Plain("Mode 1");
    ASSERT_LT(mode, 6);
    const HeadlessEditor::ShownMenu again = ChooseFromMenu(470, 150, -1);
    EXPECT_EQ(again.flags[static_cast<size_t>(mode)], menuflag::kChecked);
}

TEST_F(InstrumentControlsTest, SourceSelectorListsLongNamesAndMapsPositionsToSources) {
    const std::vector<std::string> kAll = {"Off",
                                           "On",
                                           "LFO1 (positive)",
                                           "LFO2 (positive)",
                                           "LFO3 (positive)",
                                           "Envelope 1",
                                           "Envelope 2",
                                           "Envelope 3",
                                           "Velocity",
                                           "Note  (positive)",
                                           "Pitch Bend (positive)",
                                           "Mod.Wheel",
                                           "Channel Aftertouch",
                                           "Poly Aftertouch",
                                           "LFO1",
                                           "LFO2",
                                           "LFO3",
                                           "Note",
                                           "PBend"};
    auto& selector = static_cast<SourceSelector&>(control(22)); // "FM1Src 1", all sources
    SetPlain("FM1Src 1", 17);
    EXPECT_EQ(selector.ValueText(), "C-AT");
    // 40,404 lies inside FM1Src 1 at {20, 396, 62, 414}. Menu positions are not the parameter's
    // values: position 14 stores 12, and value 17 shows as checked at position 12.
    HeadlessEditor::ShownMenu shown = ChooseFromMenu(40, 404, 14);
    EXPECT_EQ(shown.lines, kAll);
    for (size_t p = 0; p < shown.flags.size(); ++p)
        EXPECT_EQ(shown.flags[p], p == 12 ? menuflag::kChecked : 0) << p;
    EXPECT_EQ(Plain("FM1Src 1"), 12);
    EXPECT_EQ(selector.ValueText(), "LFO1");

    // Without the bipolar sources ("ShpSrc 1"): the first fourteen.
    shown = ChooseFromMenu(96, 292, 13);
    EXPECT_EQ(shown.lines, std::vector<std::string>(kAll.begin(), kAll.begin() + 14));
    EXPECT_EQ(Plain("ShpSrc 1"), 18);
    ChooseFromMenu(96, 292, -1);
    EXPECT_EQ(Plain("ShpSrc 1"), 18);
}

TEST_F(InstrumentControlsTest, VoicesMenuReadsAsTheVoicesParameterShowsIt) {
    SetPlain("Unison", 0);
    SetPlain("Voices", 3);
    // Without unison, the 32 lines run from "1" to "64" and the line index equals the Voices
    // value. The check mark is at 3, and value 7 gives a polyphony of 8.
    HeadlessEditor::ShownMenu shown = ChooseFromMenu(320, 512, 7);
    ASSERT_EQ(shown.lines.size(), 32u);
    EXPECT_EQ(shown.lines.front(), "1");
    EXPECT_EQ(shown.lines.back(), "64");
    EXPECT_EQ(shown.flags[3], menuflag::kChecked);
    EXPECT_EQ(Plain("Voices"), 7);
    EXPECT_EQ(synth->Polyphony(), 8);

    SetPlain("Unison", 1);
    // With unison on, the lines change to show the unison count and voice count that choosing the
    // line would set.
    shown = ChooseFromMenu(320, 512, 12);
    EXPECT_EQ(shown.lines[12], "Unison: 3 --- Voices: 21");
    EXPECT_EQ(synth->UnisonVoices(), 3);
    EXPECT_EQ(synth->Polyphony(), 21);
}

} // namespace
} // namespace tarvo::test

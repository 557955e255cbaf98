// How the instrument and its editor meet: what the host learns of the editor, the dialogs of the
// program commands, the MIDI lamp, the redraws parameter changes ask for, and the host's view of
// edit gestures.

#include "editor/instrument/ValueKnob.h"
#include "tests/editor/instrument/EditorFixture.h"

#include <algorithm>
#include <vector>

namespace tarvo::test {
namespace {

using EditorWiringTest = EditorTest;

// Indices of the controls holding a redraw request; takes the requests.
std::vector<size_t> TakeRedrawRequests(HeadlessEditor& editor) {
    std::vector<size_t> requested;
    for (size_t i = 0; i < editor.ControlCount(); ++i) {
        if (editor.ControlAt(i)->TakeRedrawRequest())
            requested.push_back(i);
    }
    return requested;
}

TEST_F(EditorWiringTest, HostSeesTheEditorAndTheCommandsUseItsDialogs) {
    // Editor, replacing, chunks, synth, double replacing.
    EXPECT_EQ(synth->Effect()->flags, 0x1131);
    const vst2::EditorRect& r = synth->EditorRectangle();
    EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
              (std::vector<int>{0, 0, 586, 1096}));
    EXPECT_EQ(editor().Width(), 1096);
    EXPECT_EQ(editor().Height(), 586);
    EXPECT_EQ(editor().FrameRate(), 25);
    EXPECT_STREQ(editor().BackendName(), "Headless");
    EXPECT_EQ(synth->Commands().Messages(), &editor());

    // A command's question reaches the editor's message box.
    synth->RunProgramCommand(command::kInitProgram);
    ASSERT_EQ(editor().shownMessages.size(), 1u);
    EXPECT_EQ(editor().shownMessages[0].caption, "Initialize Program");
}

TEST_F(EditorWiringTest, MidiLampShowsInputSinceThePreviousIdleTick) {
    const Control& lamp = control(7);
    const MidiMessage note{0, 0x90, 60, 100};
    const struct {
        bool midi;
        bool shown;
    } kTicks[] = {{true, true}, {false, false}, {true, true}, {true, true}, {false, false}};
    for (const auto& tick : kTicks) {
        if (tick.midi)
            synth->HandleMidi(note);
        synth->IdleTick();
        EXPECT_EQ(!lamp.hidden, tick.shown);
    }

    // With the window closed the lamp is left alone.
    editor().open = false;
    synth->HandleMidi(note);
    synth->IdleTick();
    EXPECT_TRUE(lamp.hidden);
}

TEST_F(EditorWiringTest, EditorTimerRunsTheLampWhenQuiet) {
    const Control& lamp = control(7);
    synth->HandleMidi({0, 0x90, 60, 100});
    // After more than 20 ticks without anything to draw the editor calls the idle tick itself.
    for (int tick = 0; tick < 40 && lamp.hidden; ++tick)
        editor().Tick();
    EXPECT_FALSE(lamp.hidden);
    for (int tick = 0; tick < 40 && !lamp.hidden; ++tick)
        editor().Tick();
    EXPECT_TRUE(lamp.hidden);
}

TEST_F(EditorWiringTest, ParameterChangesAskTheirControlsToRedraw) {
    const struct {
        const char* name;
        double plain;
        std::vector<size_t> controls;
    } kCases[] = {
        {"Mode 1", 3, {40, 41}},                        // knob and list image
        {"Mode 2", 5, {63, 64}}, {"LFOSyn 1", 1, {83}}, // the rate knob's text format
        {"LFOSyn 2", 1, {89}},   {"LFOSyn 3", 0, {95}},  {"Unison", 1, {13}}, // the voices display
        {"Volume", 0.5, {}},     {"CutFrq 1", 0.25, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TakeRedrawRequests(editor());
        const int index = ParamIndex(c.name);
        synth->SetParameterFromHost(
            index, static_cast<float>(synth->ParamAt(index)->ValueToNormalized(c.plain)));
        EXPECT_EQ(TakeRedrawRequests(editor()), c.controls);
    }

    TakeRedrawRequests(editor());
    synth->RefreshEditorControls();
    EXPECT_EQ(TakeRedrawRequests(editor()), (std::vector<size_t>{1})) << "program display";
}

TEST_F(EditorWiringTest, LfoSyncSwitchesTheRateKnobBetweenHertzAndDivisions) {
    SetPlain("LFOSyn 2", 0);
    SetPlain("LFOFrq 2", 1.0);
    const auto& rate = static_cast<const ValueKnob&>(control(89));
    EXPECT_EQ(rate.ValueText(), "1.000");
    Click(1005, 268); // the SYNC button of LFO 2
    EXPECT_EQ(Plain("LFOSyn 2"), 1.0);
    EXPECT_EQ(rate.ValueText(), "1/1");
}

TEST_F(EditorWiringTest, KnobDragIsOneGestureAndCommandControlsSendNone) {
    const int volume = ParamIndex("Volume");
    editor().MouseDown(160, 524, kLeft);
    editor().MouseDrag(160, 520, kLeft);
    editor().MouseDrag(160, 510, kLeft);
    editor().MouseUp(160, 510, kLeft);
    ASSERT_EQ(gHostEvents.size(), 4u);
    EXPECT_EQ(gHostEvents.front(), (HostEvent{vst2::hostBeginEdit, volume, 0.0f}));
    EXPECT_EQ(gHostEvents[1].opcode, vst2::hostAutomate);
    EXPECT_EQ(gHostEvents[2].opcode, vst2::hostAutomate);
    EXPECT_GT(gHostEvents[2].value, gHostEvents[1].value);
    EXPECT_EQ(gHostEvents.back(), (HostEvent{vst2::hostEndEdit, volume, 0.0f}));

    // Arrows, program display, options and learn switch have no parameter.
    gHostEvents.clear();
    const struct {
        int32_t x, y;
    } kClicks[] = {{148, 468}, {196, 468}, {170, 468}, {380, 495}, {384, 524}, {384, 524}};
    for (const auto& click : kClicks)
        Click(click.x, click.y);
    EXPECT_TRUE(std::none_of(gHostEvents.begin(), gHostEvents.end(), [](const HostEvent& e) {
        return e.opcode == vst2::hostBeginEdit || e.opcode == vst2::hostEndEdit;
    }));
}

} // namespace
} // namespace tarvo::test

// The editor's layout: every control in creation order with its class, place, parameter and
// options, the hit areas that overlap or sit a pixel apart, and the labels at the defaults.

#include "editor/instrument/EditorLayout.h"
#include "editor/controls/BitmapControl.h"
#include "editor/controls/StripKnobControl.h"
#include "editor/controls/TextControl.h"
#include "editor/instrument/LabelButton.h"
#include "editor/instrument/LearnButton.h"
#include "editor/instrument/ListImageControl.h"
#include "editor/instrument/OptionsButton.h"
#include "editor/instrument/ProgramArrow.h"
#include "editor/instrument/ProgramDisplay.h"
#include "editor/instrument/SourceSelector.h"
#include "editor/instrument/ValueKnob.h"
#include "editor/instrument/VoicesDisplay.h"
#include "tests/editor/instrument/EditorFixture.h"

#include <array>
#include <iterator>
#include <string>

namespace tarvo::test {
namespace {

// Each kind fixes the expected size and frame count through ShapeOf, and picks the control class
// and extra checks that ParameterControlsFollowTheTable applies to a row. Source expects the
// bipolar sources to be listed and PositiveSource expects them left out.
enum Kind { Knob, Wave, ModeKnob, LfoWave, Button, Sync, Source, PositiveSource, ModeList, Voices };

// One expected parameter control. The table lists these in creation order, and a row is checked
// only against the control at its own index.
struct Row {
    // This must equal the row's position in kRows plus 8, because controls 0 to 7 are the fixed
    // controls with no row.
    size_t index;
    Kind kind;
    // These are the top-left corner; the far corner comes from adding ShapeOf's width and height.
    int32_t x, y;
    // This is a parameter name looked up through ParamIndex. "Mode 1" and "Mode 2" each appear
    // twice, because the mode knob and its list image drive the same parameter.
    const char* parameter;
    // Only Button and Sync rows compare this with the control's label; every other row leaves it
    // empty.
    const char* label;
};

// Controls 8 to 113 as the skin places them.
const Row kRows[] = {
    {8, Knob, 144, 508, "Volume", ""},
    {9, Knob, 200, 508, "PB Range", ""},
    {10, Knob, 256, 508, "Portamnt", ""},
    {11, Button, 307, 526, "Unison", "UNISON"},
    {12, Button, 307, 543, "Free Run", "FREE"},
    {13, Voices, 308, 508, "Voices", ""},
    {14, Button, 363, 543, "SoftClip", "CLIP"},
    {15, Wave, 52, 64, "Wave 1", ""},
    {16, Knob, 24, 136, "Pitch 1", ""},
    {17, Knob, 80, 136, "Tune 1", ""},
    {18, Knob, 24, 216, "Shape 1", ""},
    {19, Knob, 80, 216, "ShpMod 1", ""},
    {20, PositiveSource, 76, 284, "ShpSrc 1", ""},
    {21, Knob, 24, 328, "FM1Amt 1", ""},
    {22, Source, 20, 396, "FM1Src 1", ""},
    {23, Knob, 80, 328, "FM2Amt 1", ""},
    {24, Source, 76, 396, "FM2Src 1", ""},
    {25, Wave, 158, 64, "Wave 2", ""},
    {26, Sync, 218, 61, "Sync 2", ""},
    {27, Knob, 158, 136, "Pitch 2", ""},
    {28, Knob, 214, 136, "Tune 2", ""},
    {29, Knob, 158, 216, "Shape 2", ""},
    {30, Knob, 214, 216, "ShpMod 2", ""},
    {31, PositiveSource, 210, 284, "ShpSrc 2", ""},
    {32, Knob, 158, 328, "FM1Amt 2", ""},
    {33, Source, 154, 396, "FM1Src 2", ""},
    {34, Knob, 214, 328, "FM2Amt 2", ""},
    {35, Source, 210, 396, "FM2Src 2", ""},
    {36, Knob, 320, 56, "Osc1 In1", ""},
    {37, Knob, 376, 56, "Osc2 In1", ""},
    {38, Knob, 432, 56, "Ring In1", ""},
    {39, Knob, 488, 56, "NoiseIn1", ""},
    {40, ModeKnob, 348, 148, "Mode 1", ""},
    {41, ModeList, 456, 136, "Mode 1", ""},
    {42, Knob, 292, 216, "CutFrq 1", ""},
    {43, Knob, 348, 216, "Reso 1", ""},
    {44, Knob, 404, 216, "CF1Amt 1", ""},
    {45, Source, 400, 284, "CF1Src 1", ""},
    {46, Knob, 460, 216, "CF2Amt 1", ""},
    {47, Source, 456, 284, "CF2Src 1", ""},
    {48, Knob, 516, 216, "CF3Amt 1", ""},
    {49, Source, 512, 284, "CF3Src 1", ""},
    {50, Knob, 292, 328, "Pan Flt1", ""},
    {51, Knob, 348, 328, "PanAmt 1", ""},
    {52, Source, 344, 396, "PanSrc 1", ""},
    {53, Knob, 404, 328, "AM1Amt 1", ""},
    {54, PositiveSource, 400, 396, "AM1Src 1", ""},
    {55, Knob, 460, 328, "AM2Amt 1", ""},
    {56, PositiveSource, 456, 396, "AM2Src 1", ""},
    {57, Knob, 516, 328, "Amp Flt1", ""},
    {58, Knob, 594, 56, "Flt1 In2", ""},
    {59, Knob, 650, 56, "Osc1 In2", ""},
    {60, Knob, 706, 56, "Osc2 In2", ""},
    {61, Knob, 762, 56, "Ring In2", ""},
    {62, Knob, 818, 56, "NoiseIn2", ""},
    {63, ModeKnob, 650, 148, "Mode 2", ""},
    {64, ModeList, 758, 136, "Mode 2", ""},
    {65, Knob, 594, 216, "CutFrq 2", ""},
    {66, Knob, 650, 216, "Reso 2", ""},
    {67, Knob, 706, 216, "CF1Amt 2", ""},
    {68, Source, 702, 284, "CF1Src 2", ""},
    {69, Knob, 762, 216, "CF2Amt 2", ""},
    {70, Source, 758, 284, "CF2Src 2", ""},
    {71, Knob, 818, 216, "CF3Amt 2", ""},
    {72, Source, 814, 284, "CF3Src 2", ""},
    {73, Knob, 594, 328, "Pan Flt2", ""},
    {74, Knob, 650, 328, "PanAmt 2", ""},
    {75, Source, 646, 396, "PanSrc 2", ""},
    {76, Knob, 706, 328, "AM1Amt 2", ""},
    {77, PositiveSource, 702, 396, "AM1Src 2", ""},
    {78, Knob, 762, 328, "AM2Amt 2", ""},
    {79, PositiveSource, 758, 396, "AM2Src 2", ""},
    {80, Knob, 818, 328, "Amp Flt2", ""},
    {81, LfoWave, 908, 64, "LFOWav 1", ""},
    {82, Button, 903, 124, "LFORtg 1", "RETRIG"},
    {83, Knob, 988, 56, "LFOFrq 1", ""},
    {84, Button, 984, 124, "LFOSyn 1", "SYNC"},
    {85, Knob, 1044, 56, "LFOMod 1", ""},
    {86, PositiveSource, 1040, 124, "LFOSrc 1", ""},
    {87, LfoWave, 908, 200, "LFOWav 2", ""},
    {88, Button, 903, 260, "LFORtg 2", "RETRIG"},
    {89, Knob, 988, 192, "LFOFrq 2", ""},
    {90, Button, 984, 260, "LFOSyn 2", "SYNC"},
    {91, Knob, 1044, 192, "LFOMod 2", ""},
    {92, PositiveSource, 1040, 260, "LFOSrc 2", ""},
    {93, LfoWave, 908, 336, "LFOWav 3", ""},
    {94, Button, 904, 396, "LFORtg 3", "RETRIG"},
    {95, Knob, 988, 328, "LFOFrq 3", ""},
    {96, Button, 984, 396, "LFOSyn 3", "SYNC"},
    {97, Knob, 1044, 328, "LFOMod 3", ""},
    {98, PositiveSource, 1040, 396, "LFOSrc 3", ""},
    {99, Button, 444, 470, "Env1 Trg", "SINGLE"},
    {100, Knob, 448, 508, "Env 1 A", ""},
    {101, Knob, 498, 508, "Env 1 D", ""},
    {102, Knob, 548, 508, "Env 1 S", ""},
    {103, Knob, 598, 508, "Env 1 R", ""},
    {104, Button, 666, 470, "Env2 Trg", "SINGLE"},
    {105, Knob, 670, 508, "Env 2 A", ""},
    {106, Knob, 720, 508, "Env 2 D", ""},
    {107, Knob, 770, 508, "Env 2 S", ""},
    {108, Knob, 820, 508, "Env 2 R", ""},
    {109, Button, 888, 470, "Env3 Trg", "SINGLE"},
    {110, Knob, 892, 508, "Env 3 A", ""},
    {111, Knob, 942, 508, "Env 3 D", ""},
    {112, Knob, 992, 508, "Env 3 S", ""},
    {113, Knob, 1042, 508, "Env 3 R", ""},
};

// Width and height give the expected rect, and frames is compared with the control's image strip.
// Source, PositiveSource and Voices have frames 0 because their checks never read it.
struct Shape {
    int32_t width, height, frames;
};

// Every Kind has a case, so the zero Shape at the end is reached only for a value outside the
// enum. For example, Knob gives 32×32, so the Volume row at 144,508 expects the rect {144, 508,
// 176, 540}.
Shape ShapeOf(Kind kind) {
    switch (kind) {
    case Knob:
        return {32, 32, 65};
    case Wave:
        return {32, 32, 5};
    case ModeKnob:
        return {32, 32, 7};
    case LfoWave:
        return {32, 32, 6};
    case Button:
        return {42, 18, 2};
    case Sync:
        return {34, 43, 3};
    case Source:
    case PositiveSource:
        return {42, 18, 0};
    case ModeList:
        return {92, 50, 7};
    case Voices:
        return {40, 16, 0};
    }
    return {};
}

using EditorLayoutTest = EditorTest;

// Checks controls 0 to 7, which have no table row: the background, program display, both arrows,
// options, version text, learn switch and MIDI lamp. The total of 114 is these 8 plus the 106 rows
// of kRows.
TEST_F(EditorLayoutTest, FixedControlsComeFirst) {
    ASSERT_EQ(editor().ControlCount(), 114u);

    auto* background = dynamic_cast<BitmapControl*>(&control(0));
    ASSERT_TRUE(background);
    // The background covers the whole editor at 1096×586. The same size is reported by the
    // editor's Width and Height, and point 1095,585 hits it in the hit test.
    EXPECT_EQ(background->rect, (ScreenRect{0, 0, 1096, 586}));
    // Only the background copies its pixels. The loop at the end starts at index 1 and requires
    // alpha blending for every other control.
    EXPECT_EQ(background->blend.kind, BlendKind::kCopy);

    auto* display = dynamic_cast<ProgramDisplay*>(&control(1));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->rect, (ScreenRect{162, 460, 405, 476}));
    // The number and name areas share the display's top and bottom and leave 184 to 213 between
    // them. The next-program arrow (188 to 206) sits in that gap.
    EXPECT_EQ(display->NumberRect(), (ScreenRect{162, 460, 184, 476}));
    EXPECT_EQ(display->NameRect(), (ScreenRect{213, 460, 405, 476}));
    // -1 marks a control bound to no parameter; the lamp uses the same value.
    EXPECT_EQ(display->parameter, -1);
    // 253 is the cap the renaming test relies on when it types 300 characters.
    EXPECT_EQ(display->textEntryLength, 253);

    // The command controls carry distinct negative numbers from -107 to -110 instead of the -1
    // used by the display and the lamp.
    const struct {
        size_t index;
        ScreenRect rect;
        int32_t parameter;
    } kCommandControls[] = {
        {2, {140, 459, 158, 477}, -107}, // previous program
        {3, {188, 459, 206, 477}, -108}, // next program
        {4, {364, 488, 404, 504}, -109}, // options
        {6, {363, 515, 405, 533}, -110}, // learn
    };
    // SCOPED_TRACE tags any failure with the control index, since the rows themselves carry no
    // name.
    for (const auto& expected : kCommandControls) {
        SCOPED_TRACE(expected.index);
        EXPECT_EQ(control(expected.index).rect, expected.rect);
        EXPECT_EQ(control(expected.index).parameter, expected.parameter);
    }
    EXPECT_TRUE(dynamic_cast<ProgramArrow*>(&control(2)));
    EXPECT_TRUE(dynamic_cast<ProgramArrow*>(&control(3)));
    EXPECT_TRUE(dynamic_cast<OptionsButton*>(&control(4)));
    auto* learn = dynamic_cast<LearnButton*>(&control(6));
    ASSERT_TRUE(learn);
    EXPECT_STREQ(learn->FaceText(), "LEARN");

    // The version text is control 5, between options and learn, so creation order does not group
    // controls by class.
    auto* version = dynamic_cast<TextControl*>(&control(5));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->rect, (ScreenRect{20, 500, 128, 514}));
    EXPECT_EQ(version->Text(), "VERSION 2.3.5.0");
    EXPECT_STREQ(version->textStyle.face, "Arial");
    EXPECT_EQ(version->textStyle.size, 14);
    EXPECT_EQ(version->textStyle.colour, (ArgbColor{128, 255, 255, 255}));
    EXPECT_EQ(version->textStyle.alignment, TextAlign::kCenter);
    EXPECT_EQ(version->textStyle.quality, FontQuality::kDefault);

    // The lamp is an 8×8 bitmap. It starts hidden and is shown only after MIDI input, so the hit
    // test at 412,552 falls through to the background.
    Control& lamp = control(7);
    EXPECT_TRUE(dynamic_cast<BitmapControl*>(&lamp));
    EXPECT_EQ(lamp.rect, (ScreenRect{408, 548, 416, 556}));
    EXPECT_TRUE(lamp.hidden);
    EXPECT_EQ(lamp.parameter, -1);

    for (size_t i = 1; i < editor().ControlCount(); ++i)
        EXPECT_EQ(control(i).blend.kind, BlendKind::kAlpha) << "control " << i;
}

// For each row this checks the rect built from x, y and ShapeOf, the parameter index, and then the
// class and properties that match the row's kind.
TEST_F(EditorLayoutTest, ParameterControlsFollowTheTable) {
    // The table must cover exactly controls 8 to 113, with none missing and none extra.
    ASSERT_EQ(std::size(kRows) + 8, editor().ControlCount());
    for (size_t n = 0; n < std::size(kRows); ++n) {
        const Row& row = kRows[n];
        // ASSERT stops at the first row out of place, so later failures are not blamed on the
        // wrong control.
        ASSERT_EQ(row.index, n + 8) << "the table itself is out of order";
        SCOPED_TRACE(row.parameter);
        Control& c = control(row.index);
        const Shape shape = ShapeOf(row.kind);
        // List images are always checked with their top at 136, whatever y the row holds.
        const int32_t y = row.kind == ModeList ? 136 : row.y;
        EXPECT_EQ(c.rect, (ScreenRect{row.x, y, row.x + shape.width, y + shape.height}));
        EXPECT_EQ(c.parameter, ParamIndex(row.parameter));

        switch (row.kind) {
        case Knob:
        case Wave:
        case ModeKnob:
        case LfoWave: {
            auto* knob = dynamic_cast<ValueKnob*>(&c);
            ASSERT_TRUE(knob);
            // Frame counts come from ShapeOf: 65 for plain knobs, 5 for the waves, 7 for the mode
            // knob and 6 for the LFO waves.
            EXPECT_EQ(knob->Image().frames, shape.frames);
            // Only plain knobs show a value text under them.
            EXPECT_EQ(knob->ShowsValueText(), row.kind == Knob);
            // Gearing is 4 for plain knobs and 1 for the mode knob and LFO waves. It is -1 for the
            // oscillator waves, and the drag test shows that moving up lowers the waveform.
            EXPECT_EQ(knob->gearing, row.kind == Knob ? 4.0 : row.kind == Wave ? -1.0 : 1.0);
            if (row.kind == Knob) {
                // The value text is 40 wide and 11 high, starting 4 pixels left of the knob and 37
                // below its top. For Volume at 144,508 this gives {140, 545, 180, 556}.
                EXPECT_EQ(knob->ValueTextRect(),
                          (ScreenRect{row.x - 4, row.y + 37, row.x + 36, row.y + 48}));
            }
            break;
        }
        case Button:
        case Sync: {
            auto* button = dynamic_cast<LabelButton*>(&c);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->Image().frames, shape.frames);
            // Sync 2 is also a LabelButton but with an empty label, which is why the defaults test
            // skips it.
            EXPECT_EQ(button->Label(), row.label);
            break;
        }
        case Source:
        case PositiveSource: {
            auto* source = dynamic_cast<SourceSelector*>(&c);
            ASSERT_TRUE(source);
            // This agrees with the source menu test, where the positive-only selector offers just
            // the first fourteen entries.
            EXPECT_EQ(source->WithBipolarSources(), row.kind == Source);
            // The value text keeps the selector's 42-pixel width and bottom edge but starts 2
            // pixels lower. For FM1Src 1 at 20,396 this gives {20, 398, 62, 414}.
            EXPECT_EQ(source->ValueTextRect(),
                      (ScreenRect{row.x, row.y + 2, row.x + 42, row.y + 18}));
            break;
        }
        case ModeList: {
            auto* list = dynamic_cast<ListImageControl*>(&c);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->Image().frames, shape.frames);
            break;
        }
        case Voices: {
            auto* voices = dynamic_cast<VoicesDisplay*>(&c);
            ASSERT_TRUE(voices);
            const VoicesDisplay::DigitRects& d = voices->Digits();
            const std::array<int32_t, 6> lefts = {d.tens.left,       d.units.left,
                                                  d.unison.left,     d.separator.left,
                                                  d.unisonTens.left, d.unisonUnits.left};
            // The first two lefts place the plain two-digit count. The last four place the unison
            // layout at 8-pixel steps from 310 to 334.
            EXPECT_EQ(lefts, (std::array<int32_t, 6>{318, 328, 310, 318, 326, 334}));
            // A digit cell is 12×16 and spans the full height of the display's 508 to 524.
            EXPECT_EQ(d.units, (ScreenRect{328, 508, 340, 524}));
            break;
        }
        }
    }
}

// Only BitmapControl and StripKnobControl expose an image, so every control of another class is
// skipped. Each image that exists must have a bitmap whose pixel size matches the size recorded in
// the image.
TEST_F(EditorLayoutTest, EveryPictureComesFromTheBuiltInSkin) {
    // Without its image a control keeps its place but shows nothing.
    for (size_t i = 0; i < editor().ControlCount(); ++i) {
        const FrameImage* image = nullptr;
        if (const auto* bitmap = dynamic_cast<const BitmapControl*>(&control(i)))
            image = &bitmap->Image();
        else if (const auto* knob = dynamic_cast<const StripKnobControl*>(&control(i)))
            image = &knob->Image();
        if (!image)
            continue;
        // ASSERT ends the test here because the two checks below dereference the bitmap.
        ASSERT_TRUE(image->bitmap) << "control " << i;
        EXPECT_EQ(image->bitmap->Width(), image->width) << "control " << i;
        EXPECT_EQ(image->bitmap->Height(), image->height) << "control " << i;
    }
}

// The instrument keeps pointers to the controls it updates itself. Each pointer is compared by
// address with the control at its creation index, for example the three LFOFrq knobs at 83, 89 and
// 95.
TEST_F(EditorLayoutTest, InstrumentKeepsTheControlsItRedraws) {
    const EditorLayout& kept = synth->EditorControls();
    EXPECT_EQ(kept.programDisplay, &control(1));
    EXPECT_EQ(kept.learnButton, &control(6));
    EXPECT_EQ(kept.midiLamp, &control(7));
    EXPECT_EQ(kept.voicesDisplay, &control(13));
    EXPECT_EQ(kept.modeKnob[0], &control(40));
    EXPECT_EQ(kept.modeListImage[0], &control(41));
    EXPECT_EQ(kept.modeKnob[1], &control(63));
    EXPECT_EQ(kept.modeListImage[1], &control(64));
    EXPECT_EQ(kept.lfoRateKnob[0], &control(83));
    EXPECT_EQ(kept.lfoRateKnob[1], &control(89));
    EXPECT_EQ(kept.lfoRateKnob[2], &control(95));
}

// HitTest returns the index of the last created control whose rect holds the point and that is not
// hidden. Index 0, the background, is what remains.
TEST_F(EditorLayoutTest, TheLastControlUnderThePointGetsTheMouse) {
    const struct {
        int32_t x, y, hit;
    } kPoints[] = {
        {470, 150, 41}, // the Mode 1 picture, over the knob area it shares
        {364, 164, 40}, // the Mode 1 knob
        {904, 396, 94}, // LFO 3's retrigger button starts one pixel right of the others
        {903, 400, 0},  // so this is background
        {903, 128, 82}, // where LFO 1's starts
        {220, 62, 26},  // "Sync 2"
        {320, 512, 13}, // voices display
        {300, 468, 1},  // program name
        {170, 468, 1},  // program number
        {412, 552, 0},  // the hidden lamp is not hit
        {1095, 585, 0}, // last pixel of the editor
    };
    for (const auto& point : kPoints)
        EXPECT_EQ(editor().HitTest(point.x, point.y), point.hit) << point.x << ", " << point.y;
}

// Labelled buttons show their state through label alpha and position. After Init Program, FREE is
// the only one drawn lit.
TEST_F(EditorLayoutTest, OnlyTheFreeRunLabelIsLitAtTheDefaults) {
    // "Init Program" from the options menu puts every parameter at its default.
    editor().messageAnswers = {messagebox::kAnswerYes};
    // The click at 380,495 lands on the options button, and the queued answer picks the menu item
    // numbered kInitProgram.
    ChooseFromMenu(380, 495, command::kInitProgram);
    // Queued control updates are flushed here so the label styles read below reflect the new
    // values.
    editor().ApplyPendingUpdates();
    // The program name "Init" confirms that the command actually ran.
    ASSERT_EQ(synth->ProgramName(synth->CurrentProgram()), "Init");

    int buttons = 0;
    for (size_t i = 0; i < editor().ControlCount(); ++i) {
        const auto* button = dynamic_cast<const LabelButton*>(&control(i));
        // Sync 2 is the LabelButton with an empty label, so it is skipped. That leaves the twelve
        // Button rows of the table.
        if (!button || button->Label().empty())
            continue;
        ++buttons;
        SCOPED_TRACE(button->Label());
        const bool lit = button->Label() == "FREE";
        // Alpha 192 means lit and 96 means unlit, the same values LabelButtonsToggle sees.
        EXPECT_EQ(button->LabelStyle().colour.alpha, lit ? 192 : 96);
        // A lit label sits one pixel lower, with the pressed image.
        const ScreenRect& r = button->rect;
        // The label sits 5 pixels in from the button's left edge and is 31×8. For FREE at 307,543
        // the lit rect is {312, 548, 343, 556}.
        EXPECT_EQ(button->LabelRect(),
                  lit ? (ScreenRect{r.left + 5, r.top + 5, r.left + 36, r.top + 13})
                      : (ScreenRect{r.left + 5, r.top + 4, r.left + 36, r.top + 12}));
    }
    // The count guards against the loop passing simply because it found no buttons.
    EXPECT_EQ(buttons, 12);
}

} // namespace
} // namespace tarvo::test

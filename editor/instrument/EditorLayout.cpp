/*
 * Builds the instrument's editor from two constant tables: the skin images, each loaded once and
 * looked up by id, and a row table giving each parameter control's kind, position and parameter.
 * Build attaches the background and the seven fixed controls first, then one control per row in
 * table order, so the order of kRows is also the drawing and mouse order. The controls the
 * instrument reaches later are recorded as raw pointers in the returned EditorLayout, while the
 * editor owns them. A static_assert ties the table's length to kControlCount.
 */
#include "editor/instrument/EditorLayout.h"

#include "editor/Editor.h"
#include "editor/controls/BitmapControl.h"
#include "editor/controls/TextControl.h"
#include "editor/instrument/LabelButton.h"
#include "editor/instrument/LearnButton.h"
#include "editor/instrument/ListImageControl.h"
#include "editor/instrument/OptionsButton.h"
#include "editor/instrument/ProgramArrow.h"
#include "editor/instrument/ProgramDisplay.h"
#include "editor/instrument/SourceSelector.h"
#include "editor/instrument/TextStyles.h"
#include "editor/instrument/ValueKnob.h"
#include "editor/instrument/VoicesDisplay.h"
#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace tarvo {

namespace {

// Resource ids of the skin images, passed with each file path to Editor::SkinImage. The loading
// order is set by kSkinImages, not by these values.
enum ImageId : int32_t {
    kLeftArrowImage = 106,
    kRightArrowImage = 107,
    kButtonImage = 102,
    kKnobImage = 105,
    kSyncImage = 108,
    kOscWaveImage = 110,
    kLfoWaveImage = 111,
    kFilterModeImage = 112,
    kFilterModeListImage = 113,
    kDigitsImage = 109,
    kLampImage = 115,
};

// What to load for each image and how many frames it is cut into.
struct SkinImage {
    ImageId id;
    const char* name;
    // The artwork's size; a missing image keeps it, so the controls keep their places and hit
    // areas and only their pictures are missing.
    int32_t width;
    int32_t height;
    // Example: the knob strip is 2080 pixels high with 65 frames, which gives 32-pixel frames.
    int32_t frames; // stacked top to bottom
};

// In loading order.
constexpr SkinImage kSkinImages[] = {
    {kLeftArrowImage, "resources/img/left.png", 18, 36, 2},
    {kRightArrowImage, "resources/img/right.png", 18, 36, 2},
    {kButtonImage, "resources/img/button.png", 42, 36, 2},
    {kKnobImage, "resources/img/knob.png", 32, 2080, 65},
    {kSyncImage, "resources/img/sync_tristate.png", 34, 129, 3},
    {kOscWaveImage, "resources/img/switch5.png", 32, 160, 5},
    {kLfoWaveImage, "resources/img/switch6.png", 32, 192, 6},
    {kFilterModeImage, "resources/img/switch7.png", 32, 224, 7},
    {kFilterModeListImage, "resources/img/filtermodes.png", 92, 350, 7},
    {kDigitsImage, "resources/img/digits.png", 12, 176, 11},
    {kLampImage, "resources/img/LED_on.png", 8, 8, 1},
};
// Sizes SkinImages::images_ and bounds its lookups.
constexpr size_t kImageCount = std::size(kSkinImages);

// Selects the control class and image Build makes for a row. kSource and kPositiveSource differ
// only in the flag passed to SourceSelector.
enum class Kind {
    kKnob,           // ValueKnob with its value text, knob image, gearing 4
    kSelector,       // ValueKnob without text on a waveform or mode strip
    kButton,         // LabelButton on the two-frame button
    kSyncSwitch,     // the three-state oscillator sync switch
    kSource,         // SourceSelector with all sources
    kPositiveSource, // SourceSelector without the bipolar sources
    kModeList,       // ListImageControl of a filter mode
    kVoices,         // VoicesDisplay
};

// One control of the table. The defaulted members let the helpers below fill in only what their
// kind needs; knobs always take kKnobImage and ignore `image`.
struct Row {
    Kind kind;
    int32_t x;
    int32_t y;
    int32_t parameter;
    const char* label = nullptr; // buttons
    ImageId image = kKnobImage;  // selectors
    double gearing = 4.0;        // knobs and selectors
};

// Each helper fills kind, position and parameter and leaves the rest at Row's defaults.
constexpr Row Knob(int32_t x, int32_t y, int32_t p) { return {Kind::kKnob, x, y, p}; }
constexpr Row Button(int32_t x, int32_t y, int32_t p, const char* label) {
    return {Kind::kButton, x, y, p, label};
}
constexpr Row Source(int32_t x, int32_t y, int32_t p) { return {Kind::kSource, x, y, p}; }
constexpr Row PositiveSource(int32_t x, int32_t y, int32_t p) {
    return {Kind::kPositiveSource, x, y, p};
}
constexpr Row Selector(int32_t x, int32_t y, int32_t p, ImageId image, double gearing) {
    return {Kind::kSelector, x, y, p, nullptr, image, gearing};
}
// A mode list's y stays 0 because ListImageControl places itself at its own kY (136) and is given
// no y.
constexpr Row ModeList(int32_t x, int32_t p) { return {Kind::kModeList, x, 0, p}; }

// The oscillator waveforms turn the other way: dragging up lowers the waveform number.
constexpr double kWaveGearing = -1.0;
// LFO waveform and filter mode selectors use gearing 1 instead of the default 4.
constexpr double kStepGearing = 1.0;

// Controls 8 to 113, after the fixed ones.
constexpr Row kRows[] = {
    // Global.
    Knob(144, 508, kVolume),
    Knob(200, 508, kPitchBendRange),
    Knob(256, 508, kPortamento),
    Button(307, 526, kUnison, "UNISON"),
    Button(307, 543, kFreeRun, "FREE"),
    {Kind::kVoices, 308, 508, kVoices},
    Button(363, 543, kSoftClip, "CLIP"),
    // Oscillator 1.
    Selector(52, 64, kOsc1Wave, kOscWaveImage, kWaveGearing),
    Knob(24, 136, kOsc1Pitch),
    Knob(80, 136, kOsc1Tune),
    Knob(24, 216, kOsc1Shape),
    Knob(80, 216, kOsc1ShapeModAmount),
    PositiveSource(76, 284, kOsc1ShapeModSource),
    Knob(24, 328, kOsc1Fm1Amount),
    Source(20, 396, kOsc1Fm1Source),
    Knob(80, 328, kOsc1Fm2Amount),
    Source(76, 396, kOsc1Fm2Source),
    // Oscillator 2.
    Selector(158, 64, kOsc2Wave, kOscWaveImage, kWaveGearing),
    {Kind::kSyncSwitch, 218, 61, kOsc2Sync},
    Knob(158, 136, kOsc2Pitch),
    Knob(214, 136, kOsc2Tune),
    Knob(158, 216, kOsc2Shape),
    Knob(214, 216, kOsc2ShapeModAmount),
    PositiveSource(210, 284, kOsc2ShapeModSource),
    Knob(158, 328, kOsc2Fm1Amount),
    Source(154, 396, kOsc2Fm1Source),
    Knob(214, 328, kOsc2Fm2Amount),
    Source(210, 396, kOsc2Fm2Source),
    // Filter 1 with its mixer and output path.
    Knob(320, 56, kOsc1ToFilter1),
    Knob(376, 56, kOsc2ToFilter1),
    Knob(432, 56, kRingToFilter1),
    Knob(488, 56, kNoiseToFilter1),
    Selector(348, 148, kFilter1Mode, kFilterModeImage, kStepGearing),
    ModeList(456, kFilter1Mode),
    Knob(292, 216, kFilter1Cutoff),
    Knob(348, 216, kFilter1Resonance),
    Knob(404, 216, kFilter1CutoffMod1Amount),
    Source(400, 284, kFilter1CutoffMod1Source),
    Knob(460, 216, kFilter1CutoffMod2Amount),
    Source(456, 284, kFilter1CutoffMod2Source),
    Knob(516, 216, kFilter1CutoffMod3Amount),
    Source(512, 284, kFilter1CutoffMod3Source),
    Knob(292, 328, kFilter1Pan),
    Knob(348, 328, kFilter1PanModAmount),
    Source(344, 396, kFilter1PanModSource),
    Knob(404, 328, kFilter1AmpMod1Amount),
    PositiveSource(400, 396, kFilter1AmpMod1Source),
    Knob(460, 328, kFilter1AmpMod2Amount),
    PositiveSource(456, 396, kFilter1AmpMod2Source),
    Knob(516, 328, kFilter1Level),
    // Filter 2 with its mixer and output path.
    Knob(594, 56, kFilter1ToFilter2),
    Knob(650, 56, kOsc1ToFilter2),
    Knob(706, 56, kOsc2ToFilter2),
    Knob(762, 56, kRingToFilter2),
    Knob(818, 56, kNoiseToFilter2),
    Selector(650, 148, kFilter2Mode, kFilterModeImage, kStepGearing),
    ModeList(758, kFilter2Mode),
    Knob(594, 216, kFilter2Cutoff),
    Knob(650, 216, kFilter2Resonance),
    Knob(706, 216, kFilter2CutoffMod1Amount),
    Source(702, 284, kFilter2CutoffMod1Source),
    Knob(762, 216, kFilter2CutoffMod2Amount),
    Source(758, 284, kFilter2CutoffMod2Source),
    Knob(818, 216, kFilter2CutoffMod3Amount),
    Source(814, 284, kFilter2CutoffMod3Source),
    Knob(594, 328, kFilter2Pan),
    Knob(650, 328, kFilter2PanModAmount),
    Source(646, 396, kFilter2PanModSource),
    Knob(706, 328, kFilter2AmpMod1Amount),
    PositiveSource(702, 396, kFilter2AmpMod1Source),
    Knob(762, 328, kFilter2AmpMod2Amount),
    PositiveSource(758, 396, kFilter2AmpMod2Source),
    Knob(818, 328, kFilter2Level),
    // LFOs. LFO 3's retrigger button sits one pixel right of the others, as it always has.
    Selector(908, 64, kLfo1Wave, kLfoWaveImage, kStepGearing),
    Button(903, 124, kLfo1Retrigger, "RETRIG"),
    Knob(988, 56, kLfo1Frequency),
    Button(984, 124, kLfo1Sync, "SYNC"),
    Knob(1044, 56, kLfo1ModAmount),
    PositiveSource(1040, 124, kLfo1ModSource),
    Selector(908, 200, kLfo2Wave, kLfoWaveImage, kStepGearing),
    Button(903, 260, kLfo2Retrigger, "RETRIG"),
    Knob(988, 192, kLfo2Frequency),
    Button(984, 260, kLfo2Sync, "SYNC"),
    Knob(1044, 192, kLfo2ModAmount),
    PositiveSource(1040, 260, kLfo2ModSource),
    Selector(908, 336, kLfo3Wave, kLfoWaveImage, kStepGearing),
    Button(904, 396, kLfo3Retrigger, "RETRIG"),
    Knob(988, 328, kLfo3Frequency),
    Button(984, 396, kLfo3Sync, "SYNC"),
    Knob(1044, 328, kLfo3ModAmount),
    PositiveSource(1040, 396, kLfo3ModSource),
    // Envelopes.
    Button(444, 470, kEnv1Trigger, "SINGLE"),
    Knob(448, 508, kEnv1Attack),
    Knob(498, 508, kEnv1Decay),
    Knob(548, 508, kEnv1Sustain),
    Knob(598, 508, kEnv1Release),
    Button(666, 470, kEnv2Trigger, "SINGLE"),
    Knob(670, 508, kEnv2Attack),
    Knob(720, 508, kEnv2Decay),
    Knob(770, 508, kEnv2Sustain),
    Knob(820, 508, kEnv2Release),
    Button(888, 470, kEnv3Trigger, "SINGLE"),
    Knob(892, 508, kEnv3Attack),
    Knob(942, 508, kEnv3Decay),
    Knob(992, 508, kEnv3Sustain),
    Knob(1042, 508, kEnv3Release),
};

// Controls before the table: background, program display, arrows, options, version, learn
// button, lamp.
constexpr size_t kFixedControls = 8;
// 8 fixed controls plus 106 rows make the 114 of kControlCount, so a row added or removed stops
// the build until the header's count is changed to match.
static_assert(kFixedControls + std::size(kRows) == EditorLayout::kControlCount);

// Rectangles are left, top, right, bottom, as the voices rectangle built in Build shows; the
// program number and name share the band from 460 to 476.
constexpr ScreenRect kProgramNumberRect{162, 460, 184, 476};
constexpr ScreenRect kProgramNameRect{213, 460, 405, 476};
constexpr ScreenRect kOptionsRect{364, 488, 404, 504};
constexpr ScreenRect kVersionRect{20, 500, 128, 514};
// The voices row at (308, 508) becomes the rectangle {308, 508, 348, 524}.
constexpr int32_t kVoicesWidth = 40;
constexpr int32_t kVoicesHeight = 16;
// The build number after the version: releases of this code base are not numbered further.
constexpr int32_t kBuildNumber = 0;

// Loads every skin image once, in table order, and serves them by id to the controls Build makes.
class SkinImages {
public:
    explicit SkinImages(Editor& editor) {
        for (size_t i = 0; i < kImageCount; ++i) {
            const SkinImage& skin = kSkinImages[i];
            FrameImage image = FrameImage::Of(editor.SkinImage(skin.id, skin.name), skin.frames);
            // A failed load gives no positive size; the image is then replaced by one with no
            // picture but the table's width, height and frame count, so a missing knob strip still
            // gives a 32 by 2080 image of 65 frames.
            if (image.width <= 0 || image.height <= 0)
                image = FrameImage{nullptr, skin.width, skin.height, skin.frames, false};
            images_[i] = image;
        }
    }
    // A linear search over the 11 entries. The object lives only inside Build, so every lookup
    // happens while building.
    const FrameImage& operator[](ImageId id) const {
        for (size_t i = 0; i < kImageCount; ++i) {
            if (kSkinImages[i].id == id)
                return images_[i];
        }
        return images_[0]; // unreachable: every id used is in the table
    }

private:
    FrameImage images_[kImageCount];
};

std::string VersionText(int32_t packed) {
    char text[48];
    std::snprintf(text, sizeof text, "VERSION %d.%d.%d.%d", (packed >> 16) & 0xFF,
                  (packed >> 8) & 0xFF, packed & 0xFF, kBuildNumber);
    return text;
}

} // namespace

EditorLayout EditorLayout::Build(Editor& editor, Tarvo& tarvo) {
    EditorLayout layout;
    editor.mouseOverHandling = false;
    // The background is attached before any control and is counted as the first of kFixedControls.
    editor.AttachBackground(101, "resources/img/back.png");
    // Loading all images first lets each control below take its FrameImage by id. A failed load
    // still gives frames of the right size.
    const SkinImages images(editor);
    // Takes the raw pointer before the unique_ptr is moved into the editor. The pointer keeps the
    // concrete control type, so learnButton and voicesDisplay get their own types without a cast.
    auto attach = [&editor](auto control) {
        auto* raw = control.get();
        editor.AttachControl(std::move(control));
        return raw;
    };

    // The seven fixed controls, in this order, ahead of every table row: program display, the two
    // arrows at (140, 459) and (188, 459), options, version text, learn button and lamp.
    layout.programDisplay =
        attach(std::make_unique<ProgramDisplay>(&tarvo, kProgramNumberRect, kProgramNameRect));
    attach(std::make_unique<ProgramArrow>(&tarvo, 140, 459, controlid::kPreviousProgram,
                                          images[kLeftArrowImage]));
    attach(std::make_unique<ProgramArrow>(&tarvo, 188, 459, controlid::kNextProgram,
                                          images[kRightArrowImage]));
    attach(std::make_unique<OptionsButton>(&tarvo, kOptionsRect, controlid::kOptions));
    // The version text is formatted once, while building.
    attach(std::make_unique<TextControl>(&tarvo, kVersionRect, VersionTextStyle(),
                                         VersionText(tarvo.VersionPacked())));
    // The learn button takes its place from LearnButton::kX and kY, (363, 515).
    layout.learnButton = attach(std::make_unique<LearnButton>(&tarvo, images[kButtonImage]));
    layout.midiLamp = attach(std::make_unique<BitmapControl>(
        &tarvo, 408, 548, controlid::kNone, images[kLampImage], BlendKind::kAlpha));
    // The lamp starts hidden.
    layout.midiLamp->SetHidden(true);

    // `control` keeps each new control so that the parameter switch below can record the ones the
    // instrument needs.
    for (const Row& row : kRows) {
        Control* control = nullptr;
        switch (row.kind) {
        case Kind::kKnob:
            control = attach(std::make_unique<ValueKnob>(&tarvo, row.x, row.y, images[kKnobImage],
                                                         row.parameter, true, row.gearing));
            break;
        // Selectors are ValueKnobs without value text, on the row's own strip; the oscillator
        // waveform selectors get gearing -1.
        case Kind::kSelector:
            control = attach(std::make_unique<ValueKnob>(&tarvo, row.x, row.y, images[row.image],
                                                         row.parameter, false, row.gearing));
            break;
        case Kind::kButton:
            control = attach(std::make_unique<LabelButton>(
                &tarvo, row.x, row.y, images[kButtonImage], row.parameter, row.label));
            break;
        // The sync image has three frames, so LabelButton picks the state from where the click
        // falls; the empty label means no text is drawn.
        case Kind::kSyncSwitch:
            control = attach(std::make_unique<LabelButton>(&tarvo, row.x, row.y, images[kSyncImage],
                                                           row.parameter, ""));
            break;
        case Kind::kSource:
        case Kind::kPositiveSource:
            // Only kSource rows pass true, which lets the selector offer the bipolar sources too.
            control =
                attach(std::make_unique<SourceSelector>(&tarvo, row.x, row.y, images[kButtonImage],
                                                        row.parameter, row.kind == Kind::kSource));
            break;
        case Kind::kModeList:
            // Its y comes from ListImageControl::kY, not from the row.
            control = attach(std::make_unique<ListImageControl>(&tarvo, row.x, row.parameter,
                                                                images[kFilterModeListImage]));
            break;
        case Kind::kVoices:
            layout.voicesDisplay = attach(std::make_unique<VoicesDisplay>(
                &tarvo, ScreenRect{row.x, row.y, row.x + kVoicesWidth, row.y + kVoicesHeight},
                images[kDigitsImage]));
            control = layout.voicesDisplay;
            break;
        }
        // 1 for filter 2's mode and 0 otherwise; it is read only for the two mode parameters.
        const int filter = row.parameter == kFilter2Mode ? 1 : 0;
        switch (row.parameter) {
        case kFilter1Mode:
        case kFilter2Mode:
            (row.kind == Kind::kModeList ? layout.modeListImage : layout.modeKnob)[filter] =
                control;
            break;
        case kLfo1Frequency:
        case kLfo2Frequency:
        case kLfo3Frequency:
            // Divides the distance from LFO 1's frequency by the step between LFO 1 and LFO 2.
            // This gives 0, 1 and 2 when the three frequency parameters are evenly spaced in
            // ParameterIndex.
            layout
                .lfoRateKnob[(row.parameter - kLfo1Frequency) / (kLfo2Frequency - kLfo1Frequency)] =
                control;
            break;
        default:
            break;
        }
    }
    // The layout holds only pointers, so the controls stay owned by the editor.
    return layout;
}

} // namespace tarvo

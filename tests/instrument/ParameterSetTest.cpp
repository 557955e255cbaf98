/*
 * Tests the parameter table of a Tarvo instance: each record's name, range, default and texts, the
 * index constants that name the records, and how values are shown and mapped to and from a host's
 * normalised value. Some displays depend on another parameter: after writing a switch,
 * UpdateDisplayDependencies must be called so that the voices count follows unison and an LFO
 * frequency follows its sync. The free Format functions are also tested directly with sweeps and
 * out-of-range input.
 */
#include "instrument/ParameterDisplay.h"
#include "instrument/ParameterIndex.h"
#include "instrument/ParameterTexts.h"
#include "instrument/Tarvo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace tarvo;

namespace {

class ParameterSet : public ::testing::Test {
protected:
    Parameter& At(int index) { return *synth.ParamAt(index); }
    // The false second argument passes a plain value; with true, FormatValue takes a normalised
    // value, as the cutoff check in the round-trip test shows.
    std::string Shown(int index, double plain) { return At(index).FormatValue(plain, false, true); }
    // Sets a switch and lets the dependent display follow, as the change handler does.
    void Switch(int index, double value) {
        At(index).value = value;
        // The returned index of the parameter to redraw is dropped here; a separate test checks
        // it.
        UpdateDisplayDependencies(synth, index);
    }

    Tarvo synth{nullptr};
};

} // namespace

TEST_F(ParameterSet, AllRecordsAreDefinedWithShortUniqueNamesAndValidDefaults) {
    std::set<std::string> names;
    for (int i = 0; i < kParameterCount; ++i) {
        const Parameter& p = At(i);
        EXPECT_NE(p.type, kParamUndefined) << i;
        const size_t length = std::strlen(p.name);
        EXPECT_GT(length, 0u) << i;
        EXPECT_LE(length, 8u) << i << " " << p.name; // hosts show eight characters
        EXPECT_TRUE(names.insert(p.name).second) << "duplicate name " << p.name;
        EXPECT_STREQ(p.label, "") << i;
        EXPECT_FALSE(p.negateDisplay) << i;
        EXPECT_LT(p.min, p.max) << i;
        EXPECT_GE(p.defaultValue, p.min) << i;
        EXPECT_LE(p.defaultValue, p.max) << i;
        if (p.type != kParamContinuous) {
            // Stepped kinds must sit on their grid, or a program round trip would move them.
            EXPECT_EQ(p.defaultValue, std::floor(p.defaultValue)) << i;
        }
        // An enumeration's values run from 0 to max, so it needs max + 1 texts, and its default is
        // used as an index into them.
        if (p.type == kParamEnumeration) {
            // Every value has its text, and the default shows one.
            EXPECT_EQ(p.displayTexts.size(), static_cast<size_t>(p.max) + 1) << i;
            EXPECT_EQ(p.FormatValue(p.defaultValue, false, true),
                      p.displayTexts[static_cast<size_t>(p.defaultValue)].text)
                << i;
        }
    }
    // ParamAt checks its index: one past the last gives nullptr.
    EXPECT_EQ(synth.ParamAt(kParameterCount), nullptr);
}

TEST_F(ParameterSet, IndexNamesPointAtTheirParameters) {
    // Group boundaries: a slip anywhere in the index list shifts one of these.
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {kVoices, "Voices"},
        {kSoftClip, "SoftClip"},
        {kOsc1Wave, "Wave 1"},
        {kOsc1Fm2Source, "FM2Src 1"},
        {kOsc2Sync, "Sync 2"},
        {kOsc2Fm2Source, "FM2Src 2"},
        {kOsc1ToFilter1, "Osc1 In1"},
        {kFilter1Cutoff, "CutFrq 1"},
        {kFilter1ToFilter2, "Flt1 In2"},
        {kFilter2CutoffMod3Source, "CF3Src 2"},
        {kFilter1Level, "Amp Flt1"},
        {kFilter2PanModSource, "PanSrc 2"},
        {kLfo1Frequency, "LFOFrq 1"},
        {kLfo3ModSource, "LFOSrc 3"},
        {kEnv1Attack, "Env 1 A"},
        {kEnv3Release, "Env 3 R"},
        {kUnison, "Unison"},
        {kEnv3Trigger, "Env3 Trg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(At(c.index).name, c.name) << c.index;
}

TEST_F(ParameterSet, DisplaysShowValuesAsUsersReadThem) {
    const struct {
        int index;
        double plain;
        const char* text;
    } cases[] = {
        {kVoices, 0, "1"},
        {kVoices, 12, "13"},
        {kVoices, 31, "64"},
        {kVolume, 0, "-oo"},
        {kVolume, 0.5, "-6.0"},
        {kVolume, 2, "6.0"},
        {kFilter2Level, 1, "0.0"},
        {kFilter1Cutoff, 0, "8"},
        {kFilter1Cutoff, 0.5, "403"},
        {kFilter2Cutoff, 1, "19912"},
        {kFilter1Pan, 0, "1.00 L"},
        {kFilter1Pan, 0.25, "0.50 L"},
        {kFilter1Pan, 0.5, "Center"},
        {kFilter2Pan, 1, "1.00 R"},
        {kPortamento, 1, "1.00"},
        {kLfo1Frequency, 5.5, "5.500"},
        {kPitchBendRange, -24, "-24"},
        {kOsc2Tune, 64, "64"},
        {kOsc1Wave, 2, "SawPulse"},
        {kOsc2Sync, 2, "Hard"},
        {kFilter2Mode, 6, "Phaser"},
        {kLfo2Wave, 4, "S/H"},
        {kEnv1Trigger, 1, "Single"},
        {kOsc1ShapeModSource, 9, "Note+"},
        {kLfo3ModSource, 18, "P-AT"},
        {kUnison, 1, "On"},
    };
    // Worked values: volume is a linear gain shown in dB, so 0.5 gives 20·log10(0.5) ≈ -6.0 and 0
    // gives "-oo". Pan 0.25 is halfway to the left, "0.50 L". Voices count from 1, but the top
    // setting 31 reads 64, so that scale is not linear.
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.index, c.plain), c.text) << At(c.index).name << " at " << c.plain;
}

TEST_F(ParameterSet, ShapedParametersRoundTripThroughTheHostsNormalisedValue) {
    const struct {
        int index;
        double plain;
        double normalized;
    } cases[] = {
        {kPortamento, 0.3125, 0.5},  // 5 * 0.5^4
        {kFilter1Cutoff, 0.5, 0.25}, // sqrt(0.25)
        {kFilter2Cutoff, 0.8, 0.64},
        {kLfo2Frequency, 6.25, 0.5}, // 100 * 0.5^4
    };
    for (const auto& c : cases) {
        Parameter& p = At(c.index);
        // Both directions must agree, or a value would move each time it passes through the host.
        // For cutoff the normalised value is the square of the plain one, so 0.8 gives 0.64.
        EXPECT_DOUBLE_EQ(p.ValueToNormalized(c.plain), c.normalized) << p.name;
        EXPECT_DOUBLE_EQ(p.FromNormalized(c.normalized), c.plain) << p.name;
    }
    // A host asking for the display of a normalised cutoff gets the frequency of the plain value.
    EXPECT_EQ(At(kFilter1Cutoff).FormatValue(0.25, true, true), "403");
}

TEST_F(ParameterSet, UnisonSwitchesTheVoicesDisplay) {
    // 12 reads "13" without unison, so the same value is compared under both modes.
    At(kVoices).value = 12;
    Switch(kUnison, 1);
    EXPECT_EQ(Shown(kVoices, 12), "Unison: 3 --- Voices: 21");
    EXPECT_EQ(Shown(kVoices, 0), "Unison: 2 --- Voices: 1");
    EXPECT_EQ(Shown(kVoices, 31), "Unison: 8 --- Voices: 8");
    Switch(kUnison, 0);
    EXPECT_EQ(Shown(kVoices, 12), "13");
}

TEST_F(ParameterSet, LfoSyncSwitchesOnlyItsOwnFrequencyDisplay) {
    Switch(kLfo2Sync, 1);
    // With sync on, LFO 2's plain range 0..100 reads as divisions, 1/32 at 100 and 8/1 at 0, while
    // LFO 1 and 3 keep showing hertz with three decimals.
    EXPECT_EQ(Shown(kLfo2Frequency, 100), "1/32");
    EXPECT_EQ(Shown(kLfo2Frequency, 0), "8/1");
    EXPECT_EQ(Shown(kLfo1Frequency, 5.5), "5.500");
    EXPECT_EQ(Shown(kLfo3Frequency, 100), "100.000");

    Switch(kLfo1Sync, 1);
    EXPECT_EQ(Shown(kLfo1Frequency, 5.5), "1/4.");

    Switch(kLfo2Sync, 0);
    EXPECT_EQ(Shown(kLfo2Frequency, 100), "100.000");
}

TEST(ParameterDisplay, DependenciesReportTheParameterToRedraw) {
    Tarvo synth(nullptr);
    // The returned index is the parameter whose text must be redrawn. -1 means none, both for
    // parameters without dependents and for indices outside the table.
    EXPECT_EQ(UpdateDisplayDependencies(synth, kUnison), kVoices);
    EXPECT_EQ(UpdateDisplayDependencies(synth, kLfo3Sync), kLfo3Frequency);
    EXPECT_EQ(UpdateDisplayDependencies(synth, kVoices), -1);
    EXPECT_EQ(UpdateDisplayDependencies(synth, -1), -1);
    EXPECT_EQ(UpdateDisplayDependencies(synth, kParameterCount), -1);
}

TEST(ParameterDisplay, SyncDivisionsCoverEveryDivisionInKnobOrder) {
    // Sweeping the knob must meet all 20 divisions, slowest first, none skipped or repeated.
    std::string last;
    int seen = 0;
    for (int k = 0; k <= 1000; ++k) {
        const double position = k / 1000.0;
        // The knob position is shaped as 100·position^4, the mapping the LFO frequency uses, so
        // the sweep meets plain values as turning the knob does; 1001 steps must still reach every
        // division.
        const std::string text = FormatSyncDivision(100.0 * std::pow(position, 4.0));
        if (text != last) {
            // Checked before indexing, so a 21st distinct text stops the test instead of reading
            // past the table.
            ASSERT_LT(seen, kNumSyncDivisions);
            EXPECT_EQ(text, kSyncDivisionTexts.At(seen)) << position;
            last = text;
            ++seen;
        }
    }
    EXPECT_EQ(seen, kNumSyncDivisions);
}

TEST(ParameterDisplay, CutoffTextRisesWithTheValue) {
    int previous = 0;
    // 17281 steps sample the text densely. stoi needs each text to start with a number, each must
    // be no lower than the last, and the sweep ends at the 19912 Hz shown for a full Filter 2
    // cutoff.
    for (int k = 0; k <= 17281; ++k) {
        const int hz = std::stoi(FormatCutoff(k / 17281.0));
        ASSERT_GE(hz, previous) << k;
        previous = hz;
    }
    EXPECT_EQ(previous, 19912);
}

TEST(ParameterDisplay, HostileValuesGiveTextNotFaults) {
    const double nan = std::nan("");
    // NaN, both extremes and a negative value must each still produce some text.
    for (double x : {nan, -1e300, 1e300, -0.75}) {
        EXPECT_FALSE(FormatPolyphony(x).empty()) << x;
        EXPECT_FALSE(FormatUnison(x).empty()) << x;
        EXPECT_FALSE(FormatCutoff(x).empty()) << x;
        EXPECT_FALSE(FormatSyncDivision(x).empty()) << x;
        EXPECT_FALSE(FormatDecibels(x).empty()) << x;
        EXPECT_FALSE(FormatPan(x).empty()) << x;
    }
    // Out-of-range input is clamped: 99 shows the 64 of the top voices setting, -1 the 8 Hz of
    // cutoff 0, and 1000 the fastest division, reached at 100.
    EXPECT_EQ(FormatPolyphony(99), "64");
    EXPECT_EQ(FormatCutoff(-1), "8");
    EXPECT_EQ(FormatSyncDivision(1000), "1/32");
}

#include "engine/VoiceFilter.h"

#include "engine/FilterTables.h"
#include "engine/NoteFrequencyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using tarvo::FilterTables;
using tarvo::FrequencyForPitchIndex;
using tarvo::VoiceFilter;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kNote72 = 72 * 128; // 523.251 Hz

struct Filter : VoiceFilter {
    Filter(int mode, double resonance, double base, double rate = 44100) {
        Reset(rate);
        SetMode(mode);
        SetResonance(resonance);
        SetBase(base);
    }
};

// Steady-state gain in dB of a sine at `hz`, measured over the second half of half a second.
double GainDb(Filter& f, double hz, double rate = 44100) {
    const double w = 2 * kPi * hz / rate;
    const int n = static_cast<int>(rate / 2);
    double in = 0, out = 0;
    for (int i = 0; i < n; ++i) {
        const double x = std::sin(w * i);
        const double y = f.FilterSample(x);
        if (i >= n / 2) {
            in += x * x;
            out += y * y;
        }
    }
    return 10 * std::log10(out / in);
}

} // namespace

// Without resonance each section is a bilinear one-pole at the cutoff (-3 dB there), so the
// four-section chain is -12 dB at the cutoff and falls 24 dB per octave beyond it; the band-pass
// (two low and two high sections) peaks at -12 dB and falls 12 dB per octave on both sides;
// all-pass passes everything, and the phaser's dry path cancels the chain where it has turned
// half a cycle (each section at 45 or 135 degrees: 0.414 and 2.414 times the cutoff).
TEST(VoiceFilter, ModesHaveTheResponseOfTheirSectionChains) {
    struct Case {
        int mode;
        double ratio; // test frequency / cutoff
        double db;
        double tolerance;
    };
    const Case cases[] = {
        {VoiceFilter::kLowpass, 0.25, -1.05, 0.1},  {VoiceFilter::kLowpass, 0.4353, -3.0, 0.1},
        {VoiceFilter::kLowpass, 1, -12.04, 0.1},    {VoiceFilter::kLowpass, 2, -27.96, 0.2},
        {VoiceFilter::kLowpass, 4, -49.2, 0.5},     {VoiceFilter::kHighpass, 4, -1.05, 0.1},
        {VoiceFilter::kHighpass, 1, -12.04, 0.1},   {VoiceFilter::kHighpass, 0.5, -27.96, 0.2},
        {VoiceFilter::kBandpass, 1, -12.04, 0.1},   {VoiceFilter::kBandpass, 2, -15.92, 0.1},
        {VoiceFilter::kBandpass, 0.5, -15.92, 0.1}, {VoiceFilter::kBandpass, 4, -25.1, 0.3},
        {VoiceFilter::kAllpass, 0.3, 0.0, 0.1},     {VoiceFilter::kAllpass, 3, 0.0, 0.05},
        {VoiceFilter::kPhaser, 1, 6.02, 0.05},      {VoiceFilter::kPhaser, 0.4142, -40, 100},
        {VoiceFilter::kPhaser, 2.4142, -35, 100},   {VoiceFilter::kPhaser, 0.05, 5.85, 0.1},
    };
    const double fc = FrequencyForPitchIndex(kNote72);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.ratio << " x fc");
        Filter f(c.mode, 0.0, kNote72 + 0.5);
        const double db = GainDb(f, fc * c.ratio);
        if (c.tolerance >= 100) {
            EXPECT_LT(db, c.db); // a notch: only its depth matters
        } else {
            EXPECT_NEAR(db, c.db, c.tolerance);
        }
    }
}

TEST(VoiceFilter, OffIsSilentAndBypassIsExactWithoutUsingTheOffset) {
    Filter off(VoiceFilter::kOff, 1, kNote72);
    Filter bypass(VoiceFilter::kBypass, 1, kNote72);
    for (double x : {0.0, 1.0, -0.3, 1e-300, 123.0}) {
        EXPECT_EQ(off.FilterSample(x), 0.0);
        EXPECT_EQ(bypass.FilterSample(x), x);
    }
    // Two identical low-passes called around a bypass: the bypass did not flip the shared
    // offset, so the second one got the opposite sign and a (slightly) different result.
    Filter a(VoiceFilter::kLowpass, 0.3, kNote72), b(VoiceFilter::kLowpass, 0.3, kNote72);
    const double ya = a.FilterSample(0.5);
    bypass.FilterSample(0.5);
    off.FilterSample(0.5);
    const double yb = b.FilterSample(0.5);
    EXPECT_NE(ya, yb);
    EXPECT_NEAR(ya, yb, 1e-12);
}

TEST(VoiceFilter, CoefficientsAtA440) {
    const auto tables = FilterTables::ForRate(44100);
    const FilterTables::Entry& e = tables->At(8832);
    EXPECT_EQ(FilterTables::Omega(8832, 44100), 0.06268937721449021);
    EXPECT_EQ(e.lowGain, 0.030392058982311523);
    EXPECT_EQ(e.highGain, 0.9696079410176885);
    EXPECT_EQ(e.r, -0.939215882035377);
    EXPECT_EQ(e.resoScale, 4.1);

    Filter lp(VoiceFilter::kLowpass, 1.0, 8832.9);
    lp.FilterSample(0);
    const VoiceFilter::Coefficients c = lp.CurrentCoefficients();
    EXPECT_EQ(lp.LastIndex(), 8832);
    EXPECT_EQ(c.g, e.lowGain);
    EXPECT_EQ(c.k, 4.1);
    EXPECT_EQ(c.w, e.lowGain * e.lowGain * e.lowGain * e.lowGain);
    EXPECT_EQ(c.norm, 1.0 / (1.0 + 4.1 * c.w));
}

TEST(VoiceFilter, FeedbackAmountFollowsModeAndResonanceScale) {
    struct Case {
        int mode;
        double resonance;
        int index;
        double k;
    };
    const Case cases[] = {
        {VoiceFilter::kLowpass, 1.0, 4000, 4.1},    // 49.7 Hz
        {VoiceFilter::kLowpass, 1.0, 14000, 4.005}, // 5.0 kHz
        {VoiceFilter::kHighpass, 0.5, 14000, 2.0025}, {VoiceFilter::kBandpass, 1.0, 8832, 4.1},
        {VoiceFilter::kAllpass, 1.0, 4000, 0.999}, // no resonance scale
        {VoiceFilter::kPhaser, 0.5, 14000, 0.4995},
    };
    for (const Case& c : cases) {
        Filter f(c.mode, c.resonance, c.index);
        f.FilterSample(0);
        EXPECT_EQ(f.CurrentCoefficients().k, c.k) << c.mode << " " << c.index;
    }
    // Between 500 and 2000 Hz the scale falls linearly from 4.1 to 4.005.
    const int at1250 = 11146; // 1250 Hz within a fraction of a step
    const double f1250 = FrequencyForPitchIndex(at1250);
    EXPECT_NEAR(FilterTables::ResoScale(at1250), 4.1 - (f1250 - 500) * 0.095 / 1500, 1e-12);
    EXPECT_NEAR(FilterTables::ResoScale(at1250), 4.0525, 1e-3);
}

TEST(VoiceFilter, CutoffIndexTruncatesTheModulatedSumAndClampsToTheTables) {
    struct Case {
        double base, source, amount;
        int index;
        int entry; // table entry read
    };
    const Case cases[] = {
        {8832.99, 0, 0, 8832, 8832},    {-0.9, 0, 0, 0, 0},
        {100, 0.5, 3072.4, 1636, 1636}, {100, -1, 1536.2, -1436, 0},
        {17000, 1, 7681, 24681, 17280}, {std::nan(""), 0, 0, -1000000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Filter f(VoiceFilter::kLowpass, 0, c.base);
        double source = c.source;
        f.SetCutoffModSource(1, &source);
        f.SetCutoffModAmount(1, c.amount);
        f.FilterSample(0);
        EXPECT_EQ(f.LastIndex(), c.index);
        EXPECT_EQ(f.CurrentCoefficients().g, FilterTables::ForRate(44100)->At(c.entry).lowGain);
    }
}

TEST(VoiceFilter, FullResonanceSelfOscillatesAtTheCutoffAndStaysBounded) {
    // From the transient of its starting states alone, a pole mode at full resonance rings up
    // to a steady oscillation near its cutoff (the band-pass through positive feedback, the
    // others through negative); at half resonance it dies away.
    const struct {
        int mode, index;
    } ringing[] = {{VoiceFilter::kLowpass, 4000},  {VoiceFilter::kLowpass, 8832},
                   {VoiceFilter::kLowpass, 12000}, {VoiceFilter::kHighpass, 8832},
                   {VoiceFilter::kBandpass, 8832}, {VoiceFilter::kBandpass, 5000}};
    for (const auto [mode, index] : ringing) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " index " << index);
        Filter f(mode, 1.0, index);
        double peak = 0, previous = 0;
        int upCrossings = 0;
        for (int i = 0; i < 44100; ++i) {
            const double y = f.FilterSample(0.0);
            if (i >= 22050) {
                peak = std::fmax(peak, std::fabs(y));
                upCrossings += previous < 0 && y >= 0;
            }
            previous = y;
        }
        EXPECT_GT(peak, 0.3);
        EXPECT_LT(peak, 5.0);
        EXPECT_NEAR(upCrossings * 2.0, FrequencyForPitchIndex(index),
                    FrequencyForPitchIndex(index) * 0.02 + 2);
    }
    Filter damped(VoiceFilter::kLowpass, 0.5, 8832);
    double last = 0;
    for (int i = 0; i < 44100; ++i) {
        last = damped.FilterSample(0.0);
    }
    EXPECT_LT(std::fabs(last), 1e-9);

    // Full-scale noise through every mode at full resonance while the cutoff sweeps the range.
    for (int mode = VoiceFilter::kLowpass; mode <= VoiceFilter::kPhaser; ++mode) {
        Filter f(mode, 1.0, 0);
        uint32_t seed = 1;
        double peak = 0;
        for (int i = 0; i < 4 * 44100; ++i) {
            seed *= 16807u;
            f.SetBase((i % 44100) * (17280.0 / 44100));
            const double y = f.FilterSample(static_cast<int32_t>(seed) < 0 ? -1.0 : 1.0);
            ASSERT_TRUE(std::isfinite(y)) << mode;
            peak = std::fmax(peak, std::fabs(y));
        }
        EXPECT_LT(peak, 20.0) << mode;
    }
}

TEST(VoiceFilter, SilenceNeverLeavesDenormalStates) {
    for (int mode = VoiceFilter::kLowpass; mode <= VoiceFilter::kPhaser; ++mode) {
        Filter f(mode, 0.2, 11000);
        f.FilterSample(1.0);
        for (int i = 0; i < 200000; ++i) {
            const double y = f.FilterSample(0.0);
            ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << mode << " sample " << i;
        }
        for (int s = 0; s < 4; ++s) {
            EXPECT_NE(std::fpclassify(f.State(s)), FP_SUBNORMAL) << mode;
            EXPECT_LT(std::fabs(f.State(s)), 1e-9);
        }
    }
}

TEST(VoiceFilter, ModeChangeRestartsFromTheSeedStatesWhileResetKeepsThem) {
    Filter f(VoiceFilter::kLowpass, 0.0, 8832);
    for (int i = 0; i < 1000; ++i) {
        f.FilterSample(0.7);
    }
    const double held[4] = {f.State(0), f.State(1), f.State(2), f.State(3)};
    f.Reset(48000);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(f.State(s), held[s]);
    }
    EXPECT_EQ(f.SampleRate(), 48000.0);

    f.SetMode(VoiceFilter::kHighpass);
    EXPECT_EQ(f.State(0), 0.0);
    EXPECT_EQ(f.State(1), 1.0);
    EXPECT_EQ(f.State(2), 0.0);
    EXPECT_EQ(f.State(3), -1.0);
    EXPECT_EQ(f.CurrentCoefficients().norm, 0.0);
    EXPECT_NE(f.FilterSample(0.0), 0.0); // the transient of the seed states
}

TEST(VoiceFilter, InstancesAtDifferentRatesKeepTheirOwnTables) {
    Filter at44(VoiceFilter::kLowpass, 0.0, 8832, 44100);
    Filter at96(VoiceFilter::kLowpass, 0.0, 8832, 96000);
    Filter another44(VoiceFilter::kLowpass, 0.0, 8832, 44100);
    at44.FilterSample(0);
    at96.FilterSample(0);
    EXPECT_EQ(at44.CurrentCoefficients().g, 0.030392058982311523);
    const double t96 = 440.0 * 6.283185307179586 / 96000;
    EXPECT_EQ(at96.CurrentCoefficients().g, t96 / (t96 + 2.0));
    EXPECT_EQ(FilterTables::ForRate(44100).get(), FilterTables::ForRate(44100).get());
    EXPECT_NE(FilterTables::ForRate(44100).get(), FilterTables::ForRate(96000).get());

    // A rate change is felt at the next sample even when the cutoff index stays the same.
    at96.Reset(44100);
    at96.FilterSample(0);
    EXPECT_EQ(at96.CurrentCoefficients().g, 0.030392058982311523);
}

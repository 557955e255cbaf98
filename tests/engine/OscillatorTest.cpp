#include "engine/Oscillator.h"

#include "engine/CrtRand.h"

#include <gtest/gtest.h>

using tarvo::Oscillator;
using tarvo::PhaseIncrementTable;
using tarvo::WaveTableBank;

namespace {

// Phases wrap with this mask, so phase differences are taken modulo one cycle.
constexpr uint32_t kMask = Oscillator::kPhaseMask;

struct OscillatorAt {
    explicit OscillatorAt(double rate = 44100.0) {
        osc.Reset(PhaseIncrementTable::ForRate(rate), &bend);
    }
    // How far phase 2 runs ahead of phase 1, modulo a cycle; the tests read the shape offset
    // through it.
    uint32_t Offset() const { return (osc.Phase2() - osc.Phase1()) & kMask; }

    // Reset receives this field's address, so tests change the bend by assigning it and the next
    // pitch update sees it.
    double bend = 0.0;
    Oscillator osc;
};

const WaveTableBank& Bank() { return WaveTableBank::Instance(); }

} // namespace

TEST(Oscillator, Note69At44100HzRunsAt440Hz) {
    OscillatorAt o;
    o.osc.UpdatePitchAndShape(69 * 128);
    // 2678267 * 44100 / 2^28 is about 440 Hz, and 2678267 >> 16 = 40 is the table step that
    // selects table 11.
    EXPECT_EQ(o.osc.Increment(), 2678267);
    EXPECT_EQ(o.osc.TableIndex(), 11); // table step 40

    int wraps = 0;
    int upwardCrossings = 0; // the falling sawtooth jumps up once per cycle
    double previous = 0.0;
    for (int n = 0; n < 44100; ++n) {
        double main, reduced;
        // RenderOscSample returns true when phase 1 wraps, once per cycle, so one second at 440 Hz
        // gives 440 wraps.
        wraps += o.osc.RenderOscSample(main, reduced, false) ? 1 : 0;
        if (n > 0 && previous < 0.0 && main >= 0.0) {
            ++upwardCrossings;
        }
        previous = main;
    }
    EXPECT_EQ(wraps, 440);
    EXPECT_NEAR(upwardCrossings, 440, 1);
}

TEST(Oscillator, PicksTheTableByTableStepWithTheReducedOneHalfAnOctaveLower) {
    const struct {
        int32_t increment;
        int table;
    } cases[] = {
        {0, 0},
        {2 * 65536 - 1, 0},
        {2 * 65536, 3}, // 2 * 0.7071^2 is just above 1
        {3 * 65536 - 1, 3},
        {40 * 65536, 11},
        {1 << 27, 21},
        {INT32_MAX, 21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Oscillator::TableForIncrement(c.increment), c.table) << c.increment;
    }

    OscillatorAt o;
    o.osc.Restart();
    o.osc.UpdatePitchAndShape(69 * 128);
    double main, reduced;
    // The first sample after Restart reads entry 0 for both phases; the sawtooth adds the second
    // read at half weight, and the reduced output reads the next table up.
    o.osc.RenderOscSample(main, reduced, false);
    EXPECT_EQ(main, Bank().Saw(11)[0] + 0.5 * Bank().Saw(11)[0]);
    EXPECT_EQ(reduced, Bank().Saw(12)[0] + 0.5 * Bank().Saw(12)[0]);

    o.osc.SetWave(Oscillator::kSine);
    o.osc.UpdatePitchAndShape(69 * 128);
    // The sine uses table 21 whatever the pitch.
    EXPECT_EQ(o.osc.TableIndex(), 21);
    o.osc.SetWave(Oscillator::kTriangle);
    o.osc.Restart();
    o.osc.UpdatePitchAndShape(69 * 128);
    o.osc.RenderOscSample(main, reduced, false);
    // The triangle adds the second read at zero weight.
    EXPECT_EQ(main, Bank().Triangle(11)[0] + 0.0 * Bank().Triangle(11)[0]);
    EXPECT_EQ(reduced, Bank().Triangle(12)[0] + 0.0 * Bank().Triangle(12)[0]);
}

// The main table's top harmonic may pass Nyquist a little (the table step is truncated and
// the harmonic counts rounded), and at table step 1 (below about 21.5 Hz at 44.1 kHz) up to
// twice; the reduced table stays below Nyquist wherever the step is at least 2.
TEST(Oscillator, ChosenTablesKeepTheirHarmonicsNearNyquist) {
    // For every pitch index at each rate, the top harmonic of the chosen table is compared with
    // Nyquist: harmonics * increment / 2^28 * rate over rate / 2 reduces to harmonics * 2 *
    // increment / 2^28.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const PhaseIncrementTable table(rate);
        for (int i = 0; i <= tarvo::kMaxPitchIndex; ++i) {
            const int32_t increment = table.At(i);
            const int m = Oscillator::TableForIncrement(increment);
            // The reduced table is the next one up, capped at the last table.
            const int reduced = m < 21 ? m + 1 : 21;
            // Top harmonic frequency over Nyquist.
            const double main = WaveTableBank::kHarmonics[m] * 2.0 * increment / (1 << 28);
            const double low = WaveTableBank::kHarmonics[reduced] * 2.0 * increment / (1 << 28);
            if ((increment >> 16) >= 2) {
                ASSERT_LE(main, 1.07) << rate << " " << i;
                ASSERT_LT(low, 1.0) << rate << " " << i;
            } else {
                ASSERT_LT(main, 2.0) << rate << " " << i;
                ASSERT_LT(low, 1.42) << rate << " " << i;
            }
        }
    }
}

TEST(Oscillator, PitchSumsBendFmAndOffsetsAndClampsToTheTable) {
    OscillatorAt o;
    const PhaseIncrementTable& t = o.osc.Increments();
    double fmSource = 0.5;
    const struct {
        int bendRange;
        double bend;
        int pitch, tune;
        double fm1Amount;
        double notePitch;
        int index;
    } cases[] = {
        {0, 0.0, 0, 0, 0.0, 8832.9, 8832},   {256, 1.0, 0, 0, 0.0, 8832, 9088},
        {256, -0.5, 0, 0, 0.0, 8832, 8704},  {0, 0.0, 12, -64, 0.0, 8832, 10304},
        {0, 0.0, 0, 0, 1536.2, 8832, 9600},  {0, 0.0, 0, 0, 0.0, -500.0, 0},
        {0, 0.0, 0, 0, 0.0, 30000.0, 17280}, {0, 0.0, -24, 0, 0.0, 1.0, 0},
    };
    o.osc.SetFm1Source(&fmSource);
    for (const auto& c : cases) {
        o.osc.SetBendRange(c.bendRange);
        o.bend = c.bend;
        o.osc.SetPitch(c.pitch);
        o.osc.SetTune(c.tune);
        o.osc.SetFm1Amount(c.fm1Amount);
        o.osc.UpdatePitchAndShape(c.notePitch);
        EXPECT_EQ(o.osc.Increment(), t.At(c.index)) << c.notePitch << " " << c.index;
    }
    double fm2Source = -1.0;
    o.osc.SetFm2Source(&fm2Source);
    o.osc.SetFm2Amount(100.5);
    o.osc.SetPitch(0);
    o.osc.UpdatePitchAndShape(8832);
    EXPECT_EQ(o.osc.Increment(), t.At(8731)); // 8832 - 100.5 truncates toward zero
}

TEST(Oscillator, ShapeSetsTheSecondPhaseOffset) {
    double modSource = 1.0;
    const struct {
        int wave;
        double shape, modAmount;
        uint32_t offset;
        double effective;
    } cases[] = {
        {Oscillator::kSawtooth, 0.5, 0.0, 1u << 26, 0.5},
        {Oscillator::kSawtooth, 1.0, 0.0, 1u << 27, 1.0},
        {Oscillator::kSawtooth, 1.0, 0.2, 0, 1.0}, // pushed past 1: back to no offset
        {Oscillator::kSawtooth, 0.3, -0.5, 0, 0.0},
        {Oscillator::kSine, 0.5, 0.0, 1u << 26, 0.5},
        {Oscillator::kPulse, 0.0, 0.0, 1u << 27, 0.0}, // square
        {Oscillator::kPulse, 1.0, 0.0, 0, 1.0},        // silence
        {Oscillator::kSawPulse, 0.25, 0.0, 3u << 25, 0.25},
        {Oscillator::kTriangle, 0.5, 0.0, 1u << 25, 0.5},
        {Oscillator::kTriangle, 1.0, 0.5, 1u << 26, 1.0}, // pushed past 1: a quarter cycle
    };
    for (const auto& c : cases) {
        OscillatorAt o;
        o.osc.SetWave(c.wave);
        o.osc.SetShape(c.shape);
        o.osc.SetShapeModSource(&modSource);
        o.osc.SetShapeModAmount(c.modAmount);
        o.osc.UpdatePitchAndShape(60 * 128);
        EXPECT_EQ(o.Offset(), c.offset) << c.wave << " " << c.shape << " " << c.modAmount;
        EXPECT_EQ(o.osc.EffectiveShape(), c.effective) << c.wave << " " << c.shape;
    }

    OscillatorAt pulse;
    pulse.osc.SetWave(Oscillator::kPulse);
    pulse.osc.SetShape(1.0);
    pulse.osc.UpdatePitchAndShape(60 * 128);
    OscillatorAt saw;
    saw.osc.SetShape(1.0);
    saw.osc.SetShapeModSource(&modSource);
    saw.osc.SetShapeModAmount(0.5);
    saw.osc.UpdatePitchAndShape(60 * 128);
    // A sawtooth shape pushed past 1 has no offset, so both reads hit the same entry and the
    // output is 1.5 times the phase-1 entry.
    const auto& table = Bank().Saw(saw.osc.TableIndex());
    for (int n = 0; n < 200; ++n) {
        double main, reduced;
        // A pulse at shape 1 must give exact silence on both outputs.
        pulse.osc.RenderOscSample(main, reduced, false);
        ASSERT_EQ(main, 0.0);
        ASSERT_EQ(reduced, 0.0);
        // Taken before rendering because the sample reads the current phase and then advances it.
        const double expected = table[saw.osc.Phase1() >> 16] * 1.5;
        saw.osc.RenderOscSample(main, reduced, false);
        ASSERT_DOUBLE_EQ(main, expected);
    }
}

TEST(Oscillator, HardSyncRestartsTheCycleAndKeepsTheShapeOffset) {
    OscillatorAt one;
    OscillatorAt two;
    one.osc.UpdatePitchAndShape(48 * 128);
    two.osc.SetSyncMode(Oscillator::kSyncHard);
    two.osc.SetShape(0.5);
    two.osc.UpdatePitchAndShape(55 * 128);
    const uint32_t offset = two.Offset();
    ASSERT_EQ(offset, 1u << 26);

    int syncs = 0;
    for (int n = 0; n < 2000; ++n) {
        double main, reduced;
        const bool wrapped = one.osc.RenderOscSample(main, reduced, false);
        const uint32_t before = two.osc.Phase1();
        // The wrap flag from oscillator one is the sync input of oscillator two.
        two.osc.RenderOscSample(main, reduced, wrapped);
        if (wrapped) {
            ++syncs;
            // On a sync, phase 1 restarts at 0 and still advances by one increment in the same
            // call; the sample reads entry 0 and the entry at the unchanged shape offset.
            ASSERT_EQ(main, Bank().Saw(two.osc.TableIndex())[0] +
                                0.5 * Bank().Saw(two.osc.TableIndex())[offset >> 16]);
            ASSERT_EQ(two.osc.Phase1(), static_cast<uint32_t>(two.osc.Increment()));
        } else {
            ASSERT_EQ(two.osc.Phase1(), (before + two.osc.Increment()) & kMask);
        }
        ASSERT_EQ(two.Offset(), offset);
    }
    // 2000 samples at about 130.8 Hz are about 5.9 cycles, so at least 5 syncs.
    EXPECT_GE(syncs, 5); // note 48 at 44.1 kHz: about 130.8 Hz
}

TEST(Oscillator, SoftSyncReversesThePhasesAtEachWrapOfOscillatorOne) {
    OscillatorAt o;
    o.osc.SetSyncMode(Oscillator::kSyncSoft);
    o.osc.Restart();
    o.osc.UpdatePitchAndShape(69 * 128);
    // With soft sync a sync input reverses the phase direction instead of restarting the cycle.
    const uint32_t increment = static_cast<uint32_t>(o.osc.Increment());

    double main, reduced;
    o.osc.RenderOscSample(main, reduced, false);              // phase 1 = increment
    EXPECT_FALSE(o.osc.RenderOscSample(main, reduced, true)); // back to 0, no wrap yet
    EXPECT_TRUE(o.osc.Reversed());
    EXPECT_EQ(o.osc.Phase1(), 0u);
    EXPECT_TRUE(o.osc.AdvancePhases(false)); // below 0: wraps backwards
    EXPECT_EQ(o.osc.Phase1(), (0u - increment) & kMask);
    // Phase 2 follows phase 1 through the backward wrap.
    EXPECT_EQ(o.osc.Phase2(), o.osc.Phase1());
    // A second sync input turns the direction forward again.
    o.osc.AdvancePhases(true);
    EXPECT_FALSE(o.osc.Reversed());

    OscillatorAt off; // sync off ignores the input
    off.osc.UpdatePitchAndShape(69 * 128);
    const uint32_t start = off.osc.Phase1();
    off.osc.RenderOscSample(main, reduced, true);
    EXPECT_FALSE(off.osc.Reversed());
    EXPECT_EQ(off.osc.Phase1(), (start + off.osc.Increment()) & kMask);
}

TEST(Oscillator, StartPhasesComeFromTheProcessRandSequence) {
    // Restarting the sequence makes each constructed oscillator take the next value (41, then
    // 18467), keep its low 12 bits and shift them into a table entry position.
    tarvo::ResetProcessRandForTesting();
    Oscillator first;
    Oscillator second;
    EXPECT_EQ(first.Phase1(), 41u << 16);
    EXPECT_EQ(second.Phase1(), (18467u & 0xfff) << 16);
    EXPECT_EQ(second.Phase2(), second.Phase1());

    double bend = 0.0;
    first.UpdatePitchAndShape(60 * 128);
    // Reset takes a further value (6334), clears the increment to 0 and sets the effective shape
    // to 1.0, whatever pitch was set before.
    first.Reset(PhaseIncrementTable::ForRate(48000.0), &bend);
    EXPECT_EQ(first.Phase1(), (6334u & 0xfff) << 16);
    EXPECT_EQ(first.Increment(), 0);
    EXPECT_EQ(first.EffectiveShape(), 1.0);
    EXPECT_EQ(first.Increments().SampleRate(), 48000.0);
}

TEST(Oscillator, AdvancingAnIdleOscillatorMovesThePhasesLikeRendering) {
    OscillatorAt rendered;
    OscillatorAt advanced;
    for (OscillatorAt* o : {&rendered, &advanced}) {
        o->osc.SetShape(0.3);
        o->osc.Restart();
        o->osc.UpdatePitchAndShape(100 * 128);
        o->osc.Restart();
    }
    // AdvancePhases must report the same wraps and leave the same phases as rendering does, sample
    // after sample.
    for (int n = 0; n < 5000; ++n) {
        double main, reduced;
        ASSERT_EQ(rendered.osc.RenderOscSample(main, reduced, false),
                  advanced.osc.AdvancePhases(false));
        ASSERT_EQ(rendered.osc.Phase1(), advanced.osc.Phase1());
        ASSERT_EQ(rendered.osc.Phase2(), advanced.osc.Phase2());
    }
}

// At absurdly low rates the increments exceed a cycle; the phases must still stay in range.
TEST(Oscillator, PhasesStayInRangeWhenTheIncrementExceedsACycle) {
    // At a 1000 Hz rate the top pitch index needs more than a cycle per sample; soft sync on every
    // third sample also has to keep both phases below one cycle.
    OscillatorAt o(1000.0);
    o.osc.SetSyncMode(Oscillator::kSyncSoft);
    o.osc.SetShape(0.7);
    o.osc.UpdatePitchAndShape(17280);
    EXPECT_GT(o.osc.Increment(), static_cast<int32_t>(Oscillator::kPhaseCycle));
    for (int n = 0; n < 100; ++n) {
        double main, reduced;
        o.osc.RenderOscSample(main, reduced, n % 3 == 0);
        ASSERT_LT(o.osc.Phase1(), Oscillator::kPhaseCycle);
        ASSERT_LT(o.osc.Phase2(), Oscillator::kPhaseCycle);
    }
}

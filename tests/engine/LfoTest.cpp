/*
 * Checks the LFO by ticking it at control rate and reading `Value` and `Positive`. The cases cover
 * how the frequency knob maps to a period and a sync division, the shape and range of each wave,
 * retrigger and free-running note-ons, sample-and-hold, amplitude modulation, keeping the phase
 * across period changes, and fallbacks for bad input. Free-running tests set the period in ticks
 * directly with `LfoSetPeriod`. Synced tests attach a `TempoClock` and feed it `ClockBlockStart`
 * and `ClockSample` in the order a block renderer would.
 */
#include "engine/Lfo.h"

#include "engine/TempoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using tarvo::Lfo;
using tarvo::TempoClock;
using tarvo::TimeInfo;

namespace {

// Inverts the knob mapping, knob = (hz / 100)^(1/4): a knob of 1 is 100 Hz and 0.5 is 6.25 Hz.
double KnobFor(double hz) {
    return std::pow(hz / 100.0, 0.25);
}

// Records the value after each of n ticks, so element 0 is the first tick's output.
std::vector<double> Ticks(Lfo& lfo, int n) {
    std::vector<double> out(n);
    for (double& v : out) {
        lfo.LfoTick();
        v = lfo.Value();
    }
    return out;
}

// A free-running LFO with a cycle of `ticks` control ticks.
Lfo FreeLfo(int wave, int64_t ticks) {
    Lfo lfo;
    lfo.SetWave(wave);
    lfo.LfoSetPeriod(ticks);
    return lfo;
}

} // namespace

TEST(Lfo, FrequencyKnobGivesAThousandOverHzTicksAndADivision) {
    struct Case {
        double hz;
        long long ticks;
        int division;
    };
    // The period is 1000 / hz ticks within one tick (5.5 Hz gives 181.8, expected 181), and the
    // division rises with the frequency.
    const Case cases[] = {{100, 10, 19}, {10, 100, 11},   {5.5, 181, 9},
                          {1, 1000, 6},  {0.1, 10000, 3}, {0.001, 1000000, 1}};
    for (const Case& c : cases) {
        Lfo lfo;
        lfo.SetFrequency(KnobFor(c.hz));
        EXPECT_NEAR(lfo.FreePeriod(), c.ticks, 1) << c.hz;
        EXPECT_EQ(lfo.Period(), lfo.FreePeriod());
        EXPECT_EQ(lfo.Division(), c.division) << c.hz;
    }
}

TEST(Lfo, EveryWaveRepeatsWithItsPeriodAndSpansItsRange) {
    struct Case {
        int wave;
        double low, high;
    };
    // Sine spans only ±0.5; the other waves span ±1.
    const Case cases[] = {{Lfo::kSine, -0.5, 0.5},
                          {Lfo::kSquare, -1, 1},
                          {Lfo::kSawDown, -1, 1},
                          {Lfo::kSawUp, -1, 1},
                          {Lfo::kThreeStep, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        const long long period = 50;
        Lfo lfo = FreeLfo(c.wave, period);
        const std::vector<double> v = Ticks(lfo, 3 * period);
        // Each value over three cycles must equal the one a full period later; the range is read
        // from the first cycle alone.
        for (long long i = 0; i + period < static_cast<long long>(v.size()); ++i) {
            ASSERT_EQ(v[i], v[i + period]) << i;
        }
        const auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + period);
        EXPECT_NEAR(*lo, c.low, 1e-3);
        EXPECT_NEAR(*hi, c.high, 1e-3);
    }
}

TEST(Lfo, RetriggeredCycleEndsTheRampThenStartsSquareHighAndSawAtMinusOne) {
    Lfo square = FreeLfo(Lfo::kSquare, 100);
    Lfo saw = FreeLfo(Lfo::kSawUp, 100);
    for (Lfo* lfo : {&square, &saw}) {
        lfo->SetRetrigger(true);
        Ticks(*lfo, 37);
        // After 37 ticks mid-cycle, a note-on restarts both retriggered LFOs.
        lfo->NoteOn(0.0);
    }
    const std::vector<double> sq = Ticks(square, 101);
    const std::vector<double> up = Ticks(saw, 101);
    // The first tick after the note-on still shows the end of the old ramp; the new cycle starts
    // at -1 and rises, and the square is high for the first half of it.
    EXPECT_EQ(up[0], 1.0); // end of the old ramp
    EXPECT_EQ(up[1], -1.0);
    EXPECT_EQ(std::count(sq.begin() + 1, sq.begin() + 51, 1.0), 50); // first half high
    EXPECT_EQ(std::count(sq.begin() + 51, sq.begin() + 101, -1.0), 50);
    EXPECT_TRUE(std::is_sorted(up.begin() + 1, up.begin() + 101));
}

TEST(Lfo, FreeRunningIgnoresNoteOnWhileRetriggerRestarts) {
    // `reference` never gets a note-on, so it shows what the free-running LFO should produce
    // afterwards.
    Lfo reference = FreeLfo(Lfo::kSawDown, 142);
    Lfo freeRun = FreeLfo(Lfo::kSawDown, 142);
    Lfo retrig = FreeLfo(Lfo::kSawDown, 142);
    retrig.SetRetrigger(true);
    Ticks(reference, 55);
    Ticks(freeRun, 55);
    Ticks(retrig, 55);
    // Without retrigger, a note-on only stores the held value and leaves the ramp where it is.
    freeRun.NoteOn(0.25);
    retrig.NoteOn(0.25);
    EXPECT_EQ(freeRun.Held(), 0.25);
    EXPECT_EQ(Ticks(freeRun, 300), Ticks(reference, 300));
    // With retrigger, the position goes back to 0.
    EXPECT_EQ(retrig.Position(), 0);
    EXPECT_EQ(Ticks(retrig, 1)[0], -1.0); // saw down at the end of its ramp
}

TEST(Lfo, SampleAndHoldDrawsOnlyWhenTheRampWraps) {
    // Period 40 over 200 ticks is five cycles.
    Lfo lfo = FreeLfo(Lfo::kSampleHold, 40);
    lfo.NoteOn(0.5);
    const std::vector<double> v = Ticks(lfo, 200);
    int changes = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        changes += v[i] != v[i - 1];
        EXPECT_GE(v[i], -1.0);
        EXPECT_LE(v[i], 1.0);
    }
    // Two equal draws in a row count as no change, hence the range of 4 to 5.
    EXPECT_GE(changes, 4); // one draw per cycle (a draw may repeat a value)
    EXPECT_LE(changes, 5);
    EXPECT_EQ(v[0], 0.5); // the held value from note-on until the first wrap
}

TEST(Lfo, AmplitudeModulationScalesBothOutputs) {
    struct Case {
        double amount, source, factor;
    };
    // The cases fit a factor of 1 - a + a·s for a ≥ 0 and 1 + a·s for a < 0; for example a = -0.5
    // and s = 0.5 give 0.75.
    const Case cases[] = {{0, 0.3, 1}, {1, 0.25, 0.25},   {1, 1, 1},
                          {-1, 1, 0},  {-0.5, 0.5, 0.75}, {0.5, 0, 0.5}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Lfo::ModulationFactor(c.amount, c.source), c.factor);
        Lfo lfo = FreeLfo(Lfo::kSawUp, 100);
        double source = c.source;
        lfo.SetModAmount(c.amount);
        lfo.SetModSource(&source);
        lfo.NoteOn(0);
        lfo.LfoTick();
        Lfo plain = FreeLfo(Lfo::kSawUp, 100);
        plain.LfoTick();
        EXPECT_DOUBLE_EQ(lfo.Value(), c.factor * plain.Value());
        // `Positive` is the scaled value moved to 0..factor: (factor·v + 1) · factor / 2.
        EXPECT_DOUBLE_EQ(lfo.Positive(), (c.factor * plain.Value() + 1) * c.factor * 0.5);
    }
}

TEST(Lfo, PeriodChangeKeepsThePhase) {
    // The position counts down from the period: the first tick shows position 0, then 99 down to
    // 41, leaving 40.
    Lfo lfo = FreeLfo(Lfo::kSawUp, 100);
    Ticks(lfo, 60); // 0 (end of the ramp), then 99 down to 41
    ASSERT_EQ(lfo.Position(), 40);
    lfo.LfoSetPeriod(200);
    // Scaling the period from 100 to 200 scales the position in proportion, 40 to 80, so the phase
    // is kept.
    EXPECT_EQ(lfo.Position(), 80);
    // A zero period puts the position at 0.
    lfo.LfoSetPeriod(0);
    EXPECT_EQ(lfo.Position(), 0);
}

TEST(Lfo, ZeroHertzOrNoControlPeriodRestsTheRampAtZero) {
    // `stopped` runs at 0 Hz and `synced` follows a clock whose control period is 0; both must
    // rest at value 0 and `Positive` 0.5.
    TempoClock clock; // never reset: control period 0
    Lfo stopped;
    stopped.SetWave(Lfo::kSawUp);
    stopped.SetFrequency(KnobFor(0));
    Lfo synced;
    synced.SetWave(Lfo::kSawUp);
    synced.SetFrequency(KnobFor(5));
    synced.Attach(&clock);
    synced.SetSync(1);
    clock.ClockBlockStart(TimeInfo{});
    for (int i = 0; i < 1000; ++i) {
        clock.ClockSample();
        for (Lfo* lfo : {&stopped, &synced}) {
            lfo->LfoTick();
            ASSERT_EQ(lfo->Value(), 0.0);
            ASSERT_EQ(lfo->Positive(), 0.5);
        }
    }
    // Back to a running cycle: the ramp moves again.
    stopped.SetFrequency(KnobFor(50));
    // 50 Hz gives 1000 / 50 = 20 ticks.
    EXPECT_NEAR(stopped.Period(), 20, 1);
    EXPECT_NE(Ticks(stopped, 2)[1], 0.0);
}

TEST(Lfo, SyncedCycleFollowsTheHostTempo) {
    struct Case {
        bool playing;
        double tempoBefore, tempoAfter;
    };
    const Case cases[] = {{false, 120, 60}, {true, 120, 90}, {true, 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.playing << " " << c.tempoBefore << " -> " << c.tempoAfter);
        TempoClock clock;
        clock.Reset(44100);
        // The control period in samples; the LFO is ticked once every `tick` samples.
        const int tick = clock.ControlPeriod();
        Lfo lfo;
        lfo.Attach(&clock);
        lfo.SetWave(Lfo::kSawUp);
        lfo.SetFrequency(KnobFor(10)); // division 11: one beat
        lfo.SetSync(1);
        ASSERT_EQ(lfo.Division(), 11);

        // Render as the block function does: a tick at the start of every control period, the
        // clock stepped once per sample, the transport read at every 512-sample block.
        std::vector<long> wraps;
        // Starting `previous` at -2 means the first tick can never count as a wrap; a wrap is any
        // drop in the rising saw.
        double previous = -2, quarter = 0;
        const long total = 44100 * 6;
        for (long n = 0; n < total; ++n) {
            const double tempo = n < total / 2 ? c.tempoBefore : c.tempoAfter;
            if (n % 512 == 0) {
                TimeInfo t;
                t.tempo = tempo;
                t.playing = c.playing;
                t.samplePosition = static_cast<double>(n);
                // -1 stands for no transport position while stopped.
                t.quarterPosition = c.playing ? quarter : -1;
                clock.ClockBlockStart(t);
            }
            if (n % tick == 0) {
                lfo.LfoTick();
                if (lfo.Value() < previous) {
                    wraps.push_back(n);
                }
                previous = lfo.Value();
            }
            clock.ClockSample();
            // Advances the beat position by tempo / 60 beats per second, spread over 44100
            // samples.
            quarter += tempo / 60.0 / 44100.0;
        }
        ASSERT_GE(wraps.size(), 6u);
        // One beat in samples: 120 BPM is 22050 and 60 BPM is 44100.
        const double before = 60.0 / c.tempoBefore * 44100, after = 60.0 / c.tempoAfter * 44100;
        // Uses the second full cycle so the first, partial cycle is skipped; the tolerance is one
        // control tick.
        EXPECT_NEAR(wraps[2] - wraps[1], before, tick);
        EXPECT_NEAR(wraps[wraps.size() - 1] - wraps[wraps.size() - 2], after, tick);
        for (double v : {lfo.Value(), lfo.Positive()}) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(Lfo, UnknownWaveAndDivisionFallBackToValidOnes) {
    Lfo lfo;
    lfo.SetWave(17);
    lfo.SetFrequency(3.0); // knob beyond its end
    // Knob values past the end clamp to division 19; negative and NaN values give division 0 and a
    // free period of 0.
    EXPECT_EQ(lfo.Division(), 19);
    lfo.SetFrequency(-1.0);
    EXPECT_EQ(lfo.Division(), 0);
    lfo.SetFrequency(std::nan(""));
    EXPECT_EQ(lfo.Division(), 0);
    EXPECT_EQ(lfo.FreePeriod(), 0);
    lfo.SetFrequency(KnobFor(10));
    const int period = static_cast<int>(lfo.Period());
    // Two runs of exactly one period match, showing that wave 17 fell back to a wave that repeats
    // with that period.
    EXPECT_EQ(Ticks(lfo, period), Ticks(lfo, period)); // a sine again
}

TEST(Lfo, AbsurdHostRateAndTempoKeepTheSyncedRampFinite) {
    // Extreme rates and tempos, including infinite and negative tempos, must still give a finite
    // ramp within ±1.
    for (double rate : {1e12, 1e300}) {
        for (double tempo : {0.001, 1e12, HUGE_VAL, -1.0}) {
            TempoClock clock;
            clock.Reset(rate);
            Lfo lfo;
            lfo.Attach(&clock);
            lfo.SetWave(Lfo::kSawUp);
            lfo.SetFrequency(0.0); // division 0: the longest cycle
            lfo.SetSync(1);
            TimeInfo t;
            t.tempo = tempo;
            t.playing = true;
            t.quarterPosition = 3.0;
            t.samplePosition = 1.0;
            clock.ClockBlockStart(t);
            for (int i = 0; i < 100; ++i) {
                clock.ClockSample();
                lfo.LfoTick();
                ASSERT_TRUE(std::isfinite(lfo.Value())) << rate << " " << tempo;
                ASSERT_LE(std::fabs(lfo.Value()), 1.0);
            }
        }
    }
}

/*
 * Checks TempoClock, which derives each division's cycle length from tempo and sample rate,
 * follows a song position from the host transport, and counts every division down per sample,
 * reloading it at each cycle start. PlainClock restates these rules as a plain per-sample loop
 * over every division. The script test feeds both the same transports block by block and compares
 * counters after every sample, and reload points, periods and position after every block. The
 * other tests pin cycle lengths, the control period, and the behaviour while stopped and at play
 * start.
 */
#include "engine/TempoClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tarvo::TempoClock;
using tarvo::TimeInfo;

namespace {

constexpr int kDiv = TempoClock::kDivisions;

// The clock as a plain per-sample loop over every division, to check the shipped clock that
// only visits the divisions at reload points.
struct PlainClock {
    // Unrounded cycle length in samples for each division; period holds it rounded to the nearest
    // sample.
    double periodExact[kDiv] = {};
    // Absolute position, in samples, of each division's next cycle start.
    double nextReload[kDiv] = {};
    long long period[kDiv] = {};
    // Counts down to 0 per sample and is refilled with the period at each reload.
    long long counter[kDiv] = {};
    // lastQuarter starts at -1, the quarter position the stopped steps send, so stopped blocks do
    // not count as a jump.
    double position = 0, rate = 44100, lastQuarter = -1;
    bool playing = false;

    void BlockStart(const TimeInfo& t) {
        // Tempo is rounded to 0.001 bpm, and a tempo of zero or below falls back to 120.
        double tempo = std::round(t.tempo * 1000.0) * 0.001;
        if (tempo <= 0) {
            tempo = 120;
        }
        // Samples per beat: 60 / 120 * 44100 = 22050.
        const double spb = 60 / tempo * rate;
        for (int k = 0; k < kDiv; ++k) {
            periodExact[k] = TempoClock::kBeats[k] * spb;
            period[k] = static_cast<long long>(std::floor(periodExact[k] + 0.5));
        }
        if (t.playing) {
            // While playing, position follows the quarter position in samples when the sample
            // position is non-negative, and otherwise takes the sample position itself.
            position = t.samplePosition >= 0 ? t.quarterPosition * spb : t.samplePosition;
        }
        if (t.quarterPosition != lastQuarter) {
            // A jump backwards restarts the position at 0 and refills every counter.
            if (t.quarterPosition < lastQuarter) {
                position = 0;
                for (int k = 0; k < kDiv; ++k) {
                    counter[k] = period[k];
                }
            }
            for (int k = 0; k < kDiv; ++k) {
                // Next reload is the first period multiple at or after position: position 1000
                // with period 300 gives floor(3.33) * 300 = 900, below 1000, so 1200.
                nextReload[k] = std::floor(position / periodExact[k]) * periodExact[k];
                if (nextReload[k] < position) {
                    nextReload[k] += periodExact[k];
                }
            }
            lastQuarter = t.quarterPosition;
        }
        if (t.playing != playing) {
            playing = t.playing;
            // Starting the transport restarts the position and refills every counter; stopping
            // keeps them running.
            if (playing) {
                position = 0;
                for (int k = 0; k < kDiv; ++k) {
                    counter[k] = period[k];
                }
            }
        }
    }
    void Sample() {
        // Position advances first, so a reload due at the current position fires on this sample.
        position += 1;
        for (int k = 0; k < kDiv; ++k) {
            // Counters saturate at 0 rather than going negative.
            counter[k] = counter[k] - 1 > 0 ? counter[k] - 1 : 0;
            if (position >= nextReload[k]) {
                // The next reload is scheduled one exact period after the current position, not
                // after the old reload point.
                nextReload[k] = position + periodExact[k];
                counter[k] = period[k];
            }
        }
    }
};

TimeInfo Transport(double tempo, bool playing, double quarter, double samplePos = 0) {
    TimeInfo t;
    t.tempo = tempo;
    t.playing = playing;
    t.quarterPosition = quarter;
    t.samplePosition = samplePos;
    return t;
}

} // namespace

TEST(TempoClock, AgreesWithThePerSampleLoopThroughATransportScript) {
    TempoClock clock;
    PlainClock plain;
    clock.Reset(48000);
    plain.rate = 48000;
    const int block = 733; // not a divisor of any cycle
    // Each step: transport for the block, number of blocks.
    struct Step {
        double tempo;
        bool playing;
        double quarterStart; // advanced by the block length while playing
        int blocks;
    };
    const Step steps[] = {
        {120, false, -1, 40},   // stopped, free-running on the tempo
        {137.5, false, -1, 30}, // tempo change while stopped
        {137.5, true, 0, 60},   // play from the start
        {90, true, 16.25, 50},  // jump forward with a tempo change
        {90, true, 2.0, 40},    // jump back: every cycle restarts
        {0, false, 2.0, 20},    // stop, unusable tempo falls back to 120
        {171.0004, true, 7.5, 30},
    };
    long sample = 0;
    for (const Step& s : steps) {
        double quarter = s.quarterStart;
        for (int b = 0; b < s.blocks; ++b) {
            // Playing blocks send sample position 1.0 so the position follows the quarter
            // position; stopped blocks send -1.
            const TimeInfo t = Transport(s.tempo, s.playing, quarter, s.playing ? 1.0 : -1.0);
            clock.ClockBlockStart(t);
            plain.BlockStart(t);
            for (int i = 0; i < block; ++i, ++sample) {
                clock.ClockSample();
                plain.Sample();
                for (int k = 0; k < kDiv; ++k) {
                    ASSERT_EQ(clock.Counter(k), plain.counter[k])
                        << "sample " << sample << " k " << k;
                }
            }
            for (int k = 0; k < kDiv; ++k) {
                ASSERT_EQ(clock.NextReload(k), plain.nextReload[k]) << "sample " << sample;
                ASSERT_EQ(clock.Period(k), plain.period[k]);
            }
            ASSERT_EQ(clock.Position(), plain.position);
            if (s.playing) {
                // The quarter moves on by the block length in beats, 733 samples over samples per
                // beat, so the next block reports where playback has reached.
                quarter += block / clock.SamplesPerBeat();
            }
        }
    }
}

TEST(TempoClock, CycleLengthsFollowTempoAndRate) {
    struct Case {
        double rate, tempo;
        int division;
        long long samples;
    };
    // Period is kBeats[k] * samples per beat, rounded: 1/4 is 22050, 8/1 is 32 beats = 705600,
    // 1/4T is 2/3 of 22050 = 14700, 1/4. at 48 kHz and 100 bpm is 1.5 * 28800 = 43200, 1/16 at 96
    // kHz and 60 bpm is 24000.
    const Case cases[] = {
        {44100, 120, 11, 22050},                                  // 1/4
        {44100, 120, 0, 705600},                                  // 8/1
        {44100, 120, 13, 14700},                                  // 1/4T
        {44100, 120, 19, 2756},                                   // 1/32: 2756.25 rounds down
        {48000, 100, 9, 43200},                                   // 1/4.
        {44100, 120.0004, 11, 22050},                             // tempo rounded to 0.001 bpm
        {44100, -5, 11, 22050},                                   // no usable tempo: 120
        {44100, std::nan(""), 11, 22050}, {96000, 60, 17, 24000}, // 1/16
    };
    for (const Case& c : cases) {
        TempoClock clock;
        clock.Reset(c.rate);
        clock.ClockBlockStart(Transport(c.tempo, false, -1));
        EXPECT_EQ(clock.Period(c.division), c.samples) << c.rate << " " << c.tempo;
    }
}

TEST(TempoClock, ControlPeriodIsAThousandthOfTheRate) {
    TempoClock clock;
    // Before any Reset the control period is 0, while the sample rate already reads 44.1 kHz.
    EXPECT_EQ(clock.ControlPeriod(), 0); // no rate yet
    EXPECT_EQ(clock.SampleRate(), 44100.0);
    const struct {
        double rate;
        int period;
    } cases[] = {{44100, 44}, {48000, 48}, {96000.9, 96}, {999, 0}, {1000, 1}};
    for (const auto& c : cases) {
        clock.Reset(c.rate);
        EXPECT_EQ(clock.ControlPeriod(), c.period) << c.rate;
    }
    clock.Reset(-1); // ignored
    // The period from the last accepted rate, 1000, stays.
    EXPECT_EQ(clock.ControlPeriod(), 1);
}

TEST(TempoClock, StoppedTransportKeepsReloadingAndPlayStartRestartsCycles) {
    TempoClock clock;
    clock.Reset(44100);
    std::vector<long> reloads;
    // Just over three quarter-note cycles while stopped, with a block start every 512 samples; a
    // reload shows as the counter equal to its period right after ClockSample.
    for (long n = 0; n < 3 * 22050 + 10; ++n) {
        if (n % 512 == 0) {
            clock.ClockBlockStart(Transport(120, false, -1));
        }
        clock.ClockSample();
        if (clock.Counter(11) == clock.Period(11)) {
            reloads.push_back(n);
        }
    }
    ASSERT_GE(reloads.size(), 3u);
    // Consecutive reloads are one beat, 22050 samples, apart at 120 bpm and 44.1 kHz.
    EXPECT_EQ(reloads[2] - reloads[1], 22050);
    EXPECT_EQ(reloads[1] - reloads[0], 22050);

    // Play start at quarter 0 resets the position and refills every counter at the block start
    // itself, before any sample is clocked.
    clock.ClockBlockStart(Transport(120, true, 0.0, 0.0));
    EXPECT_EQ(clock.Position(), 0.0);
    for (int k = 0; k < kDiv; ++k) {
        EXPECT_EQ(clock.Counter(k), clock.Period(k));
    }
}

/*
 * Checks the two semitone frequency tables and the lookup that maps a pitch index, 128 steps per
 * semitone, onto them. kUpper climbs from 8.176 Hz with 440 Hz at entry 69, and kLower falls by
 * semitones from the same 8.176 Hz. Negative pitch indices read kLower, and indices beyond the
 * last entry clamp to it.
 */
#include "engine/NoteFrequencyTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using tarvo::FrequencyForPitchIndex;
using tarvo::NoteFrequencyTable;

TEST(NoteFrequencyTable, HoldsEqualTemperamentRoundedAsPublished) {
    const auto &up = NoteFrequencyTable::kUpper;
    const auto &low = NoteFrequencyTable::kLower;
    EXPECT_EQ(up[0], 8.176);
    EXPECT_EQ(up[1], 8.662);
    EXPECT_EQ(up[69], 440.0);
    EXPECT_EQ(up[124], 10548.08);
    EXPECT_EQ(up[127], 12543.85);
    EXPECT_EQ(up[135], 19912.127);
    EXPECT_EQ(low[0], 8.176);
    EXPECT_EQ(low[135], 0.0033570162);
    for (int n = 0; n < NoteFrequencyTable::kNotes; ++n) {
        // Entries 124 to 127 are published to two decimals (10548.08, 12543.85), so they get a
        // tolerance of half a hundredth, the rest half a thousandth.
        const double rounding = n >= 124 && n <= 127 ? 0.005 : 0.0005;
        EXPECT_NEAR(up[n], 440.0 * std::pow(2.0, (n - 69) / 12.0), rounding * 1.0001) << n;
        EXPECT_NEAR(low[n], 8.176 * std::pow(2.0, -n / 12.0), 0.5e-10 * 1.0001) << n;
    }
}

TEST(FrequencyForPitchIndex, InterpolatesBetweenSemitonesAndClampsAtTheEnds) {
    const auto &up = NoteFrequencyTable::kUpper;
    const auto &low = NoteFrequencyTable::kLower;
    const struct {
        int index;
        double hz;
    } cases[] = {
        {0, 8.176},
        {69 * 128, 440.0},
        {128, 8.662},
        {64, 8.176 + (8.662 - 8.176) * 64 * 0.0078125},
        {17279, up[134] + (up[135] - up[134]) * 127 * 0.0078125},
        {17280, 19912.127},
        {INT_MAX, 19912.127},
        {-128, low[1]},
        {-200, low[1] + (low[2] - low[1]) * 72 * 0.0078125},
        {-17280, 0.0033570162},
        {INT_MIN, 0.0033570162},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FrequencyForPitchIndex(c.index), c.hz) << c.index;
    }
    // The result must rise strictly at every step across the whole range, including through zero.
    for (int i = -17280; i < 17280; ++i) {
        ASSERT_LT(FrequencyForPitchIndex(i), FrequencyForPitchIndex(i + 1)) << i;
    }
}

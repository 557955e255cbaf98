/*
 * These tests check PitchIndexForNote without a tuning client and PitchIndexForFrequency on its
 * own. Equal-tempered note n maps to index n * 128. The search is checked against a recursive
 * model of its halving walk and against a linear scan for the nearest index.
 */
#include "tuning/PitchIndexForNote.h"
#include "engine/NoteFrequencyTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

using tarvo::FrequencyForPitchIndex;
using tarvo::NoteFrequencyTable;
using tarvo::PitchIndex;
using tarvo::tuning::kHighestSearchIndex;
using tarvo::tuning::kLowestSearchIndex;
using tarvo::tuning::PitchIndexForFrequency;
using tarvo::tuning::PitchIndexForNote;

namespace {

// Every index the halving walk can stand on, found by walking all 2^13 ways down.
std::set<PitchIndex> IndicesTheWalkVisits() {
    // Starting at 8640 with step 8640, the steps run 4320, 2160, 1080, 540, 270, 135, 67, 33, 16,
    // 8, 4, 2, 1. Their sum is 8636, so the walk spans 4 to 17276. Halving 135 to 67 drops half a
    // unit, which leaves some indices with no path to them.
    std::set<PitchIndex> visited;
    struct Walk {
        std::set<PitchIndex>& visited;
        void From(PitchIndex index, int step) {
            visited.insert(index);
            // The step is halved before the first move, so the starting index is recorded but the
            // first move is 4320, not 8640.
            step /= 2;
            if (step == 0)
                return;
            From(index - step, step);
            From(index + step, step);
        }
    } walk{visited};
    walk.From(8640, 8640);
    return visited;
}

PitchIndex NearestIndex(double hz) {
    PitchIndex nearest = 0;
    // Brute force over every index. The strict < keeps the lower index when two are equally close.
    for (PitchIndex i = 1; i <= tarvo::kMaxPitchIndex; ++i) {
        if (std::fabs(FrequencyForPitchIndex(i) - hz) <
            std::fabs(FrequencyForPitchIndex(nearest) - hz))
            nearest = i;
    }
    return nearest;
}

} // namespace

TEST(PitchIndexForNote, WithoutAClientNotesKeepEqualTemperament) {
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(PitchIndexForNote(nullptr, note), note * 128) << note;
    // Bytes from outside only ever name notes 0..127.
    EXPECT_EQ(PitchIndexForNote(nullptr, 60 + 128), 60 * 128);
    // -1 comes out as note 127 and INT_MIN as note 0, consistent with keeping only the low seven
    // bits.
    EXPECT_EQ(PitchIndexForNote(nullptr, -1), 127 * 128);
    EXPECT_EQ(PitchIndexForNote(nullptr, INT_MIN), 0);
}

TEST(PitchIndexForFrequency, EqualTemperamentLandsOnTheNoteWhereverTheWalkCanReachIt) {
    const std::set<PitchIndex> visited = IndicesTheWalkVisits();
    EXPECT_EQ(*visited.begin(), kLowestSearchIndex);
    EXPECT_EQ(*visited.rbegin(), kHighestSearchIndex);

    int unreachable = 0;
    for (int note = 0; note < 128; ++note) {
        // The instrument's own equal-tempered frequency for each note is fed back in, so a perfect
        // search would return n * 128.
        const PitchIndex result = PitchIndexForFrequency(NoteFrequencyTable::kUpper[note]);
        if (visited.count(note * 128) != 0) {
            EXPECT_EQ(result, note * 128) << note;
        } else {
            // Notes 0, 19, 58, 77 and 116 lie between the walk's truncated steps.
            ++unreachable;
            // Four units is the tolerance the test allows for notes whose exact index the walk
            // cannot stand on.
            EXPECT_LE(std::abs(result - note * 128), 4) << note;
        }
    }
    EXPECT_EQ(unreachable, 5);
    // 440 Hz is note 69, and 69 * 128 = 8832.
    EXPECT_EQ(PitchIndexForFrequency(440.0), 8832);
}

TEST(PitchIndexForFrequency, StaysNearTheNearestIndexAndInsideTheSearchRange) {
    // Across the table's span the result is at most 4 units from the closest index.
    for (int k = 0; k < 150; ++k) {
        // A geometric sweep over the table's span. The 0.0031 * (k % 7) term nudges the exponent
        // so the sample points do not line up with note pitches. Points pushed above the top
        // frequency are skipped.
        const double hz = 8.176 * std::pow(19912.127 / 8.176, k / 149.0 + 0.0031 * (k % 7));
        if (hz > 19912.127)
            continue;
        EXPECT_LE(std::abs(PitchIndexForFrequency(hz) - NearestIndex(hz)), 4) << hz;
    }

    // Whatever a master publishes, the result is an index the oscillators can read.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Every frequency at or beyond an end of the table, including infinities and the smallest
    // denormal, must clamp to that end of the search range.
    const struct {
        double hz;
        PitchIndex expected;
    } cases[] = {
        {19912.127, kHighestSearchIndex},
        {19912.2, kHighestSearchIndex},
        {1e300, kHighestSearchIndex},
        {kInf, kHighestSearchIndex},
        {8.176, kLowestSearchIndex},
        {8.0, kLowestSearchIndex},
        {0.0, kLowestSearchIndex},
        {-440.0, kLowestSearchIndex},
        {-kInf, kLowestSearchIndex},
        {std::numeric_limits<double>::denorm_min(), kLowestSearchIndex},
        // NaN compares with nothing, so the walk stops where it starts.
        {std::numeric_limits<double>::quiet_NaN(), 8640},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PitchIndexForFrequency(c.hz), c.expected) << c.hz;
}

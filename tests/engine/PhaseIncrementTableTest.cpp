/*
 * Tests the per-rate table that turns a pitch index into a phase increment, 2^28 units per cycle,
 * and RateTableCache, which hands out one shared immutable table per sample rate. Requests for the
 * same rate return the same object, unusable rates fall back to 44.1 kHz, concurrent first
 * requests build once, and a table is built again once its last holder lets go. CountedTable
 * counts its constructions so the cache's reuse and release can be seen.
 */
#include "engine/PhaseIncrementTable.h"

#include "engine/RateTableCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using tarvo::PhaseIncrementTable;

namespace {
struct CountedTable {
    explicit CountedTable(double r) : rate(r) { ++builds; }
    double rate;
    // One counter for the whole test binary; the release test expects it to start at 0, with
    // nothing else having built a 22050 Hz CountedTable.
    static inline int builds = 0;
};
} // namespace

TEST(PhaseIncrementTable, GivesTheNoteFrequencyInPhaseStepsAndClampsIndices) {
    const PhaseIncrementTable table(44100.0);
    EXPECT_EQ(table.At(8832), 2678267); // note 69
    // Turning the increment back into hertz, increment * rate / 2^28, recovers 440 Hz within a
    // thousandth.
    EXPECT_NEAR(table.At(8832) * 44100.0 / PhaseIncrementTable::kCycle, 440.0, 1e-3);
    EXPECT_EQ(table.At(-5), table.At(0));
    EXPECT_EQ(table.At(17281), table.At(17280));
    // Entry 0 is 8.176 Hz scaled to 2^28 units per cycle at 44.1 kHz and truncated.
    EXPECT_EQ(table.At(0), static_cast<int32_t>(8.176 * 268435456.0 / 44100.0));
}

TEST(PhaseIncrementTable, SaturatesWhereARateIsTooLowForTheTruncation) {
    const PhaseIncrementTable table(1.0);
    // At a rate of 1 Hz the top increments exceed int32, and the table saturates to the maximum
    // instead of wrapping.
    EXPECT_EQ(table.At(17280), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(table.At(-17280), table.At(0));
    EXPECT_GT(table.At(0), 0);
}

TEST(PhaseIncrementTable, InstancesAtOneRateShareATableAndOtherRatesGetTheirOwn) {
    const auto a = PhaseIncrementTable::ForRate(44100.0);
    const auto b = PhaseIncrementTable::ForRate(44100.0);
    const auto c = PhaseIncrementTable::ForRate(48000.0);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(c->SampleRate(), 48000.0);
    EXPECT_LT(c->At(8832), a->At(8832)); // the 44.1 kHz table is not retuned by the 48 kHz one
    EXPECT_EQ(a->At(8832), 2678267);

    // Unusable rates mean the 44.1 kHz default.
    for (double bad : {0.0, -48000.0, std::nan(""), HUGE_VAL}) {
        // Zero, negative, NaN and infinite rates all return the very same 44.1 kHz object.
        EXPECT_EQ(PhaseIncrementTable::ForRate(bad).get(), a.get()) << bad;
    }

    // Concurrent first requests for a new rate build it once.
    std::shared_ptr<const PhaseIncrementTable> fromThread;
    // Both threads ask for a rate not yet cached at about the same moment; both must receive one
    // object.
    std::thread other([&] { fromThread = PhaseIncrementTable::ForRate(96000.0); });
    const auto here = PhaseIncrementTable::ForRate(96000.0);
    other.join();
    EXPECT_EQ(here.get(), fromThread.get());
}

TEST(RateTableCache, ReleasesATableWhenItsLastHolderLetsGo) {
    auto first = tarvo::RateTableCache<CountedTable>::Get(22050.0);
    auto again = tarvo::RateTableCache<CountedTable>::Get(22050.0);
    EXPECT_EQ(CountedTable::builds, 1);
    // The weak_ptr watches the table without keeping it alive, so it expires once both strong
    // holders reset.
    std::weak_ptr<const CountedTable> watch = first;
    first.reset();
    again.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(tarvo::RateTableCache<CountedTable>::Get(22050.0)->rate, 22050.0);
    // With no holder left the cache builds a new table, raising the count to 2.
    EXPECT_EQ(CountedTable::builds, 2);
}

/*
 * Checks the state record a Tarvo instance writes and reads: the current layout round-trips every
 * parameter, two older layouts still load, and a record that stops early is read up to its last
 * whole value and answered with -1. Parameters get interior values that differ from their
 * neighbours, so a value read into the wrong slot fails its comparison.
 */
#include "instrument/Tarvo.h"

#include <gtest/gtest.h>

#include <cstring>

using tarvo::StateChunk;
using tarvo::Tarvo;

namespace {
constexpr int kParams = tarvo::PluginCore::kNumParams;

// Every parameter gets a distinct in-range value so misplaced reads show.
void SetDistinctValues(Tarvo& synth) {
    for (int i = 0; i < kParams; ++i) {
        tarvo::Parameter* p = synth.ParamAt(i);
        // i % 7 cycles the fraction from 1/8 to 7/8, so no value sits at an end of its range; i =
        // 9 gives min plus 3/8 of the range.
        p->value = p->min + (p->max - p->min) * ((i % 7) + 1) / 8.0;
    }
}

// Builds the older layouts: the first 100 values as raw doubles, then, with withTail, a 9-byte tag
// followed by the values from index 100 on.
StateChunk LegacyRecord(const Tarvo& source, bool withTail) {
    StateChunk c;
    for (int i = 0; i < 100; ++i)
        c.PutDouble(source.ParamAt(i)->value);
    if (withTail) {
        c.PutBytes("Tarvo_2.2", 9);
        for (int i = 100; i < kParams; ++i)
            c.PutDouble(source.ParamAt(i)->value);
    }
    return c;
}
} // namespace

TEST(TarvoState, CurrentRecordLayoutAndRoundTrip) {
    Tarvo a(nullptr);
    a.FillEmptyPrograms(64);
    a.ModifyCurrentPreset("Bread & Butter");
    SetDistinctValues(a);
    StateChunk record;
    ASSERT_TRUE(a.WriteState(record));
    // Tag, two four-byte fields, the 14 bytes of the name, then eight bytes per parameter.
    ASSERT_EQ(record.Size(), 11 + 4 + 4 + 14 + kParams * 8);
    EXPECT_EQ(std::memcmp(record.Data(), "Tarvo_2.3.1", 11), 0);

    Tarvo b(nullptr);
    EXPECT_EQ(b.ReadState(record, 0), record.Size());
    for (int i = 0; i < kParams; ++i)
        EXPECT_EQ(b.ParamAt(i)->value, a.ParamAt(i)->value) << i;
}

TEST(TarvoState, OlderRecordsStillLoad) {
    Tarvo a(nullptr);
    SetDistinctValues(a);

    Tarvo withTail(nullptr);
    const StateChunk v22 = LegacyRecord(a, true);
    EXPECT_EQ(withTail.ReadState(v22, 0), v22.Size());
    for (int i = 0; i < kParams; ++i)
        EXPECT_EQ(withTail.ParamAt(i)->value, a.ParamAt(i)->value) << i;

    Tarvo bare(nullptr);
    const StateChunk v21 = LegacyRecord(a, false);
    ASSERT_EQ(v21.Size(), 800);
    EXPECT_EQ(bare.ReadState(v21, 0), 800);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(bare.ParamAt(i)->value, a.ParamAt(i)->value) << i;
    for (int i = 100; i < kParams; ++i) {
        const tarvo::Parameter* p = bare.ParamAt(i);
        // Parameters the shorter layout lacks get zero limited into their range.
        EXPECT_EQ(p->value, std::max(p->min, std::min(0.0, p->max))) << i;
    }
}

TEST(TarvoState, ARecordCutShortStopsWhereTheDataEnds) {
    Tarvo a(nullptr);
    SetDistinctValues(a);
    StateChunk record;
    a.WriteState(record);
    const int header = 11 + 4 + 4 + static_cast<int>(a.ProgramName(0).size());
    StateChunk cut;
    cut.PutBytes(record.Data(), static_cast<size_t>(header + 50 * 8));

    Tarvo b(nullptr);
    std::vector<double> before;
    for (int i = 0; i < kParams; ++i)
        before.push_back(b.ParamAt(i)->value);
    // Values 0 to 49 load, parameter 50 gets zero limited into range, and the rest keep what
    // before captured.
    EXPECT_EQ(b.ReadState(cut, 0), -1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(b.ParamAt(i)->value, a.ParamAt(i)->value) << i;
    const tarvo::Parameter* p50 = b.ParamAt(50);
    EXPECT_EQ(p50->value, std::max(p50->min, std::min(0.0, p50->max)));
    for (int i = 51; i < kParams; ++i)
        EXPECT_EQ(b.ParamAt(i)->value, before[i]) << i;
}

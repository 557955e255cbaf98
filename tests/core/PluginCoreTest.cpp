/*
 * Tests the PluginCore program slots, the naming of new user presets, storing and switching
 * program values, the parameter and bank state records, and the bounds on the block size.
 * CountingCore defines parameter 0 as a 0..1 level with default 0.5 and counts the
 * ParameterChanged calls for each index. This count shows which parameters a load reports.
 */
#include "core/PluginCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tarvo::PluginCore;

namespace {
// A core whose only parameter of interest is 0; records change notifications.
class CountingCore : public PluginCore {
public:
    CountingCore() {
        ParamAt(0)->DefineNumber("Level", 0.5, 0.0, 1.0, 0.01, 1.0);
    }
    // Every notification for an index is counted, so a test can check both that a parameter was
    // told and how often.
    void ParameterChanged(int index) override { ++changes[index]; }
    // One zeroed counter per parameter, indexed like ParamAt.
    int changes[kNumParams] = {};
};
} // namespace

TEST(PluginCore, FreshSlotsAreUndefinedUntilFilled) {
    CountingCore core;
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        // Fresh slots carry the lowercase name "empty" and no state.
        EXPECT_EQ(core.ProgramName(i), "empty");
        EXPECT_FALSE(core.ProgramAt(i)->defined);
    }
    core.FillEmptyPrograms(PluginCore::kNumPrograms);
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        EXPECT_EQ(core.ProgramName(i), "Empty");
        EXPECT_TRUE(core.ProgramAt(i)->defined);
        // kNumParams * 8 bytes is one double per parameter.
        EXPECT_EQ(core.ProgramAt(i)->state.Size(), PluginCore::kNumParams * 8);
    }
    // Index 64, one past the last slot, and a negative index both give an empty name instead of
    // failing.
    EXPECT_EQ(core.ProgramName(64), "");
    EXPECT_EQ(core.ProgramName(-1), "");
    // The core declares no audio inputs and two outputs.
    EXPECT_EQ(core.NumInputs(), 0);
    EXPECT_EQ(core.NumOutputs(), 2);
}

TEST(PluginCore, ActivatingAnUndefinedSlotNamesTheNextUserPreset) {
    CountingCore core;
    core.ProgramAt(0)->name = "user preset 1";
    core.ProgramAt(1)->name = "my user preset";
    core.ParamAt(0)->value = 0.75;
    ASSERT_TRUE(core.ActivateProgram(5));
    // With these two names already present, the new slot's number comes out as 3, not 2.
    EXPECT_EQ(core.ProgramName(5), "user preset 3");
    EXPECT_TRUE(core.ProgramAt(5)->defined);
    EXPECT_EQ(core.CurrentProgram(), 5);
    EXPECT_FALSE(core.ActivateProgram(64));
    // A refused activation leaves the current program where it was.
    EXPECT_EQ(core.CurrentProgram(), 5);
}

TEST(PluginCore, ProgramsKeepTheirOwnValues) {
    CountingCore core;
    core.FillEmptyPrograms(PluginCore::kNumPrograms);
    core.ParamAt(0)->value = 0.25;
    // This stores the current values and the name into the current slot, slot 0.
    core.ModifyCurrentPreset("Quiet");
    ASSERT_TRUE(core.ActivateProgram(1));
    // Slot 1 still holds the 0.5 default that FillEmptyPrograms gave it.
    EXPECT_EQ(core.ParamAt(0)->value, 0.5);
    core.ModifyCurrentPreset(""); // empty name keeps the name
    EXPECT_EQ(core.ProgramName(1), "Empty");
    ASSERT_TRUE(core.ActivateProgram(0));
    EXPECT_EQ(core.ParamAt(0)->value, 0.25);
    EXPECT_EQ(core.ProgramName(0), "Quiet");

    core.ModifyCurrentPreset(std::string(300, 'x').c_str());
    // A 300-character name is cut to 255 characters.
    EXPECT_EQ(core.ProgramName(0).size(), 255u);
}

TEST(PluginCore, BareParameterRecordClampsAndStopsAtAShortage) {
    CountingCore core;
    tarvo::StateChunk chunk;
    chunk.PutDouble(7.0); // above max 1.0
    // The record holds one double where every parameter needs one, so reading stops with -1 once
    // the data runs out.
    const int32_t pos = core.UnserializeParams(chunk, 0);
    EXPECT_EQ(pos, -1);
    // The value 7.0 from the record is clamped to the 1.0 maximum.
    EXPECT_EQ(core.ParamAt(0)->value, 1.0);
    EXPECT_EQ(core.changes[0], 1);
    // Index 103, the last parameter, is notified once even though it received no value.
    EXPECT_EQ(core.changes[103], 1); // every parameter is told, also after a failure
}

// A state record is outside input: a NaN has no place in any range and takes the default, an
// infinity clamps like any other value out of range.
TEST(PluginCore, StateValuesThatAreNotNumbersStayOut) {
    struct Case {
        double stored;
        double loaded;
    } cases[] = {{std::nan(""), 0.5},
                 {-std::nan(""), 0.5},
                 {std::numeric_limits<double>::infinity(), 1.0},
                 {-std::numeric_limits<double>::infinity(), 0.0}};
    for (const Case& c : cases) {
        CountingCore core;
        core.ParamAt(0)->value = 0.25;
        tarvo::StateChunk chunk;
        for (int i = 0; i < PluginCore::kNumParams; ++i)
            chunk.PutDouble(c.stored);
        // On success the returned position is just past the record, here the whole chunk.
        EXPECT_EQ(core.UnserializeParams(chunk, 0), chunk.Size());
        // A NaN takes the 0.5 default, not the 0.25 set before the load. An infinity clamps to 1.0
        // or 0.0.
        EXPECT_EQ(core.ParamAt(0)->value, c.loaded) << c.stored;
        for (int i = 1; i < PluginCore::kNumParams; ++i) {
            const tarvo::Parameter* p = core.ParamAt(i);
            // Every other parameter ends up inside its own range as well.
            ASSERT_TRUE(p->value >= p->min && p->value <= p->max) << i << " " << c.stored;
        }
    }
}

TEST(PluginCore, BankRecordRoundTripsThroughASecondCore) {
    CountingCore a;
    a.FillEmptyPrograms(PluginCore::kNumPrograms);
    a.ParamAt(0)->value = 0.125;
    a.ModifyCurrentPreset("First");
    tarvo::StateChunk bank;
    ASSERT_TRUE(a.SerializePresets(bank));

    CountingCore b;
    // The bank written by a reads completely in b, which returns the end position.
    EXPECT_EQ(b.UnserializePresets(bank, 0), bank.Size());
    EXPECT_EQ(b.ProgramName(0), "First");
    EXPECT_EQ(b.ProgramName(63), "Empty");
    EXPECT_EQ(b.ParamAt(0)->value, 0.125);
}

TEST(PluginCore, BlockSizeIsBoundedAndKeptWhenUnchanged) {
    CountingCore core;
    core.ChangeBlockSize(256);
    EXPECT_EQ(core.BlockSize(), 256);
    core.ChangeBlockSize(-5);
    // A negative size is raised to 1, and a huge one is capped at kMaxBlockFrames.
    EXPECT_EQ(core.BlockSize(), 1);
    core.ChangeBlockSize(1 << 30);
    EXPECT_EQ(core.BlockSize(), PluginCore::kMaxBlockFrames);
}

/*
 * Exercises program and chunk handling through a host harness instance: switching and renaming
 * programs, bank chunks that carry every program to another instance, program chunks that load
 * into the current slot, a host vendor for which bank requests yield program chunks, and damaged
 * or non-numeric chunks that are refused or limited. Parameters are compared as the 104 normalised
 * values the host reads, and chunks are recognised by their fixed eight-byte prefix.
 */
#include "PluginFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace vst2;
using tarvo_test::NewInstance;
using tarvo_test::PluginTest;

namespace {
std::vector<float> AllParameters(harness::HostInstance& p) {
    std::vector<float> values;
    for (int32_t i = 0; i < 104; ++i)
        values.push_back(p.GetParameter(i));
    return values;
}

// Wraps seed + i * 0.137 into [0, 1): seed 0.1 and i = 7 give 1.059, which is stored as 0.059.
void SetDistinct(harness::HostInstance& p, float seed) {
    for (int32_t i = 0; i < 104; ++i)
        p.SetParameter(i, static_cast<float>(std::fmod(seed + i * 0.137, 1.0)));
}

bool StartsWithHeader(const std::vector<uint8_t>& chunk) {
    static const uint8_t header[] = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    // Chunks shorter than the prefix give false, so memcmp never reads past the data.
    return chunk.size() >= 8 && std::memcmp(chunk.data(), header, 8) == 0;
}
} // namespace

TEST_F(PluginTest, ProgramsCanBeSwitchedAndRenamed) {
    EXPECT_EQ(plugin->ProgramNames().size(), 64u);
    SetDistinct(*plugin, 0.1f);
    const auto edited = AllParameters(*plugin);
    plugin->Dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(plugin->Dispatch(effGetProgram), 3);
    char name[] = "Renamed Lead";
    plugin->Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(plugin->GetText(effGetProgramName), "Renamed Lead");
    EXPECT_EQ(plugin->ProgramName(3), "Renamed Lead");

    plugin->Dispatch(effSetProgram, 0, 0); // the edits of program 0 were kept when leaving it
    EXPECT_EQ(AllParameters(*plugin), edited);

    char out[256];
    // Index 64 is one past the last program, so the call returns 0 and writes an empty name.
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 64, 0, out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(PluginTest, BankChunkRestoresEveryProgramInAnotherInstance) {
    SetDistinct(*plugin, 0.2f);
    char name[] = "Bank Zero";
    plugin->Dispatch(effSetProgramName, 0, 0, name);
    plugin->Dispatch(effSetProgram, 0, 5);
    SetDistinct(*plugin, 0.6f);
    const auto program5 = AllParameters(*plugin);

    // Taken while program 5 is current; program 0 holds the 0.2 edits and the new name.
    const auto bank = plugin->GetChunk(true);
    ASSERT_TRUE(StartsWithHeader(bank));

    auto other = NewInstance();
    other->Start();
    // Loading the bank into a fresh instance reproduces every name, and selecting 5 there gives
    // its values.
    ASSERT_TRUE(other->SetChunk(true, bank));
    EXPECT_EQ(other->ProgramNames(), plugin->ProgramNames());
    other->Dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(AllParameters(*other), program5);
}

TEST_F(PluginTest, ProgramChunkCarriesStateAndName) {
    SetDistinct(*plugin, 0.3f);
    char name[] = "Pluck";
    plugin->Dispatch(effSetProgramName, 0, 0, name);
    const auto program = plugin->GetChunk(false);
    ASSERT_TRUE(StartsWithHeader(program));
    // The state record's tag follows the eight-byte prefix directly.
    EXPECT_EQ(std::memcmp(program.data() + 8, "Tarvo_2.3.1", 11), 0);

    auto other = NewInstance();
    other->Start();
    other->Dispatch(effSetProgram, 0, 2);
    // A program chunk loads into the current slot, 2 here, and gives that slot its name.
    ASSERT_TRUE(other->SetChunk(false, program));
    EXPECT_EQ(AllParameters(*other), AllParameters(*plugin));
    EXPECT_EQ(other->ProgramName(2), "Pluck");

    // A bank request without the header is read as one program into the current slot.
    std::vector<uint8_t> bare(program.begin() + 8, program.end());
    auto third = NewInstance();
    third->Start();
    ASSERT_TRUE(third->SetChunk(true, bare));
    EXPECT_EQ(AllParameters(*third), AllParameters(*plugin));
    EXPECT_EQ(third->ProgramName(0), "Pluck");
}

TEST(HostIdentity, NativeInstrumentsHostsGetProgramChunksForBankRequests) {
    harness::HostOptions options;
    // With this vendor string, a bank request returns a program chunk, recognised by the tag right
    // after the prefix.
    options.vendor = "Native INSTRUMENTS";
    auto plugin = NewInstance(options);
    plugin->Start();
    const auto chunk = plugin->GetChunk(true);
    ASSERT_TRUE(StartsWithHeader(chunk));
    EXPECT_EQ(std::memcmp(chunk.data() + 8, "Tarvo_2.3.1", 11), 0);
    ASSERT_TRUE(plugin->SetChunk(true, chunk));

    // Such hosts may still hand back a bank chunk saved elsewhere: it is read as a bank.
    auto ordinary = NewInstance();
    ordinary->Start();
    char name[] = "From A Bank";
    ordinary->Dispatch(effSetProgram, 0, 7);
    ordinary->Dispatch(effSetProgramName, 0, 0, name);
    // Program 7's name shows the whole bank was read, not one program into the current slot.
    ASSERT_TRUE(plugin->SetChunk(true, ordinary->GetChunk(true)));
    EXPECT_EQ(plugin->ProgramName(7), "From A Bank");
}

// A damaged chunk is refused and leaves every parameter and program as it was.
TEST_F(PluginTest, DamagedChunksChangeNothing) {
    SetDistinct(*plugin, 0.4f);
    plugin->Dispatch(effSetProgram, 0, 1);
    SetDistinct(*plugin, 0.9f);
    const auto bank = plugin->GetChunk(true);
    const auto program = plugin->GetChunk(false);

    auto target = NewInstance();
    target->Start();
    SetDistinct(*target, 0.05f);
    char name[] = "Keep Me";
    target->Dispatch(effSetProgramName, 0, 0, name);
    const auto values = AllParameters(*target);
    const auto names = target->ProgramNames();
    const auto targetBank = target->GetChunk(true);

    // Cuts just past the prefix, inside the first entries, halfway and one byte short; each is
    // refused, with values and names unchanged.
    for (size_t cut : {size_t(9), size_t(30), bank.size() / 2, bank.size() - 1}) {
        std::vector<uint8_t> shortBank(bank.begin(), bank.begin() + cut);
        EXPECT_FALSE(target->SetChunk(true, shortBank)) << cut;
        EXPECT_EQ(AllParameters(*target), values) << cut;
        EXPECT_EQ(target->ProgramNames(), names) << cut;
    }
    for (size_t cut : {size_t(20), program.size() / 2}) {
        std::vector<uint8_t> shortProgram(program.begin(), program.begin() + cut);
        EXPECT_FALSE(target->SetChunk(false, shortProgram)) << cut;
        EXPECT_EQ(AllParameters(*target), values) << cut;
    }
    // A slot name whose length field claims almost 2 GiB.
    std::vector<uint8_t> hostile(bank.begin(), bank.begin() + 8);
    for (uint8_t b : {0xF0, 0xFF, 0xFF, 0x7F, 0x78})
        hostile.push_back(b);
    EXPECT_FALSE(target->SetChunk(true, hostile));
    // Matching the bank taken before the damaged loads shows that both names and values are
    // untouched.
    EXPECT_EQ(target->GetChunk(true), targetBank);
}

// Values that are not numbers in a host's chunk never get in: a NaN takes the parameter's default,
// an infinity the end of the range it points to, and the instrument goes on rendering numbers.
TEST_F(PluginTest, ChunkValuesThatAreNotNumbersStayOut) {
    const std::vector<uint8_t> program = plugin->GetChunk(false);
    // Header, tag, program index, then the program name before the values.
    constexpr size_t kNameLength = 8 + 11 + 4;
    ASSERT_GT(program.size(), kNameLength + 4);
    int32_t nameBytes = 0;
    // The name's four-byte length field sits at offset 8 + 11 + 4 = 23, and the values begin after
    // the name bytes it counts.
    std::memcpy(&nameBytes, program.data() + kNameLength, 4);
    const size_t values = kNameLength + 4 + static_cast<size_t>(nameBytes);
    ASSERT_GE(program.size(), values + 104 * 8);

    struct Case {
        double stored;
        float normalized; // what the host reads back; -1 for the default, whatever it is
    } cases[] = {{std::nan(""), -1.0f},
                 {std::numeric_limits<double>::infinity(), 1.0f},
                 {-std::numeric_limits<double>::infinity(), 0.0f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk = program;
        // Every one of the 104 stored values is overwritten with the case's double.
        for (size_t i = 0; i < 104; ++i)
            std::memcpy(chunk.data() + values + 8 * i, &c.stored, 8);
        ASSERT_TRUE(plugin->SetChunk(false, chunk)) << c.stored;
        for (int32_t i = 0; i < 104; ++i) {
            const float x = plugin->GetParameter(i);
            // Each value must read back within 0 to 1, whatever was stored.
            ASSERT_TRUE(x >= 0.0f && x <= 1.0f) << i << " " << c.stored;
            if (c.normalized >= 0.0f) {
                EXPECT_EQ(x, c.normalized) << i;
            }
        }
        // A note at full velocity, rendered over eight blocks, must give only finite samples.
        plugin->SendMidi({{0x90, 60, 127, 0}});
        std::vector<float> left(512), right(512);
        float* outs[2] = {left.data(), right.data()};
        for (int block = 0; block < 8; ++block) {
            plugin->ProcessReplacing(outs, 512);
            for (size_t s = 0; s < 512; ++s)
                ASSERT_TRUE(std::isfinite(left[s]) && std::isfinite(right[s])) << c.stored;
        }
        // Controller 123, the MIDI all-notes-off message, ends the note before the next case.
        plugin->SendMidi({{0xB0, 123, 0, 0}});
    }
}

// The factory bank built into the library: its file layout as version 2.3.1 saved it, its
// programs as an instance starts with them, and the level every program plays at.

#include "core/ProgramFiles.h"
#include "instrument/Tarvo.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using tarvo::MidiMessage;
using tarvo::PluginCore;
using tarvo::StateChunk;
using tarvo::Tarvo;

namespace {

constexpr size_t kFileBytes = 57328;
constexpr int32_t kChunkBytes = 57168;
constexpr size_t kChunkOffset = 160;
constexpr char kFirstName[] = "Poly: Bread & Butter";

struct Resource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

Resource FactoryBank() {
    Resource r;
    tarvo::platform::FindResourceBytes("PROGDATA", "PROGINIT", r.data, r.size);
    return r;
}

int32_t BigEndian(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
                                uint32_t{p[3]});
}

StateChunk ChunkOf(const Resource& bank) {
    StateChunk chunk;
    chunk.PutBytes(bank.data + kChunkOffset, bank.size - kChunkOffset);
    return chunk;
}

double Db(double x) { return 20.0 * std::log10(x); }

// An instance as a host runs it, playing one program at a time from silence.
class Player {
public:
    static constexpr double kRate = 44100.0;

    Player() {
        synth.ChangeSampleRate(kRate);
        synth.ChangeBlockSize(kBlock);
    }

    // Peak of both channels over a chord held for `holdSeconds` and released for
    // `releaseSeconds`. The program starts from reset voices, and its cutoffs have finished
    // their glide from fully open before the first note.
    double ChordPeak(int program, const std::vector<int>& notes, int velocity,
                     double holdSeconds = 1.2, double releaseSeconds = 0.3) {
        synth.ActivateProgram(program);
        synth.ResetProcessing();
        synth.SetActive(true);
        Render(0.15);
        for (int note : notes)
            Send(0x90, note, velocity);
        double peak = Render(holdSeconds);
        for (int note : notes)
            Send(0x80, note, 0);
        return std::max(peak, Render(releaseSeconds));
    }

    Tarvo synth{nullptr};

private:
    static constexpr int kBlock = 512;

    void Send(uint8_t status, int note, int velocity) {
        MidiMessage m;
        m.offset = 0;
        m.status = status;
        m.data1 = static_cast<uint8_t>(note);
        m.data2 = static_cast<uint8_t>(velocity);
        synth.HandleMidi(m);
    }

    double Render(double seconds) {
        double peak = 0.0;
        int frames = static_cast<int>(seconds * kRate);
        while (frames > 0) {
            const int n = std::min(kBlock, frames);
            double* outs[2] = {left_, right_};
            synth.RenderBlock(nullptr, outs, n);
            for (int i = 0; i < n; ++i)
                peak = std::max({peak, std::fabs(left_[i]), std::fabs(right_[i])});
            frames -= n;
        }
        return peak;
    }

    double left_[kBlock] = {};
    double right_[kBlock] = {};
};

} // namespace

TEST(FactoryBank, IsTheBankFileVersionTwoThreeOneSavedWithProgramZeroCurrent) {
    const Resource bank = FactoryBank();
    ASSERT_NE(bank.data, nullptr) << "no factory bank resource in this build";
    ASSERT_EQ(bank.size, kFileBytes);
    const uint8_t* p = bank.data;
    EXPECT_EQ(std::memcmp(p, "CcnK", 4), 0);
    EXPECT_EQ(BigEndian(p + 4), static_cast<int32_t>(kFileBytes)); // the whole file
    EXPECT_EQ(std::memcmp(p + 8, "FBCh", 4), 0);
    EXPECT_EQ(BigEndian(p + 12), 2);
    EXPECT_EQ(std::memcmp(p + 16, "1r76", 4), 0);
    EXPECT_EQ(BigEndian(p + 20), 20301);
    EXPECT_EQ(BigEndian(p + 24), 64);
    EXPECT_EQ(BigEndian(p + 28), 0);
    EXPECT_TRUE(std::all_of(p + 32, p + 156, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(BigEndian(p + 156), kChunkBytes);

    // Chunk header, then 64 defined slots, each record naming program 0 as current.
    const StateChunk chunk = ChunkOf(bank);
    ASSERT_EQ(chunk.Size(), kChunkBytes);
    EXPECT_TRUE(chunk.Matches(0, "tffp", 4));
    int32_t version = 0;
    int32_t pos = chunk.GetInt32(4, version);
    EXPECT_EQ(version, 0x00010000);
    std::set<std::string> names;
    size_t nameChars = 0;
    for (int slot = 0; slot < PluginCore::kNumPrograms && pos >= 0; ++slot) {
        std::string name, current;
        pos = chunk.GetStr(pos, name);
        names.insert(name);
        nameChars += name.size();
        EXPECT_TRUE(chunk.Matches(pos, "\x01Tarvo_2.3.1", 12)) << name;
        int32_t index = -1;
        pos = chunk.GetInt32(pos + 12, index);
        EXPECT_EQ(index, 0) << name;
        pos = chunk.GetStr(pos, current);
        EXPECT_EQ(current, kFirstName);
        pos += 8 * PluginCore::kNumParams;
    }
    EXPECT_EQ(pos, kChunkBytes); // nothing left over
    EXPECT_EQ(names.size(), 64u) << "program names repeat";
    EXPECT_EQ(nameChars, 1096u);
}

TEST(FactoryBank, AnInstanceStartsWithItAndReadingItConsumesTheChunkExactly) {
    Tarvo synth(nullptr);
    EXPECT_EQ(synth.ProgramName(0), kFirstName);
    EXPECT_EQ(synth.ProgramName(63), "Init");
    EXPECT_EQ(synth.CurrentProgram(), 0);
    for (int i = 0; i < PluginCore::kNumPrograms; ++i)
        EXPECT_TRUE(synth.ProgramAt(i)->defined) << i;

    const StateChunk chunk = ChunkOf(FactoryBank());
    EXPECT_EQ(synth.UnserializePresets(chunk, tarvo::kChunkHeaderBytes), kChunkBytes);

    // "Init" is every parameter at its default.
    ASSERT_TRUE(synth.ActivateProgram(63));
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        EXPECT_EQ(synth.ParamAt(i)->value, synth.ParamAt(i)->defaultValue)
            << synth.ParamAt(i)->name;
    }
}

// Every program meant to be played peaks between -12 and -3 dBFS for a C major triad at velocity
// 100, and nothing clips with the soft clipper off: the triad at velocity 127 and, where six notes
// can sound, a six-note chord at 127 stay at or below full scale. Sound effects ("FX: ...") are
// free of the level window but must not clip either.
TEST(FactoryBank, EveryProgramPlaysAtAMatchedLevelWithoutClipping) {
    Player player;
    const std::vector<int> triad{60, 64, 67};
    const std::vector<int> sixNotes{48, 55, 60, 64, 67, 72};
    for (int program = 0; program < PluginCore::kNumPrograms; ++program) {
        const std::string name = player.synth.ProgramName(program);
        SCOPED_TRACE(name);
        if (name.rfind("FX:", 0) != 0) {
            const double level = Db(player.ChordPeak(program, triad, 100));
            EXPECT_GE(level, -12.0);
            EXPECT_LE(level, -3.0);
        }
        EXPECT_LE(player.ChordPeak(program, triad, 127, 1.0, 0.1), 1.0);
        if (player.synth.Engine().Polyphony() >= 6) {
            EXPECT_LE(player.ChordPeak(program, sixNotes, 127, 1.0, 0.1), 1.0);
        }
    }
}

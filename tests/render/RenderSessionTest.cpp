// The render tool's host loop against a stand-in instrument that records what it receives:
// events on their exact samples, the all-notes-off at the song's end, the transport following
// the tempo map, presets and programs applied in host order, and effects refused.

#include "RenderSession.h"
#include "FakeInstrument.h"
#include "TempoMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tarvo::render {
namespace {

namespace fs = std::filesystem;

// Each test gets the instrument library, whose path comes from the TARVO_FAKE_INSTRUMENT build
// setting, and a temporary folder named after the test, so that no two tests share output files.
class RenderSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library_ = harness::PluginLibrary::Open(TARVO_FAKE_INSTRUMENT, error);
        ASSERT_TRUE(library_) << error;
        dir_ = fs::temp_directory_path() /
               ("tarvo-render-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removing leftovers from an earlier run first means the later directory count and
        // is_empty checks see only this test's files.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The plug-in answers this vendor-specific request with the address of its log, so the
    // reference stays valid only while that instance exists.
    static const fake::FakeLog& Log(harness::HostInstance& plugin) {
        return *reinterpret_cast<const fake::FakeLog*>(
            plugin.Dispatch(vst2::effVendorSpecific, fake::kFakeLogRequest));
    }

    std::unique_ptr<harness::PluginLibrary> library_;
    fs::path dir_;
};

// 96 ticks per quarter; 120 bpm, from tick 192 (1 s) 240 bpm; 3/4.
MidiSong TestSong() {
    MidiSong song;
    song.format = 1;
    song.ticksPerQuarter = 96;
    song.trackCount = 2;
    // Tempos are microseconds per quarter: 500000 is 120 bpm and 250000 is 240 bpm. 0x9F is a
    // note-on on the sixteenth channel and 0xE5 a pitch bend, so the test covers more than channel
    // 1.
    song.tempos = {{0, 500000}, {192, 250000}};
    song.timeSignatures = {{0, 3, 4}};
    song.events = {
        {0, 0x90, 60, 100, 1}, {96, 0x9F, 64, 90, 1}, {96, 0xB0, 64, 127, 2},
        {250, 0xE5, 0, 64, 2}, {384, 0x80, 60, 0, 1},
    };
    song.endTick = 384;
    return song;
}

TEST_F(RenderSessionTest, EventsLandOnTheirSamplesAndTheTransportFollowsTheSong) {
    const MidiSong song = TestSong();
    RenderSettings settings;
    settings.sampleRate = 1000;
    settings.blockSize = 64;
    settings.tailSeconds = 0.13; // the song ends at sample 1500: 1630 frames, the last block 30
    std::string error;
    auto plugin = OpenInstrument(*library_, settings, error);
    ASSERT_TRUE(plugin) << error;
    const fs::path output = dir_ / "song.wav";
    RenderResult result;
    ASSERT_TRUE(RenderSong(*plugin, song, settings, output.string(), result, error)) << error;
    const fake::FakeLog& log = Log(*plugin);
    EXPECT_EQ(log.sampleRate, 1000.0);
    EXPECT_EQ(log.blockSize, 64);

    // The song's events at the samples of the tempo map, then all notes off on every channel.
    const TempoMap map(song, 1000);
    std::vector<fake::ReceivedEvent> expected;
    for (const SongEvent& e : song.events)
        expected.push_back({map.SampleAt(e.tick), 0, e.status, e.data1, e.data2});
    EXPECT_EQ(expected[1].sample, 500);
    EXPECT_EQ(expected[3].sample, 1151); // 1 s + 58 ticks at 2.6 ms
    // Tick 384 is 1 s plus 192 ticks at 240 bpm, which is 0.5 s, so every controller-123 message
    // lands at sample 1500.
    for (uint8_t c = 0; c < 16; ++c)
        expected.push_back({1500, 0, static_cast<uint8_t>(0xB0 | c), 123, 0});
    ASSERT_EQ(log.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const fake::ReceivedEvent& got = log.events[i];
        EXPECT_EQ(got.sample, expected[i].sample) << "event " << i;
        // The offset is the position inside the block. Sample 1151 falls in the block that starts
        // at 1088, at offset 63.
        EXPECT_EQ(got.offset, expected[i].sample % 64) << "event " << i;
        EXPECT_EQ(got.status, expected[i].status) << "event " << i;
        EXPECT_EQ(got.data1, expected[i].data1) << "event " << i;
        EXPECT_EQ(got.data2, expected[i].data2) << "event " << i;
    }

    // 1630 frames make 25 full blocks of 64 (1600 frames) plus a last block of 30, so 26 blocks.
    ASSERT_EQ(log.blocks.size(), 26u);
    static constexpr int32_t kPlaying = vst2::kTimeTransportPlaying | vst2::kTimeQuarterValid |
                                        vst2::kTimeTempoValid | vst2::kTimeBarsValid |
                                        vst2::kTimeSigValid;
    for (size_t b = 0; b < log.blocks.size(); ++b) {
        const fake::ProcessedBlock& block = log.blocks[b];
        SCOPED_TRACE(b);
        EXPECT_EQ(block.start, static_cast<int64_t>(b) * 64);
        EXPECT_EQ(block.frames, b + 1 < log.blocks.size() ? 64 : 30);
        ASSERT_TRUE(block.timeAnswered);
        EXPECT_EQ(block.time.samplePos, static_cast<double>(block.start));
        EXPECT_EQ(block.time.sampleRate, 1000.0);
        EXPECT_EQ(block.time.flags & kPlaying, kPlaying);
        // The transport-changed flag is set only on the first block, when playback starts.
        EXPECT_EQ((block.time.flags & vst2::kTimeTransportChanged) != 0, b == 0);
        EXPECT_EQ(block.time.timeSigNumerator, 3);
        EXPECT_EQ(block.time.timeSigDenominator, 4);
    }
    // Sample 960 (0.96 s) is still at 120 bpm; sample 1024 is 24 ms into 240 bpm (quarter 2).
    EXPECT_DOUBLE_EQ(log.blocks[15].time.tempo, 120.0);
    // At 120 bpm there are 2 quarters per second, so 0.96 s × 2 = 1.92.
    EXPECT_NEAR(log.blocks[15].time.quarterPos, 1.92, 1e-9);
    EXPECT_DOUBLE_EQ(log.blocks[15].time.barStartPos, 0.0);
    EXPECT_DOUBLE_EQ(log.blocks[16].time.tempo, 240.0);
    // 2 quarters at the tempo change plus 0.024 s × 4 quarters per second gives 2.096.
    EXPECT_NEAR(log.blocks[16].time.quarterPos, 2.096, 1e-9);
    EXPECT_DOUBLE_EQ(log.blocks[16].time.barStartPos, 0.0);
    // 2 + 0.28 × 4 = 3.12, which is past the first 3/4 bar, so the bar started at quarter 3.
    EXPECT_NEAR(log.blocks[20].time.quarterPos, 3.12, 1e-9); // sample 1280: the second bar
    EXPECT_DOUBLE_EQ(log.blocks[20].time.barStartPos, 3.0);

    EXPECT_EQ(result.frames, 1630u);
    ASSERT_EQ(result.peak.size(), 2u);
    EXPECT_DOUBLE_EQ(result.peak[0], 0.5);
    EXPECT_DOUBLE_EQ(result.rms[1], 0.25);
    // 58 is the header size of a 32-bit float file, as WavWriterTest checks. The data is 1630
    // frames × 2 channels × 4 bytes = 13040 bytes.
    EXPECT_EQ(fs::file_size(output), 58u + 1630u * 8u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "only the finished file is left";
}

TEST_F(RenderSessionTest, PresetsAndProgramsReachThePluginInHostOrder) {
    // These presets are built directly rather than parsed. The pluginId must equal kFakeId, or
    // OpenInstrument refuses them, as the foreign case below shows.
    PresetFile bankChunk;
    bankChunk.kind = PresetFile::Kind::BankChunk;
    bankChunk.pluginId = fake::kFakeId;
    bankChunk.chunk = {1, 2, 3};
    PresetFile programChunk = bankChunk;
    programChunk.kind = PresetFile::Kind::ProgramChunk;
    PresetFile programList;
    programList.kind = PresetFile::Kind::ProgramList;
    programList.pluginId = fake::kFakeId;
    programList.programs = {{"Soft", {0.25f, 0.5f, 1.0f}}};
    PresetFile bankList = programList;
    bankList.kind = PresetFile::Kind::BankList;
    bankList.programs = {{"A", {0.25f, 0.5f, 1.0f}}, {"B", {0.0f, 0.125f, 0.75f}}};
    bankList.currentProgram = 1;

    struct Case {
        const PresetFile* preset;
        int32_t program;
        std::vector<std::string> calls;
    };
    // Program -1 asks for no separate program change. The bank list still ends by selecting its
    // currentProgram, which is the final "program 1".
    const std::vector<Case> cases = {
        {&bankChunk, 2, {"chunk 0 3", "program 2"}},    // the bank first, then the program
        {&programChunk, 1, {"program 1", "chunk 1 3"}}, // into the chosen program
        {&programList, -1, {"parameter 0 0.25", "parameter 1 0.5", "parameter 2 1", "name Soft"}},
        {&bankList,
         -1,
         {"program 0", "parameter 0 0.25", "parameter 1 0.5", "parameter 2 1", "name A",
          "program 1", "parameter 0 0", "parameter 1 0.125", "parameter 2 0.75", "name B",
          "program 1"}},
        {nullptr, 3, {"program 3"}},
    };
    // Every case opens a new instance, so its log holds only the calls made while that case was
    // opened.
    for (size_t i = 0; i < cases.size(); ++i) {
        RenderSettings settings;
        settings.preset = cases[i].preset;
        settings.program = cases[i].program;
        std::string error;
        auto plugin = OpenInstrument(*library_, settings, error);
        ASSERT_TRUE(plugin) << "case " << i << ": " << error;
        EXPECT_EQ(Log(*plugin).calls, cases[i].calls) << "case " << i;
    }

    // Refusals: another plug-in's file, a program the plug-in does not have.
    PresetFile foreign = bankChunk;
    // An id different from kFakeId. The error is expected to name both ids as four-character
    // strings.
    foreign.pluginId = 0x54617276;
    RenderSettings settings;
    settings.preset = &foreign;
    std::string error;
    EXPECT_FALSE(OpenInstrument(*library_, settings, error));
    EXPECT_NE(error.find("'Tarv'"), std::string::npos) << error;
    EXPECT_NE(error.find("'Fake'"), std::string::npos) << error;
    // Resetting the settings drops the pointer to the foreign preset, so only the program number
    // is tested next.
    settings = RenderSettings{};
    // kFakePrograms is one past the last program the plug-in has, which the expected message shows
    // to be 4.
    settings.program = fake::kFakePrograms;
    EXPECT_FALSE(OpenInstrument(*library_, settings, error));
    EXPECT_NE(error.find("program 4 does not exist"), std::string::npos) << error;
}

TEST_F(RenderSessionTest, AnEffectIsRefusedAndFailedRendersLeaveNoFile) {
    std::string error;
    auto effectLibrary = harness::PluginLibrary::Open(TARVO_FAKE_EFFECT, error);
    ASSERT_TRUE(effectLibrary) << error;
    EXPECT_FALSE(OpenInstrument(*effectLibrary, {}, error));
    EXPECT_NE(error.find("not an instrument"), std::string::npos) << error;

    auto plugin = OpenInstrument(*library_, {}, error);
    ASSERT_TRUE(plugin) << error;
    RenderResult result;
    // Its parent folder does not exist, so the file cannot be created. The error must name the
    // path, and the folder must not be created either.
    const fs::path output = dir_ / "missing" / "song.wav";
    EXPECT_FALSE(RenderSong(*plugin, TestSong(), {}, output.string(), result, error));
    EXPECT_NE(error.find(output.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    // A song that would not fit a WAV file is refused before anything is written.
    MidiSong endless = TestSong();
    // With the end at kMaxSongTick, the frame count exceeds what a WAV file can hold. That is
    // caught before the file is opened, so the folder stays empty.
    endless.endTick = kMaxSongTick;
    EXPECT_FALSE(RenderSong(*plugin, endless, {}, (dir_ / "song.wav").string(), result, error));
    EXPECT_NE(error.find("too long for a WAV file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir_));
}

} // namespace
} // namespace tarvo::render

// The WAV writer: header fields as other programs read them, PCM rounding and clipping, and
// that an unfinished file does not stay behind.

#include "WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tarvo::render {
namespace {

namespace fs = std::filesystem;

// WAV fields are little-endian, the reverse of the byte order the preset files use.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string Id(const std::vector<uint8_t>& b, size_t at) {
    // The four bytes at `at` read as text, for chunk ids such as "RIFF".
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode, so no byte is translated.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own folder, named after the test and removed again after it.
class WavWriterFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tarvo-wav-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(WavWriterFile, HeaderFieldsDescribeTheWrittenData) {
    struct Case {
        SampleFormat format;
        uint16_t channels;
        uint32_t rate;
        size_t frames;
        uint16_t tag, bits;
        size_t dataAt;
    };
    // The float format has an 18-byte fmt chunk and a 12-byte fact chunk, which puts its data at
    // 58. The PCM formats put their data at 44.
    for (const Case& c : {Case{SampleFormat::Float32, 2, 44100, 5, 3, 32, 58},
                          Case{SampleFormat::Pcm16, 2, 48000, 5, 1, 16, 44},
                          Case{SampleFormat::Pcm24, 1, 96000, 3, 1, 24, 44}}) {
        const fs::path path = dir_ / "out.wav";
        // Every sample is 0.25, so the first sample should be the float bits 0x3E800000, 0.25 ×
        // 32768 = 0x2000 in 16 bits, and 0.25 × 8388608 = 0x200000 in 24 bits.
        std::vector<std::vector<float>> audio(c.channels, std::vector<float>(c.frames, 0.25f));
        std::vector<const float*> pointers;
        for (auto& a : audio)
            pointers.push_back(a.data());
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), c.format, c.rate, c.channels, error)) << error;
        // Writing in two calls checks that Write appends and that the header counts every frame
        // written.
        ASSERT_TRUE(writer.Write(pointers.data(), 2, error)) << error; // in two blocks
        ASSERT_TRUE(writer.Write(pointers.data(), c.frames - 2, error)) << error;
        ASSERT_TRUE(writer.Finish(error)) << error;

        const std::vector<uint8_t> b = ReadAll(path);
        // For 2 channels of 16 bits, blockAlign is 4, and 5 frames give 20 data bytes.
        const uint32_t blockAlign = c.channels * c.bits / 8;
        const uint32_t dataBytes = static_cast<uint32_t>(c.frames) * blockAlign;
        // Chunks are padded to an even length. 3 mono 24-bit frames make 9 bytes plus one pad
        // byte. The pad counts in the file size but not in the data size.
        const uint32_t pad = dataBytes & 1;
        SCOPED_TRACE(c.bits);
        ASSERT_EQ(b.size(), c.dataAt + dataBytes + pad);
        EXPECT_EQ(Id(b, 0), "RIFF");
        // The RIFF size counts everything after its first 8 bytes, including any pad byte.
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(Id(b, 8), "WAVE");
        EXPECT_EQ(Id(b, 12), "fmt ");
        // The float fmt chunk carries an extra two-byte field at 36, which is checked to be zero.
        EXPECT_EQ(Le32(b, 16), c.tag == 3 ? 18u : 16u);
        EXPECT_EQ(Le16(b, 20), c.tag);
        EXPECT_EQ(Le16(b, 22), c.channels);
        EXPECT_EQ(Le32(b, 24), c.rate);
        // The byte rate is rate × blockAlign, so 48000 × 4 = 192000.
        EXPECT_EQ(Le32(b, 28), c.rate * blockAlign);
        EXPECT_EQ(Le16(b, 32), blockAlign);
        EXPECT_EQ(Le16(b, 34), c.bits);
        if (c.tag == 3) {
            EXPECT_EQ(Le16(b, 36), 0);
            EXPECT_EQ(Id(b, 38), "fact");
            EXPECT_EQ(Le32(b, 42), 4u);
            // The fact chunk holds the number of frames, not of bytes.
            EXPECT_EQ(Le32(b, 46), c.frames);
        }
        EXPECT_EQ(Id(b, c.dataAt - 8), "data");
        EXPECT_EQ(Le32(b, c.dataAt - 4), dataBytes);
        // The first sample, 0.25, little-endian.
        if (c.format == SampleFormat::Float32)
            EXPECT_EQ(Le32(b, c.dataAt), 0x3E800000u);
        else if (c.format == SampleFormat::Pcm16)
            EXPECT_EQ(Le16(b, c.dataAt), 0x2000);
        else
            EXPECT_EQ(Le32(b, c.dataAt) & 0xFFFFFF, 0x200000u);
    }
}

// The scale is 32768 for 16 bits and 8388608 for 24 bits, rounded half away from zero. 1.5/32768
// gives 1.5, which rounds to 2, and in 24 bits gives 384. 0.49/32768 gives 125.44 in 24 bits,
// which becomes 125. NaN becomes 0, and the infinities clip.
TEST(WavWriter, PcmRoundsToNearestAndClips) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int32_t pcm16, pcm24;
    };
    for (const Case& c : {
             Case{0.0f, 0, 0},
             Case{0.5f, 16384, 4194304},
             Case{-0.5f, -16384, -4194304},
             Case{1.0f, 32767, 8388607},    // +full scale clips to the top code
             Case{-1.0f, -32768, -8388608}, // -full scale is exact
             Case{1.5f, 32767, 8388607},
             Case{-7.0f, -32768, -8388608},
             Case{1.5f / 32768, 2, 384}, // halves go away from zero
             Case{-1.5f / 32768, -2, -384},
             Case{0.49f / 32768, 0, 125},
             Case{2.5f / 8388608, 0, 3},
             Case{-2.5f / 8388608, 0, -3},
             Case{nan, 0, 0},
             Case{inf, 32767, 8388607},
             Case{-inf, -32768, -8388608},
         }) {
        EXPECT_EQ(ToPcm16(c.in), c.pcm16) << c.in;
        EXPECT_EQ(ToPcm24(c.in), c.pcm24) << c.in;
    }
}

// Open creates the file at once. Destroying the writer without Finish removes it.
TEST_F(WavWriterFile, AnUnfinishedFileIsDeleted) {
    const fs::path path = dir_ / "unfinished.wav";
    {
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), SampleFormat::Pcm16, 44100, 2, error));
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
    WavWriter writer;
    std::string error;
    // Open fails when the parent folder is missing, and the message must name the path.
    EXPECT_FALSE(
        writer.Open((dir_ / "missing" / "x.wav").string(), SampleFormat::Pcm16, 44100, 2, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(WavWriter, LengthLimitKeepsTheRiffSizeIn32Bits) {
    // The largest frame count the writer accepts for mono 24-bit audio.
    const uint64_t frames = MaxWavFrames(SampleFormat::Pcm24, 1);
    const std::vector<uint8_t> h = WavHeader(SampleFormat::Pcm24, 44100, 1, frames);
    // The RIFF size is 36 header bytes after the first eight, plus the data bytes, plus a pad byte
    // when the data length is odd.
    const uint64_t riff = 44 - 8 + frames * 3 + ((frames * 3) & 1);
    EXPECT_LE(riff, 0xFFFFFFFFull);
    // One more frame adds 3 data bytes and can add a pad byte, so at most 4 more. That sum must
    // exceed 32 bits.
    EXPECT_GT(riff + 3 + 1, 0xFFFFFFFFull); // one frame more would not fit
    EXPECT_EQ(Le32(h, 4), riff);
}

} // namespace
} // namespace tarvo::render

// The skin images built into the library: every id the editor asks for is there, as a PNG whose
// header gives the size and frame stack the layout draws from, in 8-bit RGBA.

#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

struct SkinImage {
    const char* name; // resource name of the id
    uint32_t width;
    uint32_t height;
};

constexpr SkinImage kImages[] = {
    {"#101", 1096, 586}, // back.png
    {"#102", 42, 36},    // button.png, 2 frames
    {"#105", 32, 2080},  // knob.png, 65 frames
    {"#106", 18, 36},    // left.png, 2 frames
    {"#107", 18, 36},    // right.png, 2 frames
    {"#108", 34, 129},   // sync_tristate.png, 3 frames
    {"#109", 12, 176},   // digits.png, 11 frames
    {"#110", 32, 160},   // switch5.png, 5 frames
    {"#111", 32, 192},   // switch6.png, 6 frames
    {"#112", 32, 224},   // switch7.png, 7 frames
    {"#113", 92, 350},   // filtermodes.png, 7 frames
    {"#115", 8, 8},      // LED_on.png
};

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

} // namespace

TEST(SkinImages, EveryIdIsAnRgbaPngOfItsLayoutSize) {
    constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height, bit depth, colour type.
    constexpr size_t kHeaderBytes = 8 + 8 + 13;
    for (const SkinImage& image : kImages) {
        SCOPED_TRACE(image.name);
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(tarvo::platform::FindResourceBytes("PNG", image.name, data, size));
        ASSERT_GE(size, kHeaderBytes);
        EXPECT_EQ(0, std::memcmp(data, kSignature, sizeof kSignature));
        EXPECT_EQ(13u, BigEndian(data + 8));
        EXPECT_EQ(0, std::memcmp(data + 12, "IHDR", 4));
        EXPECT_EQ(image.width, BigEndian(data + 16));
        EXPECT_EQ(image.height, BigEndian(data + 20));
        EXPECT_EQ(8, data[24]) << "bit depth";
        EXPECT_EQ(6, data[25]) << "colour type (RGBA)";
    }
}

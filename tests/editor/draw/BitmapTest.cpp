/*
 * Checks the memory layout and resizing of the two bitmap classes. Rows are padded to a multiple
 * of four pixels and the pixels start on a 64-byte boundary. Resize reports whether the size
 * changed and reuses its block when that block is big enough. Sizes that are zero, negative or too
 * large leave an empty bitmap that can be resized again. Each test writes to the last pixel a size
 * promises, relying on AddressSanitizer to catch a block that is too short.
 */
#include "editor/draw/Bitmap.h"
#include "editor/draw/SysBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tarvo {
namespace {

// Bits must pass this for every width the tests check, not just widths that are multiples of four.
bool AlignedTo64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

TEST(DrawMemBitmap, RowsAreFourPixelMultiplesFromA64ByteBoundary) {
    const struct {
        int width;
        int span;
    } cases[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {1096, 1096}, {1097, 1100}};
    for (const auto& c : cases) {
        MemBitmap bitmap(c.width, 3);
        EXPECT_EQ(bitmap.RowSpan(), c.span) << c.width;
        EXPECT_TRUE(AlignedTo64(bitmap.Bits())) << c.width;
        // The last pixel of the last row is ours (ASan watches).
        bitmap.Row(2)[c.span - 1] = 0xFFFFFFFF;
        EXPECT_FALSE(bitmap.IsFlipped());
        EXPECT_EQ(bitmap.DeviceContext(), nullptr);
    }
}

TEST(DrawMemBitmap, ResizeKeepsABlockThatIsLargeEnough) {
    MemBitmap bitmap(100, 100);
    Pixel* const first = bitmap.Bits();
    first[0] = 0x12345678;

    // Resize returns whether the size changed. Shrinking to 40×50 and growing back to 100×100 both
    // keep the same block and the pixel written into it.
    EXPECT_FALSE(bitmap.Resize(100, 100));
    EXPECT_TRUE(bitmap.Resize(40, 50));
    EXPECT_EQ(bitmap.Bits(), first);
    EXPECT_TRUE(bitmap.Resize(100, 100));
    EXPECT_EQ(bitmap.Bits(), first);
    EXPECT_EQ(first[0], 0x12345678u);

    // Growth takes a quarter more than asked, so a little more growth fits the same block.
    ASSERT_TRUE(bitmap.Resize(100, 110));
    Pixel* const grown = bitmap.Bits();
    EXPECT_TRUE(AlignedTo64(grown));
    EXPECT_TRUE(bitmap.Resize(100, 137));
    EXPECT_EQ(bitmap.Bits(), grown);
    bitmap.Row(136)[99] = 1;
}

TEST(DrawMemBitmap, ZeroOrAbsurdSizesLeaveNoPixels) {
    const struct {
        int width;
        int height;
    } cases[] = {{0, 10},      {10, 0},           {-1, 10}, {10, -5}, {100000000, 100000000},
                 {1 << 30, 1}, {1 << 20, 1 << 10}};
    for (const auto& c : cases) {
        MemBitmap bitmap(8, 8);
        // Zero or negative sides, and sizes whose byte count overflows a 32-bit int, are all
        // refused the same way. Each leaves a 0×0 bitmap with no pixels, yet Resize still reports
        // a change from 8×8.
        EXPECT_TRUE(bitmap.Resize(c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_EQ(bitmap.Bits(), nullptr);
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_FALSE(bitmap.Resize(0, 0)); // already empty
        EXPECT_TRUE(bitmap.Resize(2, 2));  // and usable again
        EXPECT_NE(bitmap.Bits(), nullptr);
    }
}

TEST(DrawSysBitmap, ResizesWithinItsAllocationWithoutMovingPixels) {
    SysBitmap bitmap(10, 20);
    // A width of 10 rounds up to a span of 12, the same four-pixel rule MemBitmap uses.
    EXPECT_EQ(bitmap.RowSpan(), 12);
    Pixel* const first = bitmap.Bits();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0u); // cleared, like a fresh section
    bitmap.Row(19)[11] = 0xFFFFFFFF;

    // Shrinking keeps the allocation and its span of 12; only the reported width and height
    // change.
    EXPECT_TRUE(bitmap.Resize(5, 7));
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 7);
    EXPECT_EQ(bitmap.RowSpan(), 12);
    EXPECT_EQ(bitmap.Bits(), first);
    EXPECT_FALSE(bitmap.Resize(5, 7));

    EXPECT_TRUE(bitmap.Resize(13, 7)); // wider than allocated: a new, exact allocation
    EXPECT_EQ(bitmap.RowSpan(), 16);
    bitmap.Row(6)[15] = 1;
    // Growing taller than the exact 13×7 allocation also succeeds, and the write to row 20 checks
    // that the room is really there.
    EXPECT_TRUE(bitmap.Resize(13, 21));
    bitmap.Row(20)[15] = 1;

    EXPECT_TRUE(bitmap.Resize(0, 4));
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_TRUE(bitmap.Empty());
}

} // namespace
} // namespace tarvo

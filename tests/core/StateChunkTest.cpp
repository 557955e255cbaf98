/*
 * Exercises a byte buffer that appends 32-bit ints, doubles, raw bytes and length-prefixed strings
 * in little-endian order, and reads them back by position. Each Get call takes a start position
 * and returns the next one, or -1 when the value does not fit. A string read that fails leaves its
 * output alone and returns a position past the end, so the read after it fails too. The tests also
 * cover a versioned header and a size cap.
 */
#include "core/StateChunk.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using tarvo::StateChunk;

TEST(StateChunk, ValuesRoundTripLittleEndian) {
    StateChunk c;
    c.PutInt32(0x01020304);
    c.PutDouble(-1.25);
    c.PutStr("abc");
    // The string takes a 4-byte length and its 3 bytes with no terminator, so 4 + 8 + 4 + 3 = 19.
    ASSERT_EQ(c.Size(), 4 + 8 + 4 + 3);
    EXPECT_EQ(c.Data()[0], 0x04); // least significant byte first on every build

    int32_t i = 0;
    double d = 0;
    std::string s;
    int32_t pos = c.GetInt32(0, i);
    pos = c.GetDouble(pos, d);
    pos = c.GetStr(pos, s);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(d, -1.25);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(pos, c.Size());
    // pos now equals Size, so no 4 bytes remain, and a negative start fails in the same way.
    EXPECT_EQ(c.GetInt32(pos, i), -1);
    EXPECT_EQ(c.GetDouble(-1, d), -1);
}

TEST(StateChunk, StringReadsStopAtZeroAndFailPastTheEnd) {
    StateChunk c;
    c.PutInt32(4);
    c.PutBytes("ab\0d", 4);
    std::string s = "old";
    // The length 4 consumes all four bytes, so the read ends at 4 + 4 = 8, but the text stops at
    // the zero byte and gives "ab".
    EXPECT_EQ(c.GetStr(0, s), 8);
    EXPECT_EQ(s, "ab");

    StateChunk shortText;
    shortText.PutInt32(10);
    shortText.PutBytes("abc", 3);
    s = "old";
    const int32_t pos = shortText.GetStr(0, s);
    EXPECT_EQ(s, "old");              // output untouched
    EXPECT_GT(pos, shortText.Size()); // next read fails
    int32_t i;
    EXPECT_EQ(shortText.GetInt32(pos, i), -1);
}

TEST(StateChunk, HostileLengthsNeverOverflowThePosition) {
    // Each length either overflows 4 + 4 + length or is negative.
    for (int32_t length : {INT32_MAX, INT32_MAX - 3, -1, INT32_MIN}) {
        StateChunk c;
        c.PutInt32(0);
        c.PutInt32(length);
        std::string s = "keep";
        const int32_t pos = c.GetStr(4, s);
        EXPECT_EQ(s, "keep") << length;
        EXPECT_TRUE(pos < 0 || pos > c.Size()) << length;
    }
}

TEST(StateChunk, HeaderReadsVersionOrLeavesPositionAlone) {
    StateChunk c;
    tarvo::WriteChunkHeader(c);
    int32_t pos = 0;
    // A written header is 8 bytes long and reads back as version 0x00010000.
    EXPECT_EQ(tarvo::ReadChunkHeader(c, pos), 0x00010000);
    EXPECT_EQ(pos, 8);

    StateChunk cut;
    cut.PutBytes("tffp\0\0", 6);
    pos = 0;
    EXPECT_EQ(tarvo::ReadChunkHeader(cut, pos), 0);
    // A header cut to 6 bytes gives version 0 and a failed position.
    EXPECT_EQ(pos, -1);

    StateChunk none;
    none.PutBytes("xffp\0\0\1\0", 8);
    pos = 0;
    EXPECT_EQ(tarvo::ReadChunkHeader(none, pos), 0);
    // A chunk whose first byte differs from the tag gives version 0 and keeps pos at 0.
    EXPECT_EQ(pos, 0);
}

TEST(StateChunk, RefusesAbsurdSizes) {
    StateChunk c;
    c.PutInt32(7);
    // A refused Resize keeps the 4 bytes already written.
    EXPECT_FALSE(c.Resize(StateChunk::kMaxBytes + 1));
    EXPECT_EQ(c.Size(), 4);
}

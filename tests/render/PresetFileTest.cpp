// Program and bank files as the render tool reads them: each kind yields its chunk or its values,
// and sizes that do not fit the file are refused.

#include "PresetFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace tarvo::render {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v most significant byte first at offset `at`, growing the buffer when needed, so a write
// at b.size() appends; 0x01020304 becomes the bytes 01 02 03 04.
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4)
        b.resize(at + 4);
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}
// Copies exactly four bytes of the id with no terminator, and grows the buffer the same way Put32
// does.
void PutId(Bytes& b, size_t at, const char* id) {
    if (b.size() < at + 4)
        b.resize(at + 4);
    std::memcpy(b.data() + at, id, 4);
}

// The plug-in id written into every header built here; the tests read it back as pluginId.
static constexpr uint32_t kId = 0x31723736;

// A program header of `kind` for `count` parameters named `name`.
Bytes ProgramHeader(const char* kind, uint32_t count, const char* name) {
    // The 56 zero bytes give the id at 0, a size field at 4, the kind at 8, the value 1 at 12, the
    // id at 16, the count at 24 and the name at 28. A chunk size or values are appended from
    // offset 56.
    Bytes b(56, 0);
    PutId(b, 0, "CcnK");
    PutId(b, 8, kind);
    Put32(b, 12, 1);
    Put32(b, 16, kId);
    Put32(b, 24, count);
    // The name is copied without its terminator. The zero fill ends it, so it must be shorter than
    // the 28 bytes between offsets 28 and 56.
    std::memcpy(b.data() + 28, name, std::strlen(name));
    return b;
}

Bytes ProgramList(std::initializer_list<float> values, const char* name) {
    // Each value is appended as its float bit pattern, most significant byte first, directly after
    // the 56-byte header.
    Bytes b = ProgramHeader("FxCk", static_cast<uint32_t>(values.size()), name);
    for (float v : values)
        Put32(b, b.size(), std::bit_cast<uint32_t>(v));
    // Written last because it depends on the final length, and it counts every byte after the
    // first eight: three values give 56 + 12 = 68 bytes, so 60.
    Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

// Bank headers are 156 bytes, with the program count at 24, the current program at 28 and 2 at
// offset 12. The size field at 4 is left zero.
Bytes BankHeader(const char* kind, uint32_t programs, uint32_t current) {
    Bytes b(156, 0);
    PutId(b, 0, "CcnK");
    PutId(b, 8, kind);
    Put32(b, 12, 2);
    Put32(b, 16, kId);
    Put32(b, 24, programs);
    Put32(b, 28, current);
    return b;
}

// The declared size is stored separately from the chunk, so a file can claim more bytes than it
// carries, for example 11 for a 10-byte chunk.
Bytes WithChunk(Bytes b, const Bytes& chunk, uint32_t declared) {
    Put32(b, b.size(), declared);
    b.insert(b.end(), chunk.begin(), chunk.end());
    return b;
}

// EXPECT_TRUE does not stop the test on failure, so a parse error is reported and the default
// PresetFile returned here fails the checks that follow.
PresetFile Parse(const Bytes& b) {
    PresetFile p;
    std::string error;
    EXPECT_TRUE(ParsePresetFile(b, p, error)) << error;
    return p;
}

TEST(PresetFile, EachKindYieldsItsChunkOrValues) {
    const Bytes chunk = {'t', 'f', 'f', 'p', 1, 2, 3};
    const PresetFile program = Parse(WithChunk(ProgramHeader("FPCh", 104, "Lead"), chunk, 7));
    EXPECT_EQ(program.kind, PresetFile::Kind::ProgramChunk);
    EXPECT_FALSE(program.IsBank());
    EXPECT_EQ(program.pluginId, kId);
    EXPECT_EQ(program.chunk, chunk);

    const PresetFile bank = Parse(WithChunk(BankHeader("FBCh", 64, 3), chunk, 7));
    EXPECT_EQ(bank.kind, PresetFile::Kind::BankChunk);
    EXPECT_TRUE(bank.IsBank());
    EXPECT_EQ(bank.chunk, chunk);

    const PresetFile list = Parse(ProgramList({0.0f, 0.5f, 1.0f}, "Pad"));
    EXPECT_EQ(list.kind, PresetFile::Kind::ProgramList);
    ASSERT_EQ(list.programs.size(), 1u);
    EXPECT_EQ(list.programs[0].name, "Pad");
    EXPECT_EQ(list.programs[0].values, (std::vector<float>{0.0f, 0.5f, 1.0f}));

    // The two program records follow the 156-byte bank header back to back, and current program 1
    // selects the second record, "Two".
    Bytes listBank = BankHeader("FxBk", 2, 1);
    for (const Bytes& p : {ProgramList({0.25f}, "One"), ProgramList({0.75f, 0.125f}, "Two")})
        listBank.insert(listBank.end(), p.begin(), p.end());
    const PresetFile bankList = Parse(listBank);
    EXPECT_EQ(bankList.kind, PresetFile::Kind::BankList);
    EXPECT_EQ(bankList.currentProgram, 1);
    ASSERT_EQ(bankList.programs.size(), 2u);
    EXPECT_EQ(bankList.programs[1].name, "Two");
    EXPECT_EQ(bankList.programs[1].values, (std::vector<float>{0.75f, 0.125f}));
}

TEST(PresetFile, SizesThatDoNotFitTheFileAreRefused) {
    const Bytes chunk(10, 0x55);
    // 2.0 lies outside the accepted 0..1 range of a parameter value.
    Bytes badValue = ProgramList({0.5f, 2.0f}, "x");
    Bytes cutList = ProgramList({0.5f, 0.5f}, "x");
    // Dropping the last byte leaves 7 of the 8 value bytes that the count of 2 promises.
    cutList.pop_back();
    // The header promises 2 programs, but only one record follows it.
    Bytes shortBankRecord = BankHeader("FxBk", 2, 0);
    const Bytes one = ProgramList({0.5f}, "x");
    shortBankRecord.insert(shortBankRecord.end(), one.begin(), one.end());
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    // "cut bank header" is a 56-byte file of bank kind, shorter than the 156-byte bank header. "no
    // chunk size" ends exactly where the size would begin. 0xFFFFFFF0u read as a signed 32-bit
    // size is -16.
    const std::vector<Case> cases = {
        {"empty", {}, "CcnK"},
        {"not a preset", Bytes(200, 'x'), "CcnK"},
        {"program chunk too long", WithChunk(ProgramHeader("FPCh", 1, ""), chunk, 11),
         "claims 11 bytes"},
        {"program chunk size negative", WithChunk(ProgramHeader("FPCh", 1, ""), chunk, 0xFFFFFFF0u),
         "claims"},
        {"no chunk size", ProgramHeader("FPCh", 1, ""), "before the chunk size"},
        {"bank chunk too long", WithChunk(BankHeader("FBCh", 64, 0), chunk, 0x7FFFFFFF), "claims"},
        {"cut bank header", Bytes(ProgramHeader("FBCh", 1, "")), "bank header is cut short"},
        {"values past the end", cutList, "ends before their values"},
        {"value outside 0..1", badValue, "outside 0..1"},
        {"bank record missing", shortBankRecord, "more than the file can hold"},
        {"unknown kind", ProgramHeader("Fxyz", 1, ""), "unknown file kind 'Fxyz'"},
    };
    for (const Case& c : cases) {
        PresetFile preset;
        std::string error;
        // Every case must fail, and its message must contain the expected text. The case name in
        // the output shows which one went wrong.
        EXPECT_FALSE(ParsePresetFile(c.file, preset, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.name << ": the message was \"" << error << "\"";
    }
}

} // namespace
} // namespace tarvo::render

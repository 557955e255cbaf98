/*
 * Tests saving and loading Tarvo program (.fxp) and bank (.fxb) files and the factory bank image.
 * It checks the big-endian header layout field by field, round trips between two instances, and
 * parameter-list records of normalised floats. It also checks that foreign, truncated or malformed
 * input is refused without changing any state, and that a failed save leaves the previous file in
 * place. The fixture gives the source a bank in which each program is distinct, with program 5
 * current, and gives the target different values. Capture snapshots everything a load may change,
 * so each refusal compares one snapshot taken before with one taken after.
 */
#include "core/ProgramFiles.h"
#include "instrument/Tarvo.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using tarvo::PluginCore;
using tarvo::Tarvo;
using tarvo::test::ReadBytes;
using tarvo::test::TempFolder;
using tarvo::test::WriteBytes;
using Bytes = std::vector<uint8_t>;

namespace {
constexpr int kParams = PluginCore::kNumParams;
constexpr int kPrograms = PluginCore::kNumPrograms;

// Every parameter gets an in-range value that depends on `seed`, so misplaced reads show.
void SetValues(Tarvo& synth, int seed) {
    for (int i = 0; i < kParams; ++i) {
        tarvo::Parameter* p = synth.ParamAt(i);
        // The fraction ((i * seed) % 7 + 1) / 8 runs from 1/8 to 7/8 and never reaches either end
        // of the range. For example, i = 3 and seed = 2 give 6 % 7 + 1 = 7, so 7/8 of the range.
        // Different seeds put different values on the same parameter.
        p->value = p->min + (p->max - p->min) * ((i * seed) % 7 + 1) / 8.0;
    }
}

// A bank where every program has its own name and sound; program `current` is left current.
void MakeBank(Tarvo& synth, int current) {
    synth.FillEmptyPrograms(kPrograms);
    for (int i = 0; i < kPrograms; ++i) {
        ASSERT_TRUE(synth.ActivateProgram(i));
        // The seed is i + 2, so no two programs share a pattern of values.
        SetValues(synth, i + 2);
        synth.ModifyCurrentPreset(("Program " + std::to_string(i)).c_str());
    }
    // Activation runs last so that `current` is the program a later save reports.
    ASSERT_TRUE(synth.ActivateProgram(current));
}

// Everything a load may change.
struct CoreState {
    std::vector<double> values;
    std::vector<std::string> names;
    std::vector<bool> defined;
    std::vector<Bytes> states;
    int current = 0;
    // The defaulted comparison checks every member, so any change to a value, name, flag, stored
    // state or the current index shows.
    bool operator==(const CoreState&) const = default;
};

CoreState Capture(Tarvo& synth) {
    CoreState s;
    for (int i = 0; i < kParams; ++i)
        s.values.push_back(synth.ParamAt(i)->value);
    for (int i = 0; i < kPrograms; ++i) {
        const tarvo::ProgramSlot& slot = *synth.ProgramAt(i);
        s.names.push_back(slot.name);
        s.defined.push_back(slot.defined);
        // The slot's state is copied as raw bytes, so even changes that don't alter the values are
        // caught.
        s.states.emplace_back(slot.state.Data(), slot.state.Data() + slot.state.Size());
    }
    s.current = synth.CurrentProgram();
    return s;
}

std::vector<double> Values(const Tarvo& synth) {
    std::vector<double> v;
    for (int i = 0; i < kParams; ++i)
        v.push_back(synth.ParamAt(i)->value);
    return v;
}

uint32_t BigEndian(const Bytes& b, size_t at) {
    // This reads the most significant byte first. at() throws past the end, so a file that is too
    // short fails the test instead of reading beyond the buffer.
    return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 |
           b.at(at + 3);
}

void PutBigEndian(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void Append(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    PutBigEndian(b, b.size() - 4, v);
}

// Exactly four characters are copied, without the terminating zero.
void AppendTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

std::string Tag(const Bytes& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

uint32_t FloatBits(float x) {
    uint32_t bits;
    // memcpy gives the float's bit pattern without breaking the type-aliasing rules.
    std::memcpy(&bits, &x, 4);
    return bits;
}

// One "FxCk" record: header, name, one float per declared parameter.
Bytes ParamRecord(const std::string& name, int32_t params, float value) {
    Bytes b;
    AppendTag(b, "CcnK");
    Append(b, 0); // byte size: not read
    AppendTag(b, "FxCk");
    Append(b, 1);
    Append(b, static_cast<uint32_t>(PluginCore::kUniqueId));
    Append(b, 20305);
    Append(b, static_cast<uint32_t>(params));
    char field[28] = {};
    // At most 27 characters fit, so the zeroed field always ends in a terminating zero.
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 27));
    b.insert(b.end(), field, field + 28);
    for (int i = 0; i < params; ++i)
        Append(b, FloatBits(value));
    return b;
}

// An "FxBk" bank declaring `count` programs followed by the given records.
Bytes ParamBank(int32_t count, int32_t current, const std::vector<Bytes>& records) {
    Bytes b;
    AppendTag(b, "CcnK");
    Append(b, 0);
    AppendTag(b, "FxBk");
    Append(b, 2);
    Append(b, static_cast<uint32_t>(PluginCore::kUniqueId));
    Append(b, 20305);
    Append(b, static_cast<uint32_t>(count));
    Append(b, static_cast<uint32_t>(current));
    // The header is zero-padded to 156 bytes, so the first record starts at offset 156.
    b.resize(156, 0);
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

// The value a parameter takes from a normalised x, computed on a copy.
double FromNormalized(const Tarvo& synth, int index, double x) {
    tarvo::Parameter copy = *synth.ParamAt(index);
    return copy.FromNormalized(x);
}

class ProgramFiles : public ::testing::Test {
protected:
    ProgramFiles() : source(nullptr), target(nullptr) {
        // The source's current program is 5, which the bank header must report.
        MakeBank(source, 5);
        // The target starts from a different bank so every load shows.
        target.FillEmptyPrograms(kPrograms);
        SetValues(target, 11);
        // The target's current slot is renamed "Before" and holds its own values, so a load that
        // did nothing would fail the comparisons.
        target.ModifyCurrentPreset("Before");
    }

    std::string Path(const char* name) const { return folder / name; }

    // The folder is declared first, so it is built before both instruments and destroyed after
    // them.
    TempFolder folder;
    Tarvo source;
    Tarvo target;
};
} // namespace

TEST_F(ProgramFiles, ProgramFileHeaderAndRoundTrip) {
    source.ModifyCurrentPreset("Poly: Bread & Butter");
    const std::string path = Path("one.fxp");
    ASSERT_TRUE(source.SaveProgramFile(path));
    const Bytes file = ReadBytes(path);

    // The state record's own tag starts at offset 68, so the file must be longer than that.
    ASSERT_GT(file.size(), 68u);
    EXPECT_EQ(Tag(file, 0), "CcnK");
    EXPECT_EQ(BigEndian(file, 4), file.size()); // the whole length, not length - 8
    EXPECT_EQ(Tag(file, 8), "FPCh");
    EXPECT_EQ(BigEndian(file, 12), 1u);
    // The plug-in id bytes are spelled out literally here, so a change to kUniqueId would also
    // show.
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 20), (Bytes{0x31, 0x72, 0x37, 0x36}));
    EXPECT_EQ(BigEndian(file, 20), 20305u);
    // The field at 24 holds the parameter count, 104.
    EXPECT_EQ(BigEndian(file, 24), 104u);
    // The name is read up to its terminating zero inside the 28-byte field that starts at 28.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28])), "Poly: Bread & Butter");
    // The chunk size at 56 counts every byte after the 60-byte header.
    EXPECT_EQ(BigEndian(file, 56), file.size() - 60);
    EXPECT_EQ(Bytes(file.begin() + 60, file.begin() + 68),
              (Bytes{'t', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Tag(file, 68), "Tarv");

    ASSERT_TRUE(target.ActivateProgram(3));
    ASSERT_TRUE(target.LoadProgramFile(path));
    EXPECT_EQ(Values(target), Values(source));
    // The load goes into the current slot, which stays current.
    EXPECT_EQ(target.CurrentProgram(), 3); // into the current slot
    EXPECT_EQ(target.ProgramName(3), "Poly: Bread & Butter");
    ASSERT_TRUE(target.ActivateProgram(0));
    ASSERT_TRUE(target.ActivateProgram(3)); // the slot itself holds the loaded sound
    // Switching away and back shows that the values were stored in the slot and were not just
    // applied to the parameters.
    EXPECT_EQ(Values(target), Values(source));
}

TEST_F(ProgramFiles, HeaderNameKeepsTwentySevenCharacters) {
    source.ModifyCurrentPreset("abcdefghijklmnopqrstuvwxyz0123"); // 30 characters
    const std::string path = Path("long.fxp");
    ASSERT_TRUE(source.SaveProgramFile(path));
    const Bytes file = ReadBytes(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28]), 28),
              std::string("abcdefghijklmnopqrstuvwxyz0") + '\0');
    ASSERT_TRUE(target.LoadProgramFile(path));
    // The loaded program takes its name from the header field.
    EXPECT_EQ(target.ProgramName(target.CurrentProgram()), "abcdefghijklmnopqrstuvwxyz0");
}

TEST_F(ProgramFiles, BankFileHeaderAndRoundTrip) {
    const std::string path = Path("bank.fxb");
    ASSERT_TRUE(source.SaveBankFile(path));
    const Bytes file = ReadBytes(path);

    // The bank's chunk begins at offset 160 and its tag ends at 168, so the file must be longer.
    ASSERT_GT(file.size(), 168u);
    EXPECT_EQ(Tag(file, 0), "CcnK");
    EXPECT_EQ(BigEndian(file, 4), file.size());
    EXPECT_EQ(Tag(file, 8), "FBCh");
    EXPECT_EQ(BigEndian(file, 12), 2u);
    EXPECT_EQ(BigEndian(file, 16), static_cast<uint32_t>(PluginCore::kUniqueId));
    EXPECT_EQ(BigEndian(file, 20), 20305u);
    EXPECT_EQ(BigEndian(file, 24), 64u);
    // The source had program 5 current.
    EXPECT_EQ(BigEndian(file, 28), 5u);
    // Bytes 32 to 155 are reserved and written as zeros.
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 156), Bytes(124, 0));
    // The chunk size at 156 counts everything after the 160-byte header.
    EXPECT_EQ(BigEndian(file, 156), file.size() - 160);
    EXPECT_EQ(Tag(file, 160), "tffp");

    ASSERT_TRUE(target.LoadBankFile(path));
    for (int i = 0; i < kPrograms; ++i) {
        EXPECT_EQ(target.ProgramName(i), source.ProgramName(i));
        ASSERT_TRUE(source.ActivateProgram(i));
        ASSERT_TRUE(target.ActivateProgram(i));
        EXPECT_EQ(Values(target), Values(source)) << "program " << i;
    }

    // Saving the loaded bank again gives the same layout and names (the records inside now carry
    // the name of the program current while they were stored, so their lengths may differ).
    const std::string again = Path("again.fxb");
    ASSERT_TRUE(target.SaveBankFile(again));
    const Bytes second = ReadBytes(again);
    // Bytes 8 to 27 cover the kind, the format version, the plug-in id, the plug-in version and
    // the program count.
    EXPECT_EQ(Bytes(second.begin() + 8, second.begin() + 28),
              Bytes(file.begin() + 8, file.begin() + 28));
    EXPECT_EQ(BigEndian(second, 4), second.size());
    EXPECT_EQ(BigEndian(second, 156), second.size() - 160);
    Tarvo third(nullptr);
    // A third instance reads the bank that was written back, which checks the second save on its
    // own.
    ASSERT_TRUE(third.LoadBankFile(again));
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_EQ(third.ProgramName(i), source.ProgramName(i));
}

TEST_F(ProgramFiles, HeaderChecksRefuseForeignFilesAndLeaveEverythingAlone) {
    const std::string program = Path("p.fxp"), bank = Path("b.fxb");
    ASSERT_TRUE(source.SaveProgramFile(program));
    ASSERT_TRUE(source.SaveBankFile(bank));
    const Bytes p = ReadBytes(program), b = ReadBytes(bank);
    const CoreState before = Capture(target);

    struct Case {
        const char* what;
        bool isBank;
        size_t offset;
        uint32_t value;
    };
    // Each case overwrites one four-byte field of a valid file at the given offset.
    const Case refused[] = {
        {"program: format version 2", false, 12, 2},
        {"program: other plug-in", false, 16, 0x41424344},
        {"program: wrong magic", false, 0, 0x43636e4c},
        {"program: unknown kind", false, 8, 0x46504368 + 1},
        {"bank: other plug-in", true, 16, 0x41424344},
        {"bank: unknown kind", true, 8, 0x46424368 + 1},
    };
    for (const Case& c : refused) {
        // Each case patches a fresh copy, so only one field differs from a good file.
        Bytes bytes = c.isBank ? b : p;
        PutBigEndian(bytes, c.offset, c.value);
        const std::string path = Path("patched");
        WriteBytes(path, bytes);
        EXPECT_FALSE(c.isBank ? target.LoadBankFile(path) : target.LoadProgramFile(path)) << c.what;
        // Each refusal must leave names, values, flags, states and the current index exactly as
        // they were.
        EXPECT_TRUE(Capture(target) == before) << c.what;
    }
    EXPECT_FALSE(target.LoadProgramFile(""));
    EXPECT_FALSE(target.LoadBankFile(Path("missing.fxb")));
    // A folder path is refused like a missing file.
    EXPECT_FALSE(target.LoadBankFile(folder.Path().string())); // a folder
    EXPECT_TRUE(Capture(target) == before);

    // The bank's format version, byte size and plug-in version are not checked.
    Bytes old = b;
    PutBigEndian(old, 12, 1);
    PutBigEndian(old, 4, 12345);
    PutBigEndian(old, 20, 20301);
    WriteBytes(Path("old.fxb"), old);
    EXPECT_TRUE(target.LoadBankFile(Path("old.fxb")));
    // The last program's name shows that the whole bank was read, not just its start.
    EXPECT_EQ(target.ProgramName(63), "Program 63");
}

TEST_F(ProgramFiles, BankChunkWithoutItsHeaderIsReadFromOffset160) {
    ASSERT_TRUE(source.SaveBankFile(Path("b.fxb")));
    Bytes bytes = ReadBytes(Path("b.fxb"));
    // This removes the eight bytes at 160 to 167 that open a normal chunk, so the state begins
    // directly at 160.
    bytes.erase(bytes.begin() + 160, bytes.begin() + 168);
    WriteBytes(Path("bare.fxb"), bytes);
    ASSERT_TRUE(target.LoadBankFile(Path("bare.fxb")));
    EXPECT_EQ(target.ProgramName(17), "Program 17");
    ASSERT_TRUE(source.ActivateProgram(17));
    ASSERT_TRUE(target.ActivateProgram(17));
    // Program 17, from the middle of the bank, gets both its name and its values.
    EXPECT_EQ(Values(target), Values(source));
}

TEST_F(ProgramFiles, TruncatedFilesFailAndChangeNothing) {
    ASSERT_TRUE(source.SaveProgramFile(Path("p.fxp")));
    ASSERT_TRUE(source.SaveBankFile(Path("b.fxb")));
    const Bytes p = ReadBytes(Path("p.fxp")), b = ReadBytes(Path("b.fxb"));
    const CoreState before = Capture(target);

    // Cuts in the header, in the chunk header, in the state record and one byte short of the
    // end. The chunk-size fields left in the headers then claim more than the file holds.
    for (const size_t cut : {0ul, 3ul, 20ul, 59ul, 60ul, 64ul, 90ul, p.size() / 2, p.size() - 1}) {
        WriteBytes(Path("cut.fxp"), Bytes(p.begin(), p.begin() + cut));
        EXPECT_FALSE(target.LoadProgramFile(Path("cut.fxp"))) << "program cut at " << cut;
        EXPECT_TRUE(Capture(target) == before) << "program cut at " << cut;
    }
    // Offsets 159, 160 and 166 fall around the bank's chunk header.
    for (const size_t cut : {100ul, 159ul, 160ul, 166ul, 200ul, b.size() / 2, b.size() - 1}) {
        WriteBytes(Path("cut.fxb"), Bytes(b.begin(), b.begin() + cut));
        EXPECT_FALSE(target.LoadBankFile(Path("cut.fxb"))) << "bank cut at " << cut;
        EXPECT_TRUE(Capture(target) == before) << "bank cut at " << cut;
    }

    // A chunk-size field far beyond the file is not followed: the chunk is what the file holds.
    Bytes big = b;
    PutBigEndian(big, 156, 0x7FFFFFF0);
    WriteBytes(Path("big.fxb"), big);
    // The load still succeeds, taking the chunk as the rest of the file.
    EXPECT_TRUE(target.LoadBankFile(Path("big.fxb")));
}

TEST_F(ProgramFiles, ParameterListProgramAppliesNormalisedFloats) {
    const Bytes record = ParamRecord("Plain", kParams, 0.5f);
    WriteBytes(Path("list.fxp"), record);
    // Slot 2 is made current so the record lands there.
    ASSERT_TRUE(target.ActivateProgram(2));
    ASSERT_TRUE(target.LoadProgramFile(Path("list.fxp")));
    for (int i = 0; i < kParams; ++i)
        EXPECT_EQ(target.ParamAt(i)->value, FromNormalized(target, i, 0.5)) << i;
    EXPECT_EQ(target.ProgramName(2), "Plain");

    // Short of its floats: refused before anything changes.
    const CoreState before = Capture(target);
    // This drops the last float, so one parameter has no value.
    WriteBytes(Path("short.fxp"), Bytes(record.begin(), record.end() - 4));
    EXPECT_FALSE(target.LoadProgramFile(Path("short.fxp")));
    EXPECT_TRUE(Capture(target) == before);

    // Hostile floats stay inside 0..1 instead of turning into NaN values.
    Bytes hostile = ParamRecord("Nan", kParams, std::numeric_limits<float>::quiet_NaN());
    // Offset 56 is parameter 0's float and offset 60 is parameter 1's, per the record layout. The
    // other parameters keep the NaN.
    PutBigEndian(hostile, 56, FloatBits(-std::numeric_limits<float>::infinity()));
    PutBigEndian(hostile, 60, FloatBits(7.0f));
    WriteBytes(Path("nan.fxp"), hostile);
    ASSERT_TRUE(target.LoadProgramFile(Path("nan.fxp")));
    EXPECT_EQ(target.ParamAt(0)->value, FromNormalized(target, 0, 0.0));
    // Minus infinity clamps to position 0 and 7.0 clamps to position 1.
    EXPECT_EQ(target.ParamAt(1)->value, FromNormalized(target, 1, 1.0));
    for (int i = 0; i < kParams; ++i) {
        const tarvo::Parameter& p = *target.ParamAt(i);
        EXPECT_TRUE(p.value >= p.min && p.value <= p.max) << i;
    }
}

TEST_F(ProgramFiles, ParameterListBankLoadsEveryProgramAndTheCurrentOne) {
    WriteBytes(
        Path("list.fxb"),
        ParamBank(2, 1, {ParamRecord("Low", kParams, 0.0f), ParamRecord("High", kParams, 1.0f)}));
    ASSERT_TRUE(target.LoadBankFile(Path("list.fxb")));
    // The bank's current index 1 becomes the current program, and its record's values are applied.
    EXPECT_EQ(target.CurrentProgram(), 1);
    EXPECT_EQ(target.ProgramName(0), "Low");
    EXPECT_EQ(target.ProgramName(1), "High");
    for (int i = 0; i < kParams; ++i)
        EXPECT_EQ(target.ParamAt(i)->value, FromNormalized(target, i, 1.0)) << i;
    ASSERT_TRUE(target.ActivateProgram(0));
    for (int i = 0; i < kParams; ++i)
        EXPECT_EQ(target.ParamAt(i)->value, FromNormalized(target, i, 0.0)) << i;
}

TEST_F(ProgramFiles, BadParameterListBanksAreRefusedWhole) {
    const Bytes good = ParamRecord("Good", kParams, 0.25f);
    const Bytes oneProgram = ParamBank(1, 0, {good});
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"second record declares 103 parameters",
         ParamBank(2, 0, {good, ParamRecord("Bad", 103, 0.25f)})},
        {"declares more records than it holds", ParamBank(3, 0, {good, good})},
        {"declares more than 64 programs", ParamBank(65, 0, std::vector<Bytes>(65, good))},
        {"declares a negative count", ParamBank(-1, 0, {good})},
        {"header cut before the count", Bytes(oneProgram.begin(), oneProgram.begin() + 26)},
    };
    const CoreState before = Capture(target);
    for (const Case& c : cases) {
        WriteBytes(Path("bad.fxb"), c.file);
        EXPECT_FALSE(target.LoadBankFile(Path("bad.fxb"))) << c.what;
        // Even when the first records are good, nothing from a refused bank is kept.
        EXPECT_TRUE(Capture(target) == before) << c.what;
    }
}

TEST_F(ProgramFiles, FactoryImageIgnoresItsHeaderButNotDamage) {
    ASSERT_TRUE(source.SaveBankFile(Path("b.fxb")));
    Bytes image = ReadBytes(Path("b.fxb"));
    // All 160 header bytes are zeroed and the image still loads.
    std::memset(image.data(), 0, 160); // no header field is looked at
    ASSERT_TRUE(tarvo::LoadFactoryBankImage(target, image.data(), image.size()));
    EXPECT_EQ(target.ProgramName(0), "Program 0");

    const CoreState before = Capture(target);
    // A single missing byte at the end is enough for a refusal.
    EXPECT_FALSE(tarvo::LoadFactoryBankImage(target, image.data(), image.size() - 1));
    EXPECT_FALSE(tarvo::LoadFactoryBankImage(target, image.data(), 100));
    // A null pointer with length 0 is refused as well.
    EXPECT_FALSE(tarvo::LoadFactoryBankImage(target, nullptr, 0));
    EXPECT_TRUE(Capture(target) == before);
}

TEST_F(ProgramFiles, FailedSavesLeaveThePreviousFile) {
    const std::string path = Path("keep.fxb");
    ASSERT_TRUE(target.SaveBankFile(path));
    const Bytes old = ReadBytes(path);

    // The disk fills up part-way through the write: the file size limit makes write() fail.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the limit makes write() fail instead of ending the
    // process.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The limit is 4096 bytes, and the source's bank is expected to be larger, so the save must
    // fail part-way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved4k = source.SaveBankFile(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are restored before any expectation, so later checks and tests run
    // with the normal limit.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved4k);
    // The earlier file is byte for byte what it was.
    EXPECT_EQ(ReadBytes(path), old);

    // The target is a folder: nothing can be renamed over it.
    std::filesystem::create_directory(Path("folder.fxb"));
    EXPECT_FALSE(source.SaveProgramFile(Path("folder.fxb")));
    // The folder that was in the way still stands.
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.fxb")));
    EXPECT_FALSE(source.SaveBankFile(Path("no/such/folder.fxb")));
    // A path into a folder that does not exist, and an empty path, both fail.
    EXPECT_FALSE(source.SaveBankFile(""));

    // A folder we may not write to (meaningless for root, who may write anywhere).
    if (geteuid() != 0) {
        std::filesystem::create_directory(Path("locked"));
        const std::string locked = Path("locked/keep.fxp");
        ASSERT_TRUE(target.SaveProgramFile(locked));
        const Bytes lockedOld = ReadBytes(locked);
        // With only read and execute permission, no file can be created in the folder.
        std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        EXPECT_FALSE(source.SaveProgramFile(locked));
        // Permissions are restored before the file is read back for the check.
        std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadBytes(locked), lockedOld);
    }

    // No temporary file is left behind by any of the failures.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected =
        geteuid() != 0 ? std::vector<std::string>{"folder.fxb", "keep.fxb", "locked"}
                       : std::vector<std::string>{"folder.fxb", "keep.fxb"};
    EXPECT_EQ(left, expected);
}

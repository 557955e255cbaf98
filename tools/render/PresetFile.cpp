/*
 * Parses VST 2 program and bank files from a byte span into a PresetFile. ParsePresetFile reads
 * the shared CcnK header and picks one of four kinds by the four-character code at byte 8. Chunk
 * kinds go to ReadChunk; list kinds go to ReadProgramList, once for a program or once per record
 * for a bank. Every offset is checked against the span length before it is read, and each failure
 * returns false with a message in `error`. ReadPresetFile loads the file with a 64 MiB cap and
 * prefixes parse errors with the path.
 */
#include "PresetFile.h"

#include "FileBytes.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>

namespace tarvo::render {

namespace {

static constexpr size_t kProgramHeaderBytes = 56; // up to the chunk size or the values
static constexpr size_t kBankHeaderBytes = 156;   // up to the chunk size or the records
// 64 << 20 bytes is 64 MiB, the largest file ReadPresetFile will load.
static constexpr uint64_t kMaxPresetFileBytes = 64u << 20;

// Most significant byte first: the bytes 00 00 01 02 give 258. The caller must keep at + 4 within
// bytes.size().
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | uint32_t{bytes[at + 3]};
}

// Compares four bytes at `at` with `id`; the caller must have checked that they lie inside the
// span.
bool HasId(std::span<const uint8_t> bytes, size_t at, const char* id) {
    return std::equal(id, id + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The 28-byte name field up to its first zero byte.
std::string NameField(std::span<const uint8_t> bytes, size_t at) {
    std::string name;
    // Stops after 28 bytes when no zero byte ends the name, so a full field yields a 28-character
    // name; the caller keeps at + 28 inside the span.
    for (size_t i = 0; i < 28 && bytes[at + i] != 0; ++i)
        name += static_cast<char>(bytes[at + i]);
    return name;
}

// One "FxCk" record at `at`: its 56-byte header and its values. `where` names it in messages.
bool ReadProgramList(std::span<const uint8_t> bytes, size_t at, const std::string& where,
                     PresetFile::Program& program, size_t& next, std::string& error) {
    // The subtraction relies on at <= bytes.size(), which callers keep: `at` is 0, 156, or the end
    // of the previous record.
    if (bytes.size() - at < kProgramHeaderBytes) {
        error = where + " is cut short: its header needs 56 bytes";
        return false;
    }
    if (!HasId(bytes, at, "CcnK") || !HasId(bytes, at + 8, "FxCk")) {
        error = where + " is not a parameter-list program record";
        return false;
    }
    // The record header holds the parameter count at offset 24, the name at 28 and the first value
    // at 56.
    const uint32_t count = BigEndian32(bytes, at + 24);
    // Dividing the remaining bytes by 4, instead of multiplying count, cannot overflow: 100 bytes
    // after the header allow at most 25 values.
    if (count > (bytes.size() - at - kProgramHeaderBytes) / 4) {
        error = where + " declares " + std::to_string(count) +
                " parameters, but the file ends before their values";
        return false;
    }
    program.name = NameField(bytes, at + 28);
    program.values.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const float value = std::bit_cast<float>(BigEndian32(bytes, at + 56 + 4 * size_t{i}));
        // Written negated so that NaN, which fails both comparisons, is rejected too.
        if (!(value >= 0.0f && value <= 1.0f)) {
            error = where + ": parameter " + std::to_string(i) + " has the value " +
                    std::to_string(value) + ", outside 0..1";
            return false;
        }
        program.values.push_back(value);
    }
    // `next` is written only on success; in a bank it becomes the start of the following record.
    next = at + kProgramHeaderBytes + 4 * size_t{count};
    return true;
}

// The chunk whose big-endian size is at `sizeAt` and whose bytes follow it.
bool ReadChunk(std::span<const uint8_t> bytes, size_t sizeAt, PresetFile& preset,
               std::string& error) {
    // For a program chunk, ParsePresetFile has checked only the 56-byte header, so the four size
    // bytes at 56..59 still need this test.
    if (bytes.size() < sizeAt + 4) {
        error = "the file ends before the chunk size at byte " + std::to_string(sizeAt);
        return false;
    }
    const uint32_t size = BigEndian32(bytes, sizeAt);
    // Cannot underflow after the test above. Comparing size with the bytes left, rather than
    // adding to sizeAt, keeps a huge size from wrapping.
    const size_t available = bytes.size() - sizeAt - 4;
    if (size > available) {
        error = "the chunk claims " + std::to_string(size) + " bytes, but only " +
                std::to_string(available) + " follow in the file";
        return false;
    }
    preset.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(sizeAt + 4),
                        bytes.begin() + static_cast<std::ptrdiff_t>(sizeAt + 4 + size));
    return true;
}

} // namespace

std::string FourCharCode(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        // Any byte outside printable ASCII switches the whole code to hex. Bytes of 0x80 and above
        // are caught whether char is signed or unsigned. The bytes A, B, C, D give 'ABCD';
        // 0x00000001 gives "0x00000001".
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
            return hex;
        }
        text += c;
    }
    return "'" + text + "'";
}

bool ParsePresetFile(std::span<const uint8_t> bytes, PresetFile& preset, std::string& error) {
    // Reset first so no field from an earlier parse survives; on failure, whatever was set before
    // the error stays in `preset`.
    preset = PresetFile{};
    // 56 bytes is the smallest header of any kind, so the reads at offsets 8, 16 and 24 below stay
    // inside the file.
    if (bytes.size() < kProgramHeaderBytes || !HasId(bytes, 0, "CcnK")) {
        error = "not a VST program or bank file: it does not begin with a CcnK header";
        return false;
    }
    preset.pluginId = BigEndian32(bytes, 16);
    // The byte-size field at offset 4 is not checked: writers disagree on whether it counts the
    // first 8 bytes. The sizes that locate data are checked instead.
    if (HasId(bytes, 8, "FPCh")) {
        preset.kind = PresetFile::Kind::ProgramChunk;
        return ReadChunk(bytes, kProgramHeaderBytes, preset, error);
    }
    if (HasId(bytes, 8, "FxCk")) {
        preset.kind = PresetFile::Kind::ProgramList;
        preset.programs.resize(1);
        size_t next = 0;
        // The single record starts at byte 0 because its CcnK header is the file header; `next` is
        // not used afterwards.
        return ReadProgramList(bytes, 0, "the program", preset.programs[0], next, error);
    }
    const bool chunkBank = HasId(bytes, 8, "FBCh");
    if (!chunkBank && !HasId(bytes, 8, "FxBk")) {
        error = "unknown file kind " + FourCharCode(BigEndian32(bytes, 8)) +
                " (expected FPCh, FxCk, FBCh or FxBk)";
        return false;
    }
    // Bank headers are 156 bytes; the records, or the chunk size, start right after them.
    if (bytes.size() < kBankHeaderBytes) {
        error = "the bank header is cut short: it needs 156 bytes, the file has " +
                std::to_string(bytes.size());
        return false;
    }
    // Read as signed, so a stored value with the top bit set becomes negative; ApplyPreset's range
    // check then skips it.
    preset.currentProgram = static_cast<int32_t>(BigEndian32(bytes, 28));
    if (chunkBank) {
        preset.kind = PresetFile::Kind::BankChunk;
        return ReadChunk(bytes, kBankHeaderBytes, preset, error);
    }
    preset.kind = PresetFile::Kind::BankList;
    const uint32_t count = BigEndian32(bytes, 24);
    // Every record takes at least its header: a count beyond that cannot be honest.
    if (count > (bytes.size() - kBankHeaderBytes) / kProgramHeaderBytes) {
        error =
            "the bank declares " + std::to_string(count) + " programs, more than the file can hold";
        return false;
    }
    size_t at = kBankHeaderBytes;
    preset.programs.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // `at` is passed by value as the record start and by reference as `next`, so each call
        // advances it to the following record.
        if (!ReadProgramList(bytes, at, "program record " + std::to_string(i), preset.programs[i],
                             at, error))
            return false;
    }
    return true;
}

bool ReadPresetFile(const std::string& path, PresetFile& preset, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxPresetFileBytes, " is too large for a preset file", bytes, error))
        return false;
    if (!ParsePresetFile(bytes, preset, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace tarvo::render

#include "core/ProgramFiles.h"

#include "core/CoreSnapshot.h"
#include "core/FileImage.h"
#include "core/PluginCore.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarvo {

namespace {
// Bytes of one "FxCk" record: 56-byte header and one float per parameter.
constexpr size_t kParamRecordBytes =
    programfile::kParamListOffset + 4 * static_cast<size_t>(PluginCore::kNumParams);
// A full bank is about 60 KB; anything near this size is not one of ours, and reading it whole
// could exhaust a 32-bit host's address space.
constexpr size_t kMaxFileBytes = 16u << 20;

std::string HeaderName(const FileImageReader& image, size_t offset) {
    if (!image.Has(offset, programfile::kNameBytes))
        return {};
    const char* p = reinterpret_cast<const char*>(image.Data() + offset);
    return std::string(p, std::find(p, p + programfile::kNameBytes, '\0'));
}

// A hostile float (NaN, infinities, values outside 0..1) must not reach the power curve, which
// would turn it into a NaN parameter value.
double SafeNormalized(float x) {
    if (!(x >= 0.0f))
        return 0.0;
    return x > 1.0f ? 1.0 : static_cast<double>(x);
}

void ApplyParamList(PluginCore& core, const FileImageReader& image, size_t offset) {
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        float x = 0.0f;
        image.ReadFloat(offset + 4 * static_cast<size_t>(i), x);
        core.ParamAt(i)->FromNormalized(SafeNormalized(x));
    }
}

// The chunk is everything from `offset` to the end of the file: its size field is not trusted,
// and nothing past the end is ever read.
bool ChunkAt(const FileImageReader& image, size_t offset, StateChunk& chunk, int32_t& pos) {
    if (!image.Has(offset, 0) || !chunk.Resize(image.Size() - offset))
        return false;
    if (chunk.Size() > 0)
        std::memcpy(chunk.Data(), image.Data() + offset, static_cast<size_t>(chunk.Size()));
    pos = 0;
    ReadChunkHeader(chunk, pos);
    return pos >= 0; // "tffp" followed by a cut version: damaged
}

// All 64 programs from a bank chunk; every program and parameter is put back when it is damaged.
bool ReadBankChunk(PluginCore& core, const FileImageReader& image) {
    StateChunk chunk;
    int32_t pos = 0;
    if (!ChunkAt(image, bankfile::kHeaderBytes, chunk, pos))
        return false;
    PlugLock lock(core.Mutex());
    CoreSnapshot before;
    before.Capture(core);
    if (core.UnserializePresets(chunk, pos) < 0) {
        before.Restore(core);
        return false;
    }
    return true;
}

bool ReadImage(const std::string& path, std::vector<uint8_t>& bytes) {
    return !path.empty() &&
           platform::ReadWholeFile(path, bytes, kMaxFileBytes) == platform::ReadResult::kOk;
}

bool WriteImage(const std::string& path, const FileImageWriter& image) {
    return platform::WriteFileAtomically(path, image.Bytes().data(), image.Bytes().size());
}

// Checks every record of an "FxBk" bank before anything is changed, so a bad record late in the
// file cannot leave a half-loaded bank behind.
bool ParamBankIsComplete(const FileImageReader& image, int32_t count) {
    if (count < 0 || count > PluginCore::kNumPrograms)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = bankfile::kRecordsOffset + static_cast<size_t>(i) * kParamRecordBytes;
        int32_t version = 0, params = 0;
        if (!image.Has(at, kParamRecordBytes) || !image.HasTag(at, "CcnK") ||
            !image.HasTag(at + 8, "FxCk") || !image.ReadInt32(at + 12, version) ||
            version != programfile::kFormatVersion || !image.ReadInt32(at + 24, params) ||
            params != PluginCore::kNumParams)
            return false;
    }
    return true;
}
} // namespace

bool LoadFactoryBankImage(PluginCore& core, const uint8_t* data, size_t size) {
    if (!data || size > kMaxFileBytes)
        return false;
    PlugLock lock(core.Mutex());
    if (!ReadBankChunk(core, FileImageReader(data, size)))
        return false;
    core.NotifyHostDisplayChanged();
    return true;
}

bool PluginCore::SaveProgramFile(const std::string& path) {
    if (path.empty())
        return false;
    FileImageWriter image;
    {
        PlugLock lock(mutex_);
        StateChunk chunk;
        WriteChunkHeader(chunk);
        if (!WriteState(chunk))
            return false;
        const auto n = static_cast<size_t>(chunk.Size());
        char name[programfile::kNameBytes] = {};
        const std::string current = ProgramName(currentProgram_);
        std::memcpy(name, current.data(), std::min(current.size(), sizeof name - 1));

        image.Reserve(programfile::kHeaderBytes + n);
        image.PutTag("CcnK");
        // The whole file length, header included, as every version of this instrument wrote it.
        image.PutInt32(static_cast<int32_t>(programfile::kHeaderBytes + n));
        image.PutTag("FPCh");
        image.PutInt32(programfile::kFormatVersion);
        image.PutInt32(uniqueId_);
        image.PutInt32(DecimalVersion(version_));
        image.PutInt32(kNumParams);
        image.PutBytes(name, sizeof name);
        image.PutInt32(static_cast<int32_t>(n));
        image.PutBytes(chunk.Data(), n);
    }
    // Written without the lock: the audio thread must not wait for the disk.
    return WriteImage(path, image);
}

bool PluginCore::SaveBankFile(const std::string& path) {
    if (path.empty())
        return false;
    FileImageWriter image;
    {
        PlugLock lock(mutex_);
        StateChunk chunk;
        WriteChunkHeader(chunk);
        if (!SerializePresets(chunk))
            return false;
        const auto n = static_cast<size_t>(chunk.Size());

        image.Reserve(bankfile::kHeaderBytes + n);
        image.PutTag("CcnK");
        image.PutInt32(static_cast<int32_t>(bankfile::kHeaderBytes + n));
        image.PutTag("FBCh");
        image.PutInt32(bankfile::kFormatVersion);
        image.PutInt32(uniqueId_);
        image.PutInt32(DecimalVersion(version_));
        image.PutInt32(kNumPrograms);
        image.PutInt32(currentProgram_);
        image.PutZeros(bankfile::kReservedBytes);
        image.PutInt32(static_cast<int32_t>(n));
        image.PutBytes(chunk.Data(), n);
    }
    return WriteImage(path, image);
}

bool PluginCore::LoadProgramFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadImage(path, bytes))
        return false;
    const FileImageReader image(bytes.data(), bytes.size());
    int32_t version = 0, id = 0;
    if (!image.HasTag(0, "CcnK") || !image.ReadInt32(12, version) ||
        version != programfile::kFormatVersion || !image.ReadInt32(16, id) || id != uniqueId_)
        return false;

    PlugLock lock(mutex_);
    if (image.HasTag(8, "FPCh") && usesChunks_) {
        StateChunk chunk;
        int32_t pos = 0;
        if (!image.Has(0, programfile::kHeaderBytes) ||
            !ChunkAt(image, programfile::kHeaderBytes, chunk, pos))
            return false;
        CoreSnapshot before;
        before.Capture(*this);
        if (ReadState(chunk, pos) < 0) {
            before.Restore(*this);
            return false;
        }
    } else if (image.HasTag(8, "FxCk")) {
        if (!image.Has(0, kParamRecordBytes))
            return false;
        ApplyParamList(*this, image, programfile::kParamListOffset);
    } else {
        return false;
    }
    ModifyCurrentPreset(HeaderName(image, programfile::kNameOffset).c_str());
    ActivateProgram(currentProgram_);
    NotifyHostDisplayChanged();
    return true;
}

bool PluginCore::LoadBankFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadImage(path, bytes))
        return false;
    const FileImageReader image(bytes.data(), bytes.size());
    int32_t id = 0;
    if (!image.HasTag(0, "CcnK") || !image.ReadInt32(16, id) || id != uniqueId_)
        return false;

    PlugLock lock(mutex_);
    if (image.HasTag(8, "FBCh") && usesChunks_) {
        if (!ReadBankChunk(*this, image))
            return false;
    } else if (image.HasTag(8, "FxBk")) {
        int32_t count = 0, current = 0;
        if (!image.ReadInt32(bankfile::kCountOffset, count) ||
            !image.ReadInt32(bankfile::kCurrentOffset, current) ||
            !ParamBankIsComplete(image, count))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const size_t at = bankfile::kRecordsOffset + static_cast<size_t>(i) * kParamRecordBytes;
            ActivateProgram(i);
            ApplyParamList(*this, image, at + programfile::kParamListOffset);
            ModifyCurrentPreset(HeaderName(image, at + programfile::kNameOffset).c_str());
        }
        ActivateProgram(current);
    } else {
        return false;
    }
    NotifyHostDisplayChanged();
    return true;
}

} // namespace tarvo

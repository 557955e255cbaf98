#pragma once
// Layout of the program (.fxp) and bank (.fxb) files, and the reader of the factory bank that
// ships inside the library in the bank-file layout. The file operations themselves are
// PluginCore members (SaveProgramFile, SaveBankFile, LoadProgramFile, LoadBankFile).

#include <cstddef>
#include <cstdint>

namespace tarvo {

class PluginCore;

namespace programfile {
// Offsets and sizes of the big-endian headers.
static constexpr size_t kNameOffset = 28;
static constexpr size_t kNameBytes = 28;       // 27 characters and a terminating zero
static constexpr size_t kParamListOffset = 56; // "FxCk": one float per parameter from here
static constexpr size_t kChunkSizeOffset = 56; // "FPCh"
static constexpr size_t kHeaderBytes = 60;     // "FPCh": the chunk starts here
static constexpr int32_t kFormatVersion = 1;
} // namespace programfile

namespace bankfile {
static constexpr size_t kCountOffset = 24;
static constexpr size_t kCurrentOffset = 28;
static constexpr size_t kReservedBytes = 124;
static constexpr size_t kRecordsOffset = 156;   // "FxBk": the first program record starts here
static constexpr size_t kChunkSizeOffset = 156; // "FBCh"
static constexpr size_t kHeaderBytes = 160;     // "FBCh": the chunk starts here
static constexpr int32_t kFormatVersion = 2;
} // namespace bankfile

// Reads a bank image in the bank-file layout without looking at its header: the chunk at offset
// 160, with or without its "tffp" header, replaces all 64 programs. False, with every program and
// parameter as before, when the image is too short or its chunk is damaged. Takes the instance
// mutex.
bool LoadFactoryBankImage(PluginCore& core, const uint8_t* data, size_t size);

} // namespace tarvo

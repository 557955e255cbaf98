#pragma once
// VST 2 program (.fxp) and bank (.fxb) files, read host-side: the render tool hands their chunk to
// the plug-in with effSetChunk, or sets their parameters one by one, as hosts do. Header fields
// are big-endian. The file is untrusted: every size is checked against the file length.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvo::render {

struct PresetFile {
    enum class Kind {
        ProgramChunk, // "FPCh": opaque program chunk
        BankChunk,    // "FBCh": opaque bank chunk
        ProgramList,  // "FxCk": one program as a list of parameter values
        BankList,     // "FxBk": one "FxCk" record per program
    };
    struct Program {
        std::string name;
        std::vector<float> values; // normalised parameter values, 0..1
    };
    Kind kind = Kind::ProgramChunk;
    uint32_t pluginId = 0;
    std::vector<uint8_t> chunk;    // the chunk kinds
    std::vector<Program> programs; // the list kinds: one for "FxCk"
    int32_t currentProgram = 0;    // "FxBk": the program to select after loading

    bool IsBank() const { return kind == Kind::BankChunk || kind == Kind::BankList; }
};

// False with `error` naming the problem when the bytes are not a program or bank file we can use.
bool ParsePresetFile(std::span<const uint8_t> bytes, PresetFile& preset, std::string& error);
bool ReadPresetFile(const std::string& path, PresetFile& preset, std::string& error);

// A four-character code as text ('Tarv') or, when not printable, as hex.
std::string FourCharCode(uint32_t code);

} // namespace tarvo::render

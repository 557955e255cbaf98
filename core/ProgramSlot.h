#pragma once
#include "core/StateChunk.h"

#include <string>

namespace tarvo {

// One of the 64 program slots of the bank.
struct ProgramSlot {
    static constexpr size_t kMaxNameChars = 255;

    bool defined = false;
    std::string name = "empty";
    StateChunk state{4096};

    void SetName(const std::string& text) { name = text.substr(0, kMaxNameChars); }
};

} // namespace tarvo

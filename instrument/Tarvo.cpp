#include "instrument/Tarvo.h"

#include <algorithm>
#include <cstring>

namespace tarvo {

Tarvo::Tarvo(vst2::HostCallback host) : Synth(host) {
    DefineParameters();
}

Tarvo::~Tarvo() = default;

void Tarvo::ParameterChanged(int) { PlugLock lock(mutex_); }

void Tarvo::RenderBlock(double**, double** outputs, int frames) {
    if (!outputs || frames <= 0)
        return;
    for (int i = 0; i < NumOutputs(); ++i)
        std::fill_n(outputs[i], frames, 0.0);
}

void Tarvo::ProgramChanged() { RefreshEditorControls(); }

bool Tarvo::WriteState(StateChunk& chunk) {
    PlugLock lock(mutex_);
    chunk.PutBytes(kStateTag, sizeof kStateTag - 1);
    chunk.PutInt32(currentProgram_);
    chunk.PutStr(ProgramName(currentProgram_));
    bool ok = true;
    for (const auto& p : params_) {
        chunk.PutDouble(p->value);
        ok = ok && !chunk.Empty();
    }
    return ok;
}

int32_t Tarvo::ReadState(const StateChunk& chunk, int32_t pos) {
    PlugLock lock(mutex_);
    constexpr size_t tagBytes = sizeof kStateTag - 1;
    constexpr size_t legacyBytes = sizeof kLegacyTag - 1;
    constexpr int kLegacyParams = 100;
    if (chunk.Matches(pos, kStateTag, tagBytes)) {
        // Program index and name describe the program current when written; skip them.
        int32_t nameLength = 0;
        pos = chunk.Has(pos, tagBytes + 4) ? pos + static_cast<int32_t>(tagBytes) + 4 : -1;
        pos = chunk.GetInt32(pos, nameLength);
        if (pos >= 0)
            pos = nameLength >= 0 && chunk.Has(pos, static_cast<size_t>(nameLength))
                      ? pos + nameLength
                      : -1;
        for (int i = 0; i < kNumParams && pos >= 0; ++i)
            pos = ReadValue(chunk, pos, i);
    } else {
        for (int i = 0; i < kLegacyParams && pos >= 0; ++i)
            pos = ReadValue(chunk, pos, i);
        if (pos >= 0) {
            if (chunk.Matches(pos, kLegacyTag, legacyBytes)) {
                pos += static_cast<int32_t>(legacyBytes);
                for (int i = kLegacyParams; i < kNumParams && pos >= 0; ++i)
                    pos = ReadValue(chunk, pos, i);
            } else {
                for (int i = kLegacyParams; i < kNumParams; ++i)
                    params_[i]->SetClamped(0.0);
            }
        }
    }
    NotifyAllParamsChanged();
    return pos;
}

} // namespace tarvo

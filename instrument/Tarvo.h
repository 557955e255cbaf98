#pragma once
// The instrument: its 104 parameters, its state record, and (as it grows) the sound engine.

#include "instrument/Synth.h"

namespace tarvo {

class Tarvo : public Synth {
public:
    // Tag that opens the current state record; older records have none or "Tarvo_2.2".
    static constexpr char kStateTag[] = "Tarvo_2.3.1";
    static constexpr char kLegacyTag[] = "Tarvo_2.2";

    explicit Tarvo(vst2::HostCallback host);
    ~Tarvo() override;

    void ParameterChanged(int index) override;
    void RenderBlock(double** inputs, double** outputs, int frames) override;
    bool WriteState(StateChunk& chunk) override;
    int32_t ReadState(const StateChunk& chunk, int32_t pos) override;
    void ProgramChanged() override;
    void DefineParameters() override;
};

} // namespace tarvo

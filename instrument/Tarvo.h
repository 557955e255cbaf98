#pragma once
// The instrument: its 104 parameters, its state record, and the sound engine behind them.

#include "core/TimeInfo.h"
#include "engine/SynthEngine.h"
#include "instrument/Synth.h"

namespace tarvo {

class Tarvo : public Synth, private EngineHost {
public:
    // Tag that opens the current state record; older records have none or "Tarvo_2.2".
    static constexpr char kStateTag[] = "Tarvo_2.3.1";
    static constexpr char kLegacyTag[] = "Tarvo_2.2";

    explicit Tarvo(vst2::HostCallback host);
    ~Tarvo() override;

    void ResetProcessing() override;
    void ParameterChanged(int index) override;
    void RenderBlock(double** inputs, double** outputs, int frames) override;
    void SetActive(bool on) override;
    void HandleMidi(const MidiMessage& message) override;
    bool WriteState(StateChunk& chunk) override;
    int32_t ReadState(const StateChunk& chunk, int32_t pos) override;
    void ProgramChanged() override;
    void DefineParameters() override;
    void ReleaseAllVoices() override;

    const SynthEngine& Engine() const { return engine_; }
    int VoiceSetting() const { return voiceSetting_; }
    double MasterGain() const { return volume_ * unisonGain_; }

private:
    void SetVoiceLayout();

    // EngineHost
    void ApplyController(int controller, int value) override;
    bool ShouldFilterNote(int note) override;
    int32_t PitchIndexForNote(int note) override;

    SynthEngine engine_{*this};
    TimeInfo timeInfo_;
    int voiceSetting_ = 0;
    bool unisonOn_ = false;
    double unisonGain_ = 1.0;
    double volume_ = 1.0;
    bool lfoSynced_[3] = {};
};

} // namespace tarvo

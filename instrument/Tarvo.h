#pragma once
// The instrument: its 104 parameters, its state record, and the sound engine behind them.

#include "core/TimeInfo.h"
#include "editor/instrument/EditorLayout.h"
#include "engine/SynthEngine.h"
#include "instrument/Synth.h"

#include <atomic>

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
    // UI thread: the MIDI lamp shows whether MIDI arrived since the previous idle tick.
    void IdleTick() override;
    void RefreshEditorControls() override;

    const SynthEngine& Engine() const { return engine_; }
    int VoiceSetting() const { return voiceSetting_; }
    double MasterGain() const { return volume_ * unisonGain_; }
    // Notes that can sound at once, and voices started per note (instance mutex held).
    int Polyphony() const;
    int UnisonVoices() const;
    // The editor's controls the instrument reaches; null members when there is no editor.
    const EditorLayout& EditorControls() const { return editorControls_; }

private:
    void SetVoiceLayout();
    void BuildEditor();
    static void RequestRedraw(Control* control);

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
    EditorLayout editorControls_;
    // Set by every MIDI message (audio thread), taken by IdleTick (UI thread).
    std::atomic<bool> midiReceived_{false};
};

} // namespace tarvo

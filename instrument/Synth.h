#pragma once
// The instrument layer common to our synths: per-user settings, the MIDI options, the controller
// map with MIDI learn, and the registration with an external tuning master.

#include "host/VstPlugin.h"
#include "instrument/Configuration.h"
#include "instrument/MidiLearn.h"
#include "instrument/ProgramCommands.h"

#include <memory>

namespace tarvo {

class Editor;

namespace tuning {
class TuningClient;
}

// The editor's learn switch, as the learn state machine needs it.
class LearnSwitchView {
public:
    virtual ~LearnSwitchView() = default;
    virtual void TurnOffAndRedraw() = 0;
};

class Synth : public VstPlugin {
public:
    explicit Synth(vst2::HostCallback host);
    ~Synth() override;

    // Called once by the concrete instrument's constructor, before any bank is loaded.
    virtual void DefineParameters() = 0;
    virtual void ReleaseAllVoices() {}
    // The bank built into the library (startup bank first, when one is set and loads).
    virtual bool LoadFactoryBank();

    // End of construction: the startup bank named in the configuration, or else the factory
    // bank; then the first program becomes current.
    void LoadStartupOrFactoryBank();

    // ---- MIDI learn (instance mutex held by the caller or taken here) -------------------------
    // The learn switch was toggled (editor thread).
    void LearnSwitchClicked(bool on, bool unlearnFace);
    void LearnStep();
    // A queued controller (not 1 or 64) came due: drive its mapped parameter.
    void ApplyController(int controller, int value);
    void SetLearnSwitch(LearnSwitchView* view) { learnSwitch_ = view; }
    MidiLearn& Learn() { return midiLearn_; }

    // ---- configuration file (UI thread) -------------------------------------------------------
    // Re-reads the file; the results replace the settings and the map under the mutex.
    ConfigurationStatus ReadConfiguration();
    void SetStartupBank(const std::string& path);
    void WriteStartupBank();
    void ClearStartupBank();
    void WriteProgramFolder(const std::string& folder);
    void WriteMidiSettings(MidiSetting which);
    void SetMidiThru(bool on);
    void SetIgnoreProgramChange(bool on);
    const SynthSettings& Settings() const { return settings_; }

    const tuning::TuningClient* Tuning() const { return tuning_.get(); }

    // Options menu command (UI thread). The editor attaches its dialogs to Commands().
    void RunProgramCommand(int command) { programCommands_.RunProgramCommand(command); }
    ProgramCommands& Commands() { return programCommands_; }

    // The program change of the editor's program menu and arrows (UI thread): the current state
    // goes back into its slot first, so edits are not lost, then `index` becomes current and the
    // host is told.
    void SwitchProgram(int index);

protected:
    // Construction only: the editor made by the constructor, until the concrete instrument has
    // built its controls and attaches it (AttachNewEditor); null afterwards.
    Editor* NewEditor() const { return newEditor_.get(); }
    void AttachNewEditor();

    SynthSettings settings_;
    MidiLearn midiLearn_;
    LearnSwitchView* learnSwitch_ = nullptr;

private:
    ProgramCommands programCommands_{*this};
    std::unique_ptr<Editor> newEditor_;
    std::unique_ptr<tuning::TuningClient> tuning_;
};

} // namespace tarvo

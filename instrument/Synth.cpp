#include "instrument/Synth.h"

#include "editor/Editor.h"
#include "editor/HeadlessEditor.h"
#include "instrument/UpdateCheckPrompter.h"
#include "platform/EditorWindow.h"
#include "platform/Profile.h"
#include "tuning/TuningClient.h"
#include "update/UpdateCheck.h"

#include <clocale>

namespace tarvo {

namespace {
constexpr int32_t kEditorWidth = 1096; // the skin's background image
constexpr int32_t kEditorHeight = 586;
constexpr int32_t kEditorFrameRate = 25; // redraws per second

// The one place that chooses the editor's window backend: the system's own, unless off-screen
// rendering or a test asked for headless editors.
std::unique_ptr<Editor> CreateEditor(PluginCore& plugin) {
    if (HeadlessEditor::UsedForNewInstances())
        return std::make_unique<HeadlessEditor>(&plugin, kEditorWidth, kEditorHeight,
                                                kEditorFrameRate);
    return platform::CreateWindowEditor(plugin, kEditorWidth, kEditorHeight, kEditorFrameRate);
}
} // namespace

Synth::Synth(vst2::HostCallback host) : VstPlugin(host) {
    // Value texts use a decimal point whatever the user's locale.
    std::setlocale(LC_ALL, "en_US.UTF-8");
    ControllerMap map = midiLearn_.Map();
    // No module-folder service yet: without a plug-in folder there is no template to copy.
    InitializeConfiguration(settings_, map, "");
    for (int n = 0; n < MidiLearn::kControllers; ++n)
        midiLearn_.SetTarget(n, map[n]);
    programCommands_.SetUpdateCheck([this] {
        UpdateCheckPrompter prompter(programCommands_.Messages());
        update::CheckForUpdate(prompter);
    });
    newEditor_ = CreateEditor(*this);
    programCommands_.SetDialogs(newEditor_.get(), newEditor_.get());
    // Registration with a tuning master comes last, so the master never sees half an instance.
    tuning_ = std::make_unique<tuning::TuningClient>();
}

Synth::~Synth() {
    // Deregister first: the master must not talk to an instance that is being taken apart.
    tuning_.reset();
}

void Synth::AttachNewEditor() {
    if (newEditor_)
        AttachEditor(std::move(newEditor_));
}

void Synth::SwitchProgram(int index) {
    PlugLock lock(mutex_);
    ModifyCurrentPreset(nullptr);
    ActivateProgram(index);
    NotifyHostDisplayChanged();
    NotifyAllParamsToHost();
}

void Synth::LoadStartupOrFactoryBank() {
    if (settings_.startupBank.empty() || !LoadBankFile(settings_.startupBank)) {
        // Forgotten for this instance only: the configuration file still names it.
        settings_.startupBank.clear();
        LoadFactoryBank();
    }
    ActivateProgram(0);
}

void Synth::LearnSwitchClicked(bool on, bool unlearnFace) {
    PlugLock lock(mutex_);
    midiLearn_.SwitchClicked(on, unlearnFace);
}

void Synth::LearnStep() {
    PlugLock lock(mutex_);
    if (midiLearn_.Step() && learnSwitch_)
        learnSwitch_->TurnOffAndRedraw();
}

void Synth::ApplyController(int controller, int value) {
    PlugLock lock(mutex_);
    const int32_t index = midiLearn_.Target(controller);
    Parameter* p = ParamAt(index);
    if (!p)
        return;
    const double v = value / 127.0;
    if (v == p->ToNormalized())
        return;
    SetParameterFromEditor(index, v);
    if (editor_)
        editor_->ParameterFromCore(index, v, true);
}

ConfigurationStatus Synth::ReadConfiguration() {
    SynthSettings settings;
    ControllerMap map;
    {
        PlugLock lock(mutex_);
        settings = settings_;
        map = midiLearn_.Map();
    }
    // The file is read without the lock; the results are swapped in under it.
    const ConfigurationStatus status =
        tarvo::ReadConfiguration(*platform::OpenProfile(settings.configurationPath), settings, map);
    PlugLock lock(mutex_);
    settings_ = settings;
    for (int n = 0; n < MidiLearn::kControllers; ++n)
        midiLearn_.SetTarget(n, map[n]);
    return status;
}

void Synth::SetStartupBank(const std::string& path) {
    tarvo::SetStartupBank(*platform::OpenProfile(settings_.configurationPath), settings_, path);
}

void Synth::WriteStartupBank() {
    tarvo::WriteStartupBank(*platform::OpenProfile(settings_.configurationPath), settings_);
}

void Synth::ClearStartupBank() {
    tarvo::ClearStartupBank(*platform::OpenProfile(settings_.configurationPath), settings_);
}

void Synth::WriteProgramFolder(const std::string& folder) {
    tarvo::WriteProgramFolder(*platform::OpenProfile(settings_.configurationPath), settings_,
                              folder);
}

void Synth::WriteMidiSettings(MidiSetting which) {
    ControllerMap map;
    {
        PlugLock lock(mutex_);
        map = midiLearn_.Map();
    }
    tarvo::WriteMidiSettings(*platform::OpenProfile(settings_.configurationPath), settings_, map,
                             which);
}

void Synth::SetMidiThru(bool on) {
    {
        PlugLock lock(mutex_);
        settings_.midiThru = on;
    }
    WriteMidiSettings(MidiSetting::kMidiThru);
}

void Synth::SetIgnoreProgramChange(bool on) {
    {
        PlugLock lock(mutex_);
        settings_.ignoreProgramChange = on;
    }
    WriteMidiSettings(MidiSetting::kIgnoreProgramChange);
}

} // namespace tarvo

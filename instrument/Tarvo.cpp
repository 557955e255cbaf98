/*
 * Implements the concrete instrument on top of Synth: it defines the parameters, builds the
 * editor, and routes parameter changes, MIDI and audio blocks to the engine. ParameterChanged is
 * the hub. It feeds MIDI learn, keeps the voice layout, volume and LFO-sync state matched to the
 * parameter values, requests redraws of dependent controls, and passes each value on to the
 * engine. WriteState and ReadState store the parameters in a tagged chunk. ReadState also accepts
 * an older untagged layout of 100 values with an optional tagged tail.
 */
#include "instrument/Tarvo.h"

#include "editor/Editor.h"
#include "editor/instrument/LearnButton.h"
#include "editor/instrument/ProgramDisplay.h"
#include "editor/instrument/VoicesDisplay.h"
#include "instrument/ParameterDisplay.h"
#include "instrument/ParameterIndex.h"
#include "instrument/VoiceLayout.h"
#include "tuning/PitchIndexForNote.h"
#include "tuning/TuningClient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvo {

namespace {
// The ten modulation-amount parameters whose values are scaled by Voice::kModAmountScale before
// they reach the engine.
bool IsModulationAmount(int index) {
    switch (index) {
    case kOsc1Fm1Amount: case kOsc1Fm2Amount: case kOsc2Fm1Amount: case kOsc2Fm2Amount:
    case kFilter1CutoffMod1Amount: case kFilter1CutoffMod2Amount: case kFilter1CutoffMod3Amount:
    case kFilter2CutoffMod1Amount: case kFilter2CutoffMod2Amount: case kFilter2CutoffMod3Amount:
        return true;
    default:
        return false;
    }
}
} // namespace

Tarvo::Tarvo(vst2::HostCallback host) : Synth(host) {
    // Loading the bank comes last, after the parameters, voice layout and editor, as Synth's
    // contract for DefineParameters requires.
    DefineParameters();
    SetVoiceLayout();
    BuildEditor();
    LoadStartupOrFactoryBank();
}

Tarvo::~Tarvo() = default;

void Tarvo::BuildEditor() {
    Editor* editor = NewEditor();
    if (!editor)
        return;
    editorControls_ = EditorLayout::Build(*editor, *this);
    midiLearn_.Disarm();
    SetLearnSwitch(editorControls_.learnButton);
    // Attaching hands every parameter value to the controls just built.
    AttachNewEditor();
}

void Tarvo::RequestRedraw(Control* control) {
    if (control)
        control->RequestRedraw();
}

// Both values are derived from the voice setting and unison switch on each call, so they never lag
// behind SetVoiceLayout.
int Tarvo::Polyphony() const { return LayoutForSetting(voiceSetting_, unisonOn_).polyphony; }

int Tarvo::UnisonVoices() const { return LayoutForSetting(voiceSetting_, unisonOn_).unisonVoices; }

void Tarvo::IdleTick() {
    Editor* editor = GetEditor();
    Control* lamp = editorControls_.midiLamp;
    if (!editor || !lamp || !editor->HasWindow())
        return;
    // exchange reads and clears the flag that HandleMidi sets, so the lamp shows whether any MIDI
    // arrived since the last tick.
    const bool received = midiReceived_.exchange(false, std::memory_order_relaxed);
    // Only a change is drawn: an unchanged lamp would keep the editor from ever falling quiet.
    if (lamp->hidden == received)
        lamp->SetHidden(!received);
}

void Tarvo::RefreshEditorControls() {
    Synth::RefreshEditorControls();
    RequestRedraw(editorControls_.programDisplay);
}

void Tarvo::ResetProcessing() {
    PlugLock lock(mutex_);
    midiLearn_.Disarm();
    engine_.Reset(SampleRate(), BlockSize());
}

void Tarvo::SetActive(bool on) {
    PlugLock lock(mutex_);
    if (on)
        NotifyAllParamsChanged();
}

void Tarvo::SetVoiceLayout() {
    const VoiceLayout layout = LayoutForSetting(voiceSetting_, unisonOn_);
    // The unison gain is kept so that volume changes can reapply it; the master gain is set to
    // volume times unison gain both here and in ParameterChanged.
    unisonGain_ = layout.unisonGain;
    engine_.SetVoiceLayout(layout.unisonVoices, layout.polyphony);
    engine_.SetMasterGain(volume_ * unisonGain_);
}

void Tarvo::ReleaseAllVoices() {
    PlugLock lock(mutex_);
    engine_.ReleaseAllVoices();
}

void Tarvo::ParameterChanged(int index) {
    PlugLock lock(mutex_);
    // While learn is armed, the touched parameter is captured as the learn target, and its value
    // is then applied as usual.
    if (midiLearn_.Armed()) {
        midiLearn_.CaptureParameter(index);
        LearnStep();
    }
    Parameter* p = ParamAt(index);
    if (!p)
        return;
    double x = p->value;
    // Switch parameters count as on from 0.5 upwards.
    const bool b = x >= 0.5;
    switch (index) {
    case kVoices: {
        const double n = std::trunc(x);
        // Only a whole setting from 0 to 31 that differs from the current one rebuilds the layout.
        // Voices are released, the layout is reapplied, and every parameter is re-sent. In that
        // re-send, kVoices itself now equals voiceSetting_, so it breaks out and reaches
        // ApplyVoiceParameter.
        if (n >= 0 && n <= 31 && static_cast<int>(n) != voiceSetting_) {
            engine_.ReleaseAllVoices();
            voiceSetting_ = static_cast<int>(n);
            SetVoiceLayout();
            for (int i = 0; i < kNumParams; ++i)
                ParameterChanged(i);
            return;
        }
        break;
    }
    case kVolume:
        volume_ = x;
        // Volume goes only to the master gain and is not passed to the voices.
        engine_.SetMasterGain(x * unisonGain_);
        return;
    case kSoftClip:
        engine_.SetSoftClip(b);
        return;
    case kFilter1Mode:
    case kFilter2Mode: {
        // Asked whether the window is open or not: a request is only a flag, and asking the
        // window from the audio thread would race with its opening.
        const int filter = index == kFilter2Mode ? 1 : 0;
        RequestRedraw(editorControls_.modeKnob[filter]);
        RequestRedraw(editorControls_.modeListImage[filter]);
        break;
    }
    case kFilter1Cutoff:
    case kFilter2Cutoff:
        engine_.StartCutoffGlide(index == kFilter2Cutoff ? 1 : 0, x);
        break;
    case kLfo1Sync:
    case kLfo2Sync:
    case kLfo3Sync:
        // Relies on the three sync parameters lying six indices apart, which yields LFO 0, 1 or 2.
        lfoSynced_[(index - kLfo1Sync) / 6] = b;
        UpdateDisplayDependencies(*this, index);
        // The rate knob's text turns between hertz and divisions.
        RequestRedraw(editorControls_.lfoRateKnob[(index - kLfo1Sync) / 6]);
        break;
    case kLfo1Frequency:
    case kLfo2Frequency:
    case kLfo3Frequency:
        // The engine gets the frequency's normalised position rather than its value.
        x = p->ToNormalized();
        break;
    case kUnison:
        unisonOn_ = b;
        SetVoiceLayout();
        UpdateDisplayDependencies(*this, index);
        RequestRedraw(editorControls_.voicesDisplay);
        break;
    default:
        if (IsModulationAmount(index))
            x *= Voice::kModAmountScale;
        break;
    }
    engine_.ApplyVoiceParameter(index, x);
}

void Tarvo::RenderBlock(double**, double** outputs, int frames) {
    if (!outputs || frames <= 0)
        return;
    // Host tempo and position are fetched once per block and handed to the engine along with it.
    GetHostTimeInfo(timeInfo_);
    engine_.Render(outputs[0], outputs[1], frames, timeInfo_);
}

void Tarvo::HandleMidi(const MidiMessage& message) {
    PlugLock lock(mutex_);
    midiReceived_.store(true, std::memory_order_relaxed);
    if (settings_.midiThru)
        SendMidiToHost(message);
    // The high nibble of the status byte is the message kind. Controllers 120 and above are
    // channel-mode messages and are never learned.
    const int kind = message.status >> 4;
    if (kind == 0xB && message.data1 < 120 && midiLearn_.Armed()) {
        midiLearn_.CaptureController(message.data1);
        LearnStep();
        return;
    }
    if (kind == 0xC) {
        // A program change switches slots directly, without storing edits first as SwitchProgram
        // does.
        if (!settings_.ignoreProgramChange)
            ActivateProgram(message.data1);
        return;
    }
    // Notes, and controllers not captured for learn, are queued for the engine.
    engine_.QueueMidi(message);
}

void Tarvo::ApplyController(int controller, int value) { Synth::ApplyController(controller, value); }

bool Tarvo::ShouldFilterNote(int note) {
    const tuning::TuningClient* client = Tuning();
    // Without a tuning client, no note is filtered.
    return client && client->ShouldFilterNote(note);
}

int32_t Tarvo::PitchIndexForNote(int note) { return tuning::PitchIndexForNote(Tuning(), note); }

void Tarvo::ProgramChanged() { RefreshEditorControls(); }

bool Tarvo::WriteState(StateChunk& chunk) {
    PlugLock lock(mutex_);
    // The tag is written without its terminating null byte.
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
        // Skips the tag and the four-byte program index in one step, or sets pos to -1 when the
        // chunk is too short.
        pos = chunk.Has(pos, tagBytes + 4) ? pos + static_cast<int32_t>(tagBytes) + 4 : -1;
        pos = chunk.GetInt32(pos, nameLength);
        // The name is skipped only if its length is non-negative and fits in the chunk; otherwise
        // pos becomes -1 and no values are read.
        if (pos >= 0)
            pos = nameLength >= 0 && chunk.Has(pos, static_cast<size_t>(nameLength))
                      ? pos + nameLength
                      : -1;
        for (int i = 0; i < kNumParams && pos >= 0; ++i)
            pos = ReadValue(chunk, pos, i);
    } else {
        // Untagged data: the first 100 values come bare, and an optional legacy tag then
        // introduces the rest.
        for (int i = 0; i < kLegacyParams && pos >= 0; ++i)
            pos = ReadValue(chunk, pos, i);
        if (pos >= 0) {
            if (chunk.Matches(pos, kLegacyTag, legacyBytes)) {
                pos += static_cast<int32_t>(legacyBytes);
                for (int i = kLegacyParams; i < kNumParams && pos >= 0; ++i)
                    pos = ReadValue(chunk, pos, i);
            } else {
                // Data without the tail sets the remaining parameters to 0, clamped to their
                // ranges.
                for (int i = kLegacyParams; i < kNumParams; ++i)
                    params_[i]->SetClamped(0.0);
            }
        }
    }
    // Runs even after a failed read, so values read before the failure are applied while the
    // caller gets a negative position.
    NotifyAllParamsChanged();
    return pos;
}

} // namespace tarvo

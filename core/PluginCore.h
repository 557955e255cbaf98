#pragma once
// The plug-in object independent of any host interface: parameters, the 64 program slots,
// channel ports, processing settings and the instance mutex. The host binding derives from it and
// the instrument overrides its hooks.

#include "core/ChannelPort.h"
#include "core/MidiMessage.h"
#include "core/Parameter.h"
#include "core/PlugMutex.h"
#include "core/ProgramSlot.h"
#include "core/StateChunk.h"
#include "core/TimeInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvo {

class Editor;

class PluginCore {
public:
    static constexpr int kNumParams = 104;
    static constexpr int kNumPrograms = 64;
    static constexpr int32_t kUniqueId = 0x31723736; // "1r76"
    static constexpr int32_t kVersionPacked = 0x00020305;
    static constexpr int kMaxBlockFrames = 65536; // scratch buffers never grow beyond this

    // Decimal form the host sees: major * 10000 + minor * 100 + patch.
    static constexpr int32_t DecimalVersion(int32_t packed) {
        return (packed >> 16) * 10000 + ((packed >> 8) & 0xFF) * 100 + (packed & 0xFF);
    }

    PluginCore(const char* channelConfigurations = "0-1 0-2");
    PluginCore(const PluginCore&) = delete;
    PluginCore& operator=(const PluginCore&) = delete;

    // ---- hooks, in the order the instrument classes share -------------------------------------
    virtual ~PluginCore();
    virtual void ResetProcessing();
    virtual void ParameterChanged(int index);
    // Audio thread, instance mutex held. `inputs`/`outputs` are null when there are no ports.
    virtual void RenderBlock(double** inputs, double** outputs, int frames);
    virtual void EditorOpened() {}
    virtual void EditorClosed() {}
    virtual void IdleTick() {}
    virtual void SetActive(bool on);
    virtual void HandleMidi(const MidiMessage& message);
    virtual void HandleSysEx(const SysExMessage&) {}
    virtual bool GetNoteName(int key, std::string& text);
    virtual bool WriteState(StateChunk& chunk);
    virtual int32_t ReadState(const StateChunk& chunk, int32_t pos);
    virtual bool ParamsMatch(const double* values) const;
    virtual void EditorResized() {}
    virtual void HostIdentified() {}
    virtual void SetParameterFromEditor(int index, double normalized);
    virtual void BeginParamGesture(int) {}
    virtual void NotifyHostParamChange(int, double) {}
    virtual void EndParamGesture(int) {}
    virtual void NotifyHostDisplayChanged() {}
    virtual bool IsOfflineRendering() { return false; }
    virtual void GetHostTimeInfo(TimeInfo&) {}
    virtual int IdentifyHost() { return hostKind_; }
    virtual int PluginFormatCode() const { return 0; }
    virtual void EditorSizeChanged() { EditorResized(); }
    virtual void HostSpecificSetup() {}
    virtual void AttachEditor(std::unique_ptr<Editor> editor);
    virtual void SetLatencySamples(int samples) { latency_ = samples; }
    virtual bool SendMidiToHost(const MidiMessage&) { return false; }
    virtual bool SendSysExToHost(const SysExMessage&) { return false; }
    virtual void RefreshEditorControls();
    virtual int32_t UnserializePresets(const StateChunk& chunk, int32_t pos);
    // Stores the live state into the current slot; a non-empty name renames it.
    virtual void ModifyCurrentPreset(const char* name = nullptr);
    virtual void ProgramChanged() {}
    virtual void ChangeSampleRate(double rate) { sampleRate_ = rate; }
    virtual void ChangeBlockSize(int frames);

    // ---- services ------------------------------------------------------------------------------
    Parameter* ParamAt(int index);
    const Parameter* ParamAt(int index) const;
    std::string ProgramName(int index) const;
    ProgramSlot* ProgramAt(int index);
    bool ActivateProgram(int index);
    void FillEmptyPrograms(int count);
    bool SerializePresets(StateChunk& chunk);
    bool SerializeParams(StateChunk& chunk);
    int32_t UnserializeParams(const StateChunk& chunk, int32_t pos);
    bool LegalIO(int inputs, int outputs) const;
    void NotifyAllParamsToHost();

    // Program and bank files in the published layouts (fxp / fxb).
    bool SaveProgramFile(const std::string& path);
    bool SaveBankFile(const std::string& path);
    bool LoadProgramFile(const std::string& path);
    bool LoadBankFile(const std::string& path);

    PlugMutex& Mutex() { return mutex_; }
    int CurrentProgram() const { return currentProgram_; }
    double SampleRate() const { return sampleRate_; }
    int BlockSize() const { return blockSize_; }
    int Latency() const { return latency_; }
    int TailSize() const { return tailSize_; }
    Editor* GetEditor() const { return editor_.get(); }
    const std::string& EffectName() const { return effectName_; }
    const std::string& ProductName() const { return productName_; }
    const std::string& VendorName() const { return vendorName_; }
    int32_t UniqueId() const { return uniqueId_; }
    int32_t VersionPacked() const { return version_; }
    bool UsesChunks() const { return usesChunks_; }
    bool IsInstrument() const { return isInstrument_; }
    bool HandlesMidi() const { return handlesMidi_; }
    int NumInputs() const { return static_cast<int>(inputPorts_.size()); }
    int NumOutputs() const { return static_cast<int>(outputPorts_.size()); }
    const std::vector<std::pair<int, int>>& ChannelConfigurations() const { return configs_; }

protected:
    // Puts back the current program index after a failed load.
    friend class CoreSnapshot;

    // Reads one value as state records do: clamped, unrounded; a shortage stores 0 clamped
    // and returns -1.
    int32_t ReadValue(const StateChunk& chunk, int32_t pos, int index);
    void NotifyAllParamsChanged();

    PlugMutex mutex_;
    std::string effectName_ = "Tarvo";
    std::string productName_;
    std::string vendorName_ = "Haskow Music";
    int32_t uniqueId_ = kUniqueId;
    int32_t version_ = kVersionPacked;
    int hostKind_ = -1;
    bool usesChunks_ = true;
    bool isInstrument_ = true;
    bool handlesMidi_ = true;
    int currentProgram_ = 0;
    double sampleRate_ = 44100.0;
    int blockSize_ = 0;
    int latency_ = 0;
    int tailSize_ = 0;
    std::vector<std::pair<int, int>> configs_;
    std::vector<std::unique_ptr<Parameter>> params_;
    std::unique_ptr<Editor> editor_;
    std::vector<std::unique_ptr<ProgramSlot>> programs_;
    std::vector<double*> inputPointers_;
    std::vector<double*> outputPointers_;
    std::vector<ChannelPort> inputPorts_;
    std::vector<ChannelPort> outputPorts_;
};

} // namespace tarvo

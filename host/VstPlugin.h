#pragma once
// The VST 2 face of the plug-in: the effect record the host holds, the dispatcher, the process
// and parameter callbacks, and the requests the plug-in sends back to the host.

#include "core/PluginCore.h"
#include "host/Vst2Abi.h"

namespace tarvo {

class VstPlugin : public PluginCore {
public:
    explicit VstPlugin(vst2::HostCallback host, const char* channelConfigurations = "0-1 0-2");
    ~VstPlugin() override;

    vst2::EffectRecord* Effect() { return &effect_; }
    static VstPlugin* FromEffect(vst2::EffectRecord* effect);

    // Host thread of the call; every entry takes the instance mutex for its whole duration.
    vst2::IntPtr Dispatch(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr, float opt);
    void ProcessFloat(float** inputs, float** outputs, int32_t frames, bool accumulate);
    void ProcessDouble(double** inputs, double** outputs, int32_t frames);
    void SetParameterFromHost(int32_t index, float value);
    float GetParameterForHost(int32_t index);
    vst2::IntPtr ProcessEvents(const vst2::EventList* events);

    void BeginParamGesture(int index) override;
    void NotifyHostParamChange(int index, double normalized) override;
    void EndParamGesture(int index) override;
    void NotifyHostDisplayChanged() override;
    bool IsOfflineRendering() override;
    void GetHostTimeInfo(TimeInfo& info) override;
    int IdentifyHost() override;
    void EditorSizeChanged() override;
    void HostSpecificSetup() override;
    void AttachEditor(std::unique_ptr<Editor> editor) override;
    void SetLatencySamples(int samples) override;
    bool SendMidiToHost(const MidiMessage& message) override;
    bool SendSysExToHost(const SysExMessage& message) override;

    // Vendor string is "native instruments" or "juce vst host" (any case): such hosts send every
    // chunk request as a program request.
    bool IsJuceOrNiHost();

    // Connects or disconnects a port; a disconnected port renders into its own scratch buffer.
    void SetPortConnected(bool output, int index, bool connected);

    const vst2::EditorRect& EditorRectangle() const { return editorRect_; }

protected:
    vst2::IntPtr CallHost(int32_t opcode, int32_t index = 0, vst2::IntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f);

private:
    vst2::IntPtr GetChunk(int32_t index, void* ptr);
    vst2::IntPtr SetChunk(int32_t index, vst2::IntPtr size, const void* ptr);
    vst2::IntPtr StringToParameter(int32_t index, const char* text);
    vst2::IntPtr PinProperties(bool output, int32_t index, void* ptr);
    void SetSpeakerArrangement(bool output, const vst2::SpeakerArrangement* arrangement);
    void UpdateIoCounts();
    void ProcessFloatPiece(float** inputs, float** outputs, int32_t offset, int32_t frames,
                           bool accumulate);

    vst2::EffectRecord effect_{};
    vst2::HostCallback host_ = nullptr;
    vst2::EditorRect editorRect_{};
    vst2::SpeakerArrangement inputArrangement_{};
    vst2::SpeakerArrangement outputArrangement_{};
    StateChunk programChunk_{4096};
    StateChunk bankChunk_{4096};
    bool hostSetupDone_ = false;
    bool juceOrNiAsked_ = false;
    bool juceOrNi_ = false;
};

// Host product text → host kind (0 when nothing matches); first matching substring wins.
int HostKindFromProduct(const char* product);

} // namespace tarvo

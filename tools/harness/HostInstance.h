#pragma once
// One plug-in instance seen from our small host: creation through the entry point, a host
// callback that answers like a real host and records what the plug-in tells it, and thin helpers
// around the dispatcher and the process callbacks.

#include "PluginLibrary.h"

#include <mutex>
#include <string>
#include <vector>

namespace harness {

struct HostOptions {
    std::string vendor = "Haskow Test Host";
    std::string product = "tarvo-harness";
    int32_t vendorVersion = 1000;
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
};

struct AutomationRecord {
    int32_t index;
    float value;
};

enum class Gesture { Begin, End };
struct GestureRecord {
    int32_t index;
    Gesture kind;
};

class HostInstance {
public:
    // Null with a reason when the entry point returns no effect or a record with a wrong magic.
    static std::unique_ptr<HostInstance> Create(const PluginLibrary& library, HostOptions options,
                                                std::string& error);
    ~HostInstance(); // closes the instance (opcode 1)
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;

    vst2::EffectRecord* Effect() const { return effect_; }
    vst2::IntPtr Dispatch(int32_t opcode, int32_t index = 0, vst2::IntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f);

    // The usual start-up sequence of a host: open, sample rate, block size, resume.
    void Start();
    void Suspend() { Dispatch(vst2::effMainsChanged, 0, 0); }
    void Resume() { Dispatch(vst2::effMainsChanged, 0, 1); }

    // Text requests (effect name, vendor, parameter name/display/label, program names).
    std::string GetText(int32_t opcode, int32_t index = 0);
    std::string ProgramName(int32_t index) { return GetText(vst2::effGetProgramNameIndexed, index); }
    std::vector<std::string> ProgramNames();

    void SetParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }
    float GetParameter(int32_t index) { return effect_->getParameter(effect_, index); }

    // Sends short MIDI messages (status, data1, data2, sample offset) as one event list.
    struct Midi {
        uint8_t status, data1, data2;
        int32_t offset = 0;
    };
    vst2::IntPtr SendMidi(const std::vector<Midi>& messages);

    void ProcessReplacing(float** outputs, int32_t frames, float** inputs = nullptr);
    void ProcessAccumulating(float** outputs, int32_t frames, float** inputs = nullptr);
    void ProcessDouble(double** outputs, int32_t frames, double** inputs = nullptr);

    std::vector<uint8_t> GetChunk(bool bank);
    bool SetChunk(bool bank, const std::vector<uint8_t>& data);

    // What the host answers to time requests; `timeAvailable` false answers null.
    vst2::TimeRecord time{};
    bool timeAvailable = true;
    HostOptions options;

    // Recorded plug-in → host traffic. Guarded by `recordLock` (callbacks may come from any
    // thread the host drives the plug-in on).
    std::mutex recordLock;
    std::vector<AutomationRecord> automation;
    std::vector<GestureRecord> gestures;
    std::vector<vst2::MidiEvent> midiOut;
    int displayUpdates = 0;
    int wantMidiCalls = 0;
    int timeRequests = 0;
    int32_t acceptEvents = 1; // what the host answers to events sent to it

    vst2::IntPtr HandleCallback(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr,
                                float opt);

private:
    HostInstance() = default;
    vst2::EffectRecord* effect_ = nullptr;
};

} // namespace harness

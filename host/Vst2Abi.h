/*
 * Declares, in namespace vst2, the binary records, callback signatures, opcode numbers and flag
 * bits that a VST 2 host and plug-in exchange. The host calls through the function pointers of an
 * EffectRecord and passes opcodes from EffectOpcode. The plug-in calls back through HostCallback
 * with HostOpcode values. Events, time information, pin and speaker descriptions travel as
 * pointers to the other records. The static_asserts at the end check their sizes, so field order
 * and types here must not change.
 */
#pragma once
// Our own declarations of the VST 2 binary interface: record layouts, opcode numbers and flag
// bits as the interface fixes them. Only what this plug-in and our host harness use.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows builds name a calling convention; every other target uses the default one.
#define TARVO_VST_CALL __cdecl
#else
#define TARVO_VST_CALL
#endif

namespace vst2 {

using IntPtr = intptr_t;

// Declared ahead because every callback type below takes an EffectRecord pointer.
struct EffectRecord;

using HostCallback = IntPtr(TARVO_VST_CALL*)(EffectRecord* effect, int32_t opcode, int32_t index,
                                               IntPtr value, void* ptr, float opt);
using DispatcherProc = IntPtr(TARVO_VST_CALL*)(EffectRecord* effect, int32_t opcode, int32_t index,
                                                 IntPtr value, void* ptr, float opt);
using ProcessProc = void(TARVO_VST_CALL*)(EffectRecord* effect, float** inputs, float** outputs,
                                          int32_t frames);
using ProcessDoubleProc = void(TARVO_VST_CALL*)(EffectRecord* effect, double** inputs,
                                                double** outputs, int32_t frames);
using SetParameterProc = void(TARVO_VST_CALL*)(EffectRecord* effect, int32_t index, float value);
using GetParameterProc = float(TARVO_VST_CALL*)(EffectRecord* effect, int32_t index);
using PluginMainProc = EffectRecord*(TARVO_VST_CALL*)(HostCallback host);

constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'

// The host reads each field at a fixed offset, so members may be neither reordered nor resized.
// object carries the instance that the trampolines recover, and future reserves trailing space.
struct EffectRecord {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // accumulating
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    IntPtr reserved1;
    IntPtr reserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueId;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// Bits ORed into EffectRecord::flags.
enum EffectFlags : int32_t {
    kFlagHasEditor = 1 << 0,
    kFlagMono = 1 << 3,
    kFlagCanReplace = 1 << 4,
    kFlagProgramChunks = 1 << 5,
    kFlagIsSynth = 1 << 8,
    kFlagCanDoubleReplace = 1 << 12,
};

// Requests from host to plug-in.
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetVstVersion = 58,
    effGetMidiKeyName = 66,
    effGetSpeakerArrangement = 69,
};

// Requests from plug-in to host.
enum HostOpcode : int32_t {
    hostAutomate = 0,
    hostVersion = 1,
    hostWantMidi = 6,
    hostGetTime = 7,
    hostProcessEvents = 8,
    hostGetCurrentProcessLevel = 23,
    hostGetVendorString = 32,
    hostGetProductString = 33,
    hostGetVendorVersion = 34,
    hostUpdateDisplay = 42,
    hostBeginEdit = 43,
    hostEndEdit = 44,
};

enum EventType : int32_t { kEventMidi = 1, kEventSysEx = 6 };

// Common header of every event. Its first four fields match MidiEvent and SysExEvent, so a reader
// checks type before reinterpreting the record as one of them.
struct Event {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

// Six 4-byte fields plus eight single bytes give the 32 bytes asserted below.
struct MidiEvent {
    int32_t type; // kEventMidi
    int32_t byteSize; // 32
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct SysExEvent {
    int32_t type; // kEventSysEx
    int32_t byteSize; // 48 on 64-bit builds
    int32_t deltaFrames;
    int32_t flags;
    // On 64-bit builds the five 32-bit fields take 20 bytes, padding moves reserved1 to offset 24,
    // and the three 8-byte members end the record at 48.
    int32_t dumpBytes;
    IntPtr reserved1;
    char* dump;
    IntPtr reserved2;
};

// Variable-length: `count` event pointers follow `reserved`.
struct EventList {
    int32_t count;
    IntPtr reserved;
    Event* events[2];
};

// Each Valid bit says whether the matching TimeRecord fields hold data; the transport bits
// describe play and cycle state.
enum TimeFlags : int32_t {
    kTimeTransportChanged = 1,
    kTimeTransportPlaying = 1 << 1,
    kTimeTransportCycleActive = 1 << 2,
    kTimeQuarterValid = 1 << 9,
    kTimeTempoValid = 1 << 10,
    kTimeBarsValid = 1 << 11,
    kTimeCyclePosValid = 1 << 12,
    kTimeSigValid = 1 << 13,
};

// Eight doubles (64 bytes) and six 32-bit integers (24 bytes) make the 88 bytes asserted below.
struct TimeRecord {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double quarterPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

enum PinFlags : int32_t { kPinIsActive = 1, kPinIsStereo = 2 };

// 64 + 4 + 4 + 8 + 48 bytes give 128, matching the assertion below.
struct PinProperties {
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// Four floats (16 bytes), the 64-byte name, type (4 bytes) and 28 reserved bytes give 112.
struct SpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};

struct SpeakerArrangement {
    int32_t type;
    int32_t numChannels;
    SpeakerProperties speakers[8];
};

struct MidiKeyName {
    int32_t thisProgramIndex;
    int32_t thisKeyNumber;
    char keyName[64];
    int32_t reserved;
    int32_t flags;
};

// Coordinates are 16-bit, so whoever fills them must fit the editor size into int16_t.
struct EditorRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// These checks fail the build if padding or a type change moves a layout away from the sizes hosts
// expect.
static_assert(sizeof(MidiEvent) == 32);
static_assert(sizeof(PinProperties) == 128);
static_assert(sizeof(SpeakerProperties) == 112);
static_assert(sizeof(TimeRecord) == 88);

} // namespace vst2

// A stand-in for the external microtuning library, for tests only. It exports the nine functions
// the instrument binds, with a master the tests script through the extra MtsDouble_* exports:
// whether a master is present, the 128 frequencies it publishes, the notes it filters, and counts
// of what the client asked for.

#include <cmath>

#if defined(_WIN32)
#define MTS_DOUBLE_EXPORT extern "C" __declspec(dllexport)
#else
#define MTS_DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
constexpr int kNumNotes = 128;
constexpr int kNumChannels = 16;

struct Master {
    bool present = false;
    double frequencies[kNumNotes] = {};
    bool filtered[kNumNotes] = {};
    double channelFrequencies[kNumChannels][kNumNotes] = {};
    int clients = 0;
    int tuningTableRequests = 0;
    int multiChannelTableRequests = 0;
    int lastFilterChannel = 0;
};

Master gMaster;

bool IsNote(int note) {
    return note >= 0 && note < kNumNotes;
}

void Reset() {
    gMaster.present = false;
    for (int note = 0; note < kNumNotes; ++note) {
        gMaster.frequencies[note] = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        gMaster.filtered[note] = false;
    }
    gMaster.clients = 0;
    gMaster.tuningTableRequests = 0;
    gMaster.multiChannelTableRequests = 0;
    gMaster.lastFilterChannel = 0;
}

struct ResetAtLoad {
    ResetAtLoad() { Reset(); }
} gResetAtLoad;
} // namespace

// ---- the library's interface -------------------------------------------------------------------

MTS_DOUBLE_EXPORT void MTS_RegisterClient() {
    ++gMaster.clients;
}
MTS_DOUBLE_EXPORT void MTS_DeregisterClient() {
    --gMaster.clients;
}
MTS_DOUBLE_EXPORT bool MTS_HasMaster() {
    return gMaster.present;
}

#if !defined(MTS_DOUBLE_WITHOUT_FILTER)
MTS_DOUBLE_EXPORT bool MTS_ShouldFilterNote(char note, char channel) {
    gMaster.lastFilterChannel = static_cast<unsigned char>(channel);
    const int index = static_cast<unsigned char>(note);
    return gMaster.present && IsNote(index) && gMaster.filtered[index];
}
#endif

MTS_DOUBLE_EXPORT bool MTS_ShouldFilterNoteMultiChannel(char note, char) {
    const int index = static_cast<unsigned char>(note);
    return gMaster.present && IsNote(index) && gMaster.filtered[index];
}

MTS_DOUBLE_EXPORT const double* MTS_GetTuningTable() {
    ++gMaster.tuningTableRequests;
    return gMaster.frequencies;
}

MTS_DOUBLE_EXPORT const double* MTS_GetMultiChannelTuningTable(char channel) {
    ++gMaster.multiChannelTableRequests;
    return gMaster.channelFrequencies[static_cast<unsigned char>(channel) % kNumChannels];
}

MTS_DOUBLE_EXPORT bool MTS_UseMultiChannelTuning(char) {
    return false;
}
MTS_DOUBLE_EXPORT const char* MTS_GetScaleName() {
    return "Test scale";
}

// ---- scripting by the tests --------------------------------------------------------------------

// No master, twelve-tone equal temperament, nothing filtered, all counts 0.
MTS_DOUBLE_EXPORT void MtsDouble_Reset() {
    Reset();
}
MTS_DOUBLE_EXPORT void MtsDouble_SetMasterPresent(bool present) {
    gMaster.present = present;
}
MTS_DOUBLE_EXPORT void MtsDouble_SetFrequency(int note, double hz) {
    if (IsNote(note))
        gMaster.frequencies[note] = hz;
}
MTS_DOUBLE_EXPORT void MtsDouble_SetFiltered(int note, bool filtered) {
    if (IsNote(note))
        gMaster.filtered[note] = filtered;
}
MTS_DOUBLE_EXPORT int MtsDouble_ClientCount() {
    return gMaster.clients;
}
MTS_DOUBLE_EXPORT int MtsDouble_TuningTableRequests() {
    return gMaster.tuningTableRequests;
}
MTS_DOUBLE_EXPORT int MtsDouble_MultiChannelTableRequests() {
    return gMaster.multiChannelTableRequests;
}
// The channel byte of the last filter question, 0 .. 255.
MTS_DOUBLE_EXPORT int MtsDouble_LastFilterChannel() {
    return gMaster.lastFilterChannel;
}

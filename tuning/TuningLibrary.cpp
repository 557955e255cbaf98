/*
 * Binds the external tuning library on the first AddClient, resolves its exports by name and
 * fetches its tuning table once. The queries read those pointers without a lock. Unbind clears
 * every pointer and closes the module. SetPathForTesting may only do that while no client is
 * counted, so a binding is never changed under a live instance.
 */
#include "tuning/TuningLibrary.h"

#include "platform/TuningLibraryPath.h"
#include "tuning/TuningLibraryForTesting.h"

namespace tarvo::tuning {

namespace {
// The result is not checked here; every use below tests the pointer for null before calling it.
template <typename Fn> Fn Lookup(const platform::DynamicLibrary& module, const char* name) {
    return reinterpret_cast<Fn>(module.FindSymbol(name));
}
} // namespace

TuningLibrary& TuningLibrary::Process() {
    // Built on first use and destroyed when the plug-in library is unloaded.
    static TuningLibrary library;
    return library;
}

TuningLibrary::~TuningLibrary() {
    Unbind();
}

void TuningLibrary::Bind() {
    // Set before the open is tried, so an absent library is not searched for again by later
    // instances. Only SetPathForTesting resets this flag.
    bindAttempted_ = true;
    const std::filesystem::path path =
        testPath_.empty() ? platform::TuningLibraryPath() : testPath_;
    // Not installed: every entry stays empty and the instrument plays equal temperament.
    if (!module_.Open(path))
        return;
    registerClient_ = Lookup<RegisterClientFn>(module_, "MTS_RegisterClient");
    deregisterClient_ = Lookup<DeregisterClientFn>(module_, "MTS_DeregisterClient");
    hasMaster_ = Lookup<HasMasterFn>(module_, "MTS_HasMaster");
    shouldFilterNote_ = Lookup<ShouldFilterNoteFn>(module_, "MTS_ShouldFilterNote");
    shouldFilterNoteMultiChannel_ =
        Lookup<ShouldFilterNoteMultiChannelFn>(module_, "MTS_ShouldFilterNoteMultiChannel");
    getTuningTable_ = Lookup<GetTuningTableFn>(module_, "MTS_GetTuningTable");
    getMultiChannelTuningTable_ =
        Lookup<GetMultiChannelTuningTableFn>(module_, "MTS_GetMultiChannelTuningTable");
    useMultiChannelTuning_ = Lookup<UseMultiChannelTuningFn>(module_, "MTS_UseMultiChannelTuning");
    getScaleName_ = Lookup<GetScaleNameFn>(module_, "MTS_GetScaleName");

    // The table is fetched once; later retunings arrive through its contents.
    if (getTuningTable_ != nullptr)
        tuningTable_ = getTuningTable_();
    // The library prepares its per-channel tables when asked; we never read them.
    if (getMultiChannelTuningTable_ != nullptr) {
        // The returned tables are discarded; each call only lets the library prepare the table for
        // that channel.
        for (int channel = 0; channel < kNumChannels; ++channel)
            getMultiChannelTuningTable_(static_cast<char>(channel));
    }
}

void TuningLibrary::Unbind() {
    registerClient_ = nullptr;
    deregisterClient_ = nullptr;
    hasMaster_ = nullptr;
    shouldFilterNote_ = nullptr;
    shouldFilterNoteMultiChannel_ = nullptr;
    getTuningTable_ = nullptr;
    getMultiChannelTuningTable_ = nullptr;
    useMultiChannelTuning_ = nullptr;
    getScaleName_ = nullptr;
    // Clearing the table too makes IsMasterPresent and MasterFrequency report no master after
    // Unbind.
    tuningTable_ = nullptr;
    module_.Close();
}

void TuningLibrary::AddClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!bindAttempted_)
        Bind();
    // Counted even when no library was found, so ClientCount follows live instances either way.
    ++clients_;
    if (registerClient_ != nullptr)
        registerClient_();
}

void TuningLibrary::RemoveClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The guard keeps the count from going below zero on a RemoveClient without a matching
    // AddClient.
    if (clients_ > 0)
        --clients_;
    if (deregisterClient_ != nullptr)
        deregisterClient_();
}

int TuningLibrary::ClientCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_;
}

bool TuningLibrary::IsMasterPresent() const noexcept {
    // Both the table and the HasMaster export are needed. A library missing either one is treated
    // as having no master.
    return tuningTable_ != nullptr && hasMaster_ != nullptr && hasMaster_();
}

bool TuningLibrary::ShouldFilterNote(int note) const noexcept {
    return IsMasterPresent() && shouldFilterNote_ != nullptr &&
           shouldFilterNote_(static_cast<char>(note & 0x7F), kNoChannel);
}

double TuningLibrary::MasterFrequency(int note) const noexcept {
    // Master presence is not checked here. The note is masked, so 200 reads entry 72, and without
    // a table the result is 0.0.
    return tuningTable_ != nullptr ? tuningTable_[note & 0x7F] : 0.0;
}

bool TuningLibrary::SetPathForTesting(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refusing while a client exists keeps the audio thread's unlocked readers from seeing the
    // binding change.
    if (clients_ != 0)
        return false;
    Unbind();
    bindAttempted_ = false;
    testPath_ = path;
    return true;
}

bool SetLibraryPathForTesting(const std::filesystem::path& path) {
    return TuningLibrary::Process().SetPathForTesting(path);
}

} // namespace tarvo::tuning

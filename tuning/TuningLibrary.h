#pragma once
// The process-wide binding to the optional external microtuning library, shared by every
// instrument instance in the process. The library is looked for once, in its fixed install place,
// when the first instance registers; it stays bound until the plug-in library is unloaded.
//
// Threads: AddClient/RemoveClient run on whichever thread creates or deletes an instance and
// serialise on their own lock. The queries run on the audio thread without a lock: the binding is
// only ever written while no client exists, so every reader sees it complete.

#include "platform/DynamicLibrary.h"

#include <filesystem>
#include <mutex>

namespace tarvo::tuning {

class TuningLibrary {
public:
    // The library's exports: C functions with the default C calling convention. Notes and
    // channels travel as single bytes.
    using RegisterClientFn = void (*)();
    using DeregisterClientFn = void (*)();
    using HasMasterFn = bool (*)();
    using ShouldFilterNoteFn = bool (*)(char note, char channel);
    using ShouldFilterNoteMultiChannelFn = bool (*)(char note, char channel);
    using GetTuningTableFn = const double* (*)();
    using GetMultiChannelTuningTableFn = const double* (*)(char channel);
    using UseMultiChannelTuningFn = bool (*)(char channel);
    using GetScaleNameFn = const char* (*)();

    static constexpr int kNumNotes = 128;   // entries of the master's tuning table
    static constexpr int kNumChannels = 16; // per-channel tables asked for once at binding
    static constexpr char kNoChannel = static_cast<char>(0xFF);

    static TuningLibrary& Process();

    TuningLibrary() = default;
    ~TuningLibrary(); // library unload: releases the external library
    TuningLibrary(const TuningLibrary&) = delete;
    TuningLibrary& operator=(const TuningLibrary&) = delete;

    // One registration per instrument instance. The first ever call binds the library.
    void AddClient();
    void RemoveClient();
    int ClientCount();

    // Asked anew at every call: a master may appear or leave at any time.
    bool IsMasterPresent() const noexcept;
    // The master's answer for a note; false when it cannot be asked. Any int is accepted: only
    // its low seven bits name the note.
    bool ShouldFilterNote(int note) const noexcept;
    // Hz from the master's table; 0 when there is no table. Only the low seven bits of `note`
    // are used.
    double MasterFrequency(int note) const noexcept;

    // Tests only: drop the binding and look at `path` (empty: the fixed place) next time.
    // Refused while a client exists.
    bool SetPathForTesting(const std::filesystem::path& path);

private:
    void Bind();
    void Unbind();

    std::mutex mutex_;
    int clients_ = 0;
    bool bindAttempted_ = false; // the library is looked for once, found or not
    std::filesystem::path testPath_;
    platform::DynamicLibrary module_;

    RegisterClientFn registerClient_ = nullptr;
    DeregisterClientFn deregisterClient_ = nullptr;
    HasMasterFn hasMaster_ = nullptr;
    ShouldFilterNoteFn shouldFilterNote_ = nullptr;
    ShouldFilterNoteMultiChannelFn shouldFilterNoteMultiChannel_ = nullptr;
    GetTuningTableFn getTuningTable_ = nullptr;
    GetMultiChannelTuningTableFn getMultiChannelTuningTable_ = nullptr;
    UseMultiChannelTuningFn useMultiChannelTuning_ = nullptr;
    GetScaleNameFn getScaleName_ = nullptr;
    // Owned by the library, which rewrites its contents whenever the master retunes.
    const double* tuningTable_ = nullptr;
};

} // namespace tarvo::tuning

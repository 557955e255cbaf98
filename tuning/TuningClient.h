#pragma once
// One instrument instance's registration with the external microtuning library. Its existence is
// the registration: the library counts one client per live instance. The instrument creates it as
// the last step of construction and destroys it first when the instance is deleted.

#include "tuning/TuningLibrary.h"

namespace tarvo::tuning {

class TuningClient {
public:
    // Thread that creates the instance. Binds the library on first use and registers.
    TuningClient() { TuningLibrary::Process().AddClient(); }
    // Thread that deletes the instance.
    ~TuningClient() { TuningLibrary::Process().RemoveClient(); }
    TuningClient(const TuningClient&) = delete;
    TuningClient& operator=(const TuningClient&) = delete;

    // Audio thread, instance mutex held. Each asks the library anew, nothing is cached.
    bool IsMasterPresent() const noexcept { return TuningLibrary::Process().IsMasterPresent(); }
    // True when a present master wants this note-on dropped. Only the low seven bits of `note`
    // name the note, so MIDI bytes of any value are safe.
    bool ShouldFilterNote(int note) const noexcept {
        return TuningLibrary::Process().ShouldFilterNote(note);
    }
    // The master's frequency in Hz for the note; ask only while IsMasterPresent() holds.
    double MasterFrequency(int note) const noexcept {
        return TuningLibrary::Process().MasterFrequency(note);
    }
};

} // namespace tarvo::tuning

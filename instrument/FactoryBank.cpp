#include "instrument/Synth.h"

#include "core/ProgramFiles.h"
#include "platform/Resources.h"

namespace tarvo {

// Any thread that may construct the instrument; takes the instance mutex while reading. Every
// failure is silent: the programs keep what they had.
bool Synth::LoadFactoryBank() {
    if (!settings_.startupBank.empty() && LoadBankFile(settings_.startupBank))
        return true;
    // Forgotten for this instance only: the configuration file still names it.
    settings_.startupBank.clear();
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!platform::FindResourceBytes("PROGDATA", "PROGINIT", data, size))
        return false;
    // Reads a copy and tells the host its program names changed.
    return LoadFactoryBankImage(*this, data, size);
}

} // namespace tarvo

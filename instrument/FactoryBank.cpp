#include "instrument/Synth.h"

namespace tarvo {

// Placeholder until the bank resource is built into the library.
bool Synth::LoadFactoryBank() {
    return !settings_.startupBank.empty() && LoadBankFile(settings_.startupBank);
}

} // namespace tarvo

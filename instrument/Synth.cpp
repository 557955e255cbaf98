#include "instrument/Synth.h"

#include <clocale>

namespace tarvo {

Synth::Synth(vst2::HostCallback host) : VstPlugin(host) {
    // Value texts use a decimal point whatever the user's locale.
    std::setlocale(LC_ALL, "en_US.UTF-8");
}

Synth::~Synth() = default;

} // namespace tarvo

#pragma once
// The instrument layer common to our synths: per-user settings, MIDI options, the controller map
// and the tuning client are added here as they are built.

#include "host/VstPlugin.h"

namespace tarvo {

class Synth : public VstPlugin {
public:
    explicit Synth(vst2::HostCallback host);
    ~Synth() override;

    // Called once by the concrete instrument's constructor, before any bank is loaded.
    virtual void DefineParameters() = 0;
    virtual void ReleaseAllVoices() {}
};

} // namespace tarvo

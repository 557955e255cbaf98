#pragma once
// Indices of the instrument's 104 parameters. The index is what the host automates, the position
// of the value in program and state chunks, and what editor controls and MIDI controller
// assignments refer to, so the order is fixed for good: never insert, never reorder.

namespace tarvo {

enum ParameterIndex : int {
    // Global.
    kVoices = 0,
    kFreeRun,
    kPortamento,
    kPitchBendRange,
    kVolume,
    kSoftClip,

    // Oscillator 1.
    kOsc1Wave, // 6
    kOsc1Shape,
    kOsc1ShapeModAmount,
    kOsc1ShapeModSource,
    kOsc1Pitch,
    kOsc1Tune,
    kOsc1Fm1Amount,
    kOsc1Fm1Source,
    kOsc1Fm2Amount,
    kOsc1Fm2Source,

    // Oscillator 2.
    kOsc2Wave, // 16
    kOsc2Shape,
    kOsc2ShapeModAmount,
    kOsc2ShapeModSource,
    kOsc2Pitch,
    kOsc2Tune,
    kOsc2Sync,
    kOsc2Fm1Amount,
    kOsc2Fm1Source,
    kOsc2Fm2Amount,
    kOsc2Fm2Source,

    // Mixer into filter 1.
    kOsc1ToFilter1, // 27
    kOsc2ToFilter1,
    kRingToFilter1,
    kNoiseToFilter1,

    // Filter 1.
    kFilter1Mode, // 31
    kFilter1Cutoff,
    kFilter1Resonance,
    kFilter1CutoffMod1Amount,
    kFilter1CutoffMod1Source,
    kFilter1CutoffMod2Amount,
    kFilter1CutoffMod2Source,
    kFilter1CutoffMod3Amount,
    kFilter1CutoffMod3Source,

    // Mixer into filter 2; filter 1's output can feed filter 2.
    kOsc1ToFilter2, // 40
    kOsc2ToFilter2,
    kRingToFilter2,
    kNoiseToFilter2,
    kFilter1ToFilter2,

    // Filter 2.
    kFilter2Mode, // 45
    kFilter2Cutoff,
    kFilter2Resonance,
    kFilter2CutoffMod1Amount,
    kFilter2CutoffMod1Source,
    kFilter2CutoffMod2Amount,
    kFilter2CutoffMod2Source,
    kFilter2CutoffMod3Amount,
    kFilter2CutoffMod3Source,

    // Output path of filter 1.
    kFilter1Level, // 54
    kFilter1AmpMod1Amount,
    kFilter1AmpMod1Source,
    kFilter1AmpMod2Amount,
    kFilter1AmpMod2Source,
    kFilter1Pan,
    kFilter1PanModAmount,
    kFilter1PanModSource,

    // Output path of filter 2.
    kFilter2Level, // 62
    kFilter2AmpMod1Amount,
    kFilter2AmpMod1Source,
    kFilter2AmpMod2Amount,
    kFilter2AmpMod2Source,
    kFilter2Pan,
    kFilter2PanModAmount,
    kFilter2PanModSource,

    // LFOs.
    kLfo1Wave, // 70
    kLfo1Sync,
    kLfo1Retrigger,
    kLfo1Frequency,
    kLfo1ModAmount,
    kLfo1ModSource,
    kLfo2Wave, // 76
    kLfo2Sync,
    kLfo2Retrigger,
    kLfo2Frequency,
    kLfo2ModAmount,
    kLfo2ModSource,
    kLfo3Wave, // 82
    kLfo3Sync,
    kLfo3Retrigger,
    kLfo3Frequency,
    kLfo3ModAmount,
    kLfo3ModSource,

    // Envelopes.
    kEnv1Attack, // 88
    kEnv1Decay,
    kEnv1Sustain,
    kEnv1Release,
    kEnv2Attack, // 92
    kEnv2Decay,
    kEnv2Sustain,
    kEnv2Release,
    kEnv3Attack, // 96
    kEnv3Decay,
    kEnv3Sustain,
    kEnv3Release,

    // Added after the first release, hence out of group order.
    kUnison, // 100
    kEnv1Trigger,
    kEnv2Trigger,
    kEnv3Trigger,

    kParameterCount // 104
};

} // namespace tarvo

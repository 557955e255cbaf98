// The voice batch (the fast voice loop) against the serial reference loop: two engines built
// alike play the same song in lockstep, one through each loop, and every output sample must be
// the same double, bit for bit, for every kernel this processor runs. The process-wide noise and
// filter offset sign are rewound before each of the two renders of a block and must end alike.

#include "engine/CrtRand.h"
#include "engine/NoiseGenerator.h"
#include "engine/SynthEngine.h"
#include "engine/VoiceFilter.h"
#include "instrument/ParameterIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tarvo;

namespace {

// Answers every host question the same fixed way: controllers do nothing, no note is filtered, and
// note n maps to pitch index n * 128. Both rigs therefore get identical host answers.
class PlainHost : public EngineHost {
public:
    void ApplyController(int, int) override {}
    bool ShouldFilterNote(int) override { return false; }
    int32_t PitchIndexForNote(int note) override { return note * 128; }
};

// Engine-level values: modulation amounts in PitchIndex units, LFO frequency as knob position.
using Setting = std::pair<int, double>;

struct Patch {
    const char* name;
    std::vector<Setting> settings;
    int unison = 1;
    int polyphony = 16;
};

// Everything on at once, common to all patches; each patch then picks waves, sync, filter modes
// and layout.
const std::vector<Setting> kBusy = {
    {kFreeRun, 1},
    {kPortamento, 0.0},
    {kPitchBendRange, 2},
    {kOsc1Shape, 0.3},
    {kOsc1ShapeModAmount, 0.5},
    {kOsc1ShapeModSource, 12},
    {kOsc2Pitch, 7},
    {kOsc2Tune, 5},
    {kOsc2Shape, 0.6},
    {kOsc2Fm1Amount, 40.0},
    {kOsc2Fm1Source, 13},
    {kOsc1Fm2Amount, 300.0},
    {kOsc1Fm2Source, 6},
    {kOsc1ToFilter1, 0.6},
    {kOsc2ToFilter1, 0.4},
    {kRingToFilter1, 0.3},
    {kNoiseToFilter1, 0.1},
    {kOsc1ToFilter2, 0.3},
    {kOsc2ToFilter2, 0.5},
    {kRingToFilter2, 0.2},
    {kNoiseToFilter2, 0.05},
    {kFilter1ToFilter2, 0.5},
    {kFilter1Resonance, 0.9},
    {kFilter2Resonance, 0.7},
    {kFilter1CutoffMod1Amount, 4000.0},
    {kFilter1CutoffMod1Source, 6},
    {kFilter1CutoffMod2Amount, 300.0},
    {kFilter1CutoffMod2Source, 14},
    {kFilter1CutoffMod3Amount, 700.0},
    {kFilter1CutoffMod3Source, 15},
    {kFilter2CutoffMod1Amount, -3000.0},
    {kFilter2CutoffMod1Source, 7},
    {kFilter2CutoffMod2Amount, 500.0},
    {kFilter2CutoffMod2Source, 8},
    {kFilter1Level, 0.9},
    {kFilter1AmpMod1Amount, 0.5},
    {kFilter1AmpMod1Source, 4},
    {kFilter1Pan, 0.3},
    {kFilter1PanModAmount, 0.8},
    {kFilter1PanModSource, 12},
    {kFilter2Level, 0.8},
    {kFilter2AmpMod2Amount, -0.3},
    {kFilter2AmpMod2Source, 8},
    {kFilter2Pan, 0.7},
    {kLfo1Wave, 0},
    {kLfo1Frequency, 0.6},
    {kLfo2Wave, 1},
    {kLfo2Frequency, 0.45},
    {kLfo3Wave, 5},
    {kLfo3Frequency, 0.5},
    {kLfo3Retrigger, 1},
    {kEnv1Attack, 0.1},
    {kEnv1Decay, 0.3},
    {kEnv1Sustain, 0.7},
    {kEnv1Release, 0.3},
    {kEnv2Attack, 0.2},
    {kEnv2Decay, 0.3},
    {kEnv2Sustain, 0.3},
    {kEnv2Release, 0.35},
    {kEnv3Attack, 0.3},
    {kEnv3Decay, 0.25},
    {kEnv3Sustain, 0.5},
    {kEnv3Release, 0.2},
};

// Builds a fresh list on each call. The last two numbers of an entry, where given, are unison and
// polyphony: three layers of five voices, a single mono voice, 64 single voices, and eight layers
// of eight.
std::vector<Patch> Patches() {
    return {
        {"SawPulseLowpassBandpass",
         {{kOsc1Wave, 0}, {kOsc2Wave, 1}, {kFilter1Mode, 2}, {kFilter2Mode, 4}}},
        {"SoftSyncHighpassPhaser",
         {{kOsc1Wave, 2}, {kOsc2Wave, 4}, {kOsc2Sync, 1}, {kFilter1Mode, 3}, {kFilter2Mode, 6}}},
        {"HardSyncAllpassLowpassUnison",
         {{kOsc1Wave, 4}, {kOsc2Wave, 0}, {kOsc2Sync, 2}, {kFilter1Mode, 5}, {kFilter2Mode, 2}},
         3,
         5},
        {"SineBypassHighpassPortamento",
         {{kOsc1Wave, 3},
          {kOsc2Wave, 2},
          {kPortamento, 0.05},
          {kFilter1Mode, 1},
          {kFilter2Mode, 3}}},
        {"OffIntoBandpassMonoNoFreeRun",
         {{kOsc1Wave, 1}, {kOsc2Wave, 3}, {kFreeRun, 0}, {kFilter1Mode, 0}, {kFilter2Mode, 4}},
         1,
         1},
        {"PhaserAlonePolyphonyOfSixtyFour",
         {{kOsc1Wave, 0},
          {kOsc2Wave, 4},
          {kOsc2Sync, 2},
          {kFilter1Mode, 6},
          {kFilter2Mode, 0},
          {kFilter1ToFilter2, 0.0}},
         1,
         64},
        {"EightLayerUnisonLowpassAllpass",
         {{kOsc1Wave, 2},
          {kOsc2Wave, 1},
          {kPortamento, 0.02},
          {kFilter1Mode, 2},
          {kFilter2Mode, 5}},
         8,
         8},
    };
}

// One engine set up in a fixed order: rand reset, construction, Reset at 44100 Hz with blocks of
// 512, the shared settings, the patch's settings, the layout, then the two glides. Two rigs built
// from one patch differ only in the loop chosen afterwards.
struct Rig {
    explicit Rig(const Patch& patch) {
        ResetProcessRandForTesting(); // both rigs start their oscillators at the same phases
        engine = std::make_unique<SynthEngine>(host);
        engine->Reset(44100.0, 512);
        for (const Setting& s : kBusy)
            engine->ApplyVoiceParameter(s.first, s.second);
        for (const Setting& s : patch.settings)
            engine->ApplyVoiceParameter(s.first, s.second);
        engine->SetVoiceLayout(patch.unison, patch.polyphony);
        // Glides 0 and 1 are started before the first block, identically in both rigs.
        engine->StartCutoffGlide(0, 0.35);
        engine->StartCutoffGlide(1, 0.6);
    }
    // The message is queued rather than applied at once; offset is the frame inside the next
    // rendered block where it takes effect.
    void Midi(int offset, uint8_t status, uint8_t d1, uint8_t d2) {
        MidiMessage m;
        m.offset = offset;
        m.status = status;
        m.data1 = d1;
        m.data2 = d2;
        engine->QueueMidi(m);
    }
    PlainHost host;
    std::unique_ptr<SynthEngine> engine;
};

// Process-wide state that both engines read and advance while rendering: the noise seed and the
// filter offset sign. The defaulted == compares both fields.
struct Shared {
    uint32_t noiseSeed;
    bool offsetNegative;
    bool operator==(const Shared&) const = default;
};
Shared SaveShared() { return {detail::gNoiseSeed.load(), VoiceFilter::OffsetNegative()}; }
// Rewinds the process-wide state, so the fast render starts from exactly what the reference render
// started from.
void RestoreShared(const Shared& s) {
    detail::gNoiseSeed.store(s.noiseSeed);
    VoiceFilter::SetOffsetNegative(s.offsetNegative);
}

// Compares bit patterns rather than values. 0.0 == -0.0 holds and NaN == NaN does not, so a plain
// == would hide a sign difference and report equal NaNs as a mismatch.
uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Plays a song with notes piling up, releases, sustain, bends, wheel, pressure and parameter
// changes between blocks of odd sizes, so that runs split at events inside control periods, and
// voices ticked before a change play beside voices started after it.
struct Outcome {
    std::string mismatch; // the first difference, empty when none
    int mostSounding = 0; // voices active at once, at most
    // Largest absolute left sample of the reference; the test requires more than 0.01, so a silent
    // song cannot pass.
    double peak = 0.0;
};

// Feeds both rigs the same events each block, renders the reference and then the fast engine from
// the same shared state, and stops at the first difference in samples or shared state.
Outcome PlayInLockstep(const Patch& patch, VoiceBatch::Kernel kernel) {
    Outcome outcome;
    Rig reference(patch);
    Rig fast(patch);
    reference.engine->UseReferenceVoiceLoop(true);
    fast.engine->Batch().SelectKernel(kernel);
    // If the kernel could not be selected, the comparison would not test it, so the result is a
    // mismatch text instead.
    if (fast.engine->Batch().CurrentKernel() != kernel)
        return {"kernel not selected"};

    // The ten sizes repeat in order over the 220 blocks: 512 equals the size given to Reset, and
    // the odd small ones (1, 3, 17, 45) split control periods.
    const int blockSizes[] = {512, 17, 44, 1, 300, 88, 45, 256, 3, 130};
    uint32_t random = 12345;
    // A linear congruential generator seeded with 12345. next(below) keeps bits 16 and up of the
    // new state, modulo below; for example, next(4) yields 0..3. below must be positive.
    const auto next = [&random](int below) {
        random = random * 1103515245u + 12345u;
        return static_cast<int>((random >> 16) % static_cast<uint32_t>(below));
    };
    std::vector<double> l1, r1, l2, r2;
    TimeInfo time;
    for (int block = 0; block < 220; ++block) {
        const int frames = blockSizes[block % 10];
        for (Rig* rig : {&reference, &fast}) {
            // The reference draws first and random is rewound to the saved value afterwards, so
            // the fast rig draws exactly the same numbers and receives the same events at the same
            // offsets.
            uint32_t saved = random;
            const auto midi = [&](uint8_t status, uint8_t d1, uint8_t d2) {
                // Each event lands at a random frame 0..frames-1 of the coming block; with a block
                // of 1 frame, every offset is 0.
                rig->Midi(next(frames), status, d1, d2);
            };
            // Zero to three note-ons, with notes 36..75 and velocities 1..126; velocity 0 is never
            // drawn.
            for (int e = next(4); e > 0; --e)
                midi(0x90, static_cast<uint8_t>(36 + next(40)),
                     static_cast<uint8_t>(1 + next(126)));
            // Zero to two note-offs from the same 40-note range, so some hit sounding notes and
            // some hit none.
            for (int e = next(3); e > 0; --e)
                midi(0x80, static_cast<uint8_t>(36 + next(40)), 0);
            // Sustain pedal (controller 64) on or off in about one block in seven.
            if (next(7) == 0)
                midi(0xB0, 64, next(2) ? 127 : 0);
            // Pitch bend with random low and high 7-bit bytes.
            if (next(5) == 0)
                midi(0xE0, static_cast<uint8_t>(next(128)), static_cast<uint8_t>(next(128)));
            // Mod wheel (controller 1).
            if (next(6) == 0)
                midi(0xB0, 1, static_cast<uint8_t>(next(128)));
            // Polyphonic key pressure on a note from the playing range.
            if (next(6) == 0)
                midi(0xA0, static_cast<uint8_t>(36 + next(40)), static_cast<uint8_t>(next(128)));
            // Mixer and resonance changes at fixed block periods. They reach voices in the middle
            // of their notes, next to voices started afterwards.
            if (block % 37 == 36)
                rig->engine->ApplyVoiceParameter(kNoiseToFilter2, next(2) ? 0.0 : 0.2);
            if (block % 29 == 28)
                rig->engine->ApplyVoiceParameter(kRingToFilter1, next(2) ? 0.0 : 0.4);
            // Resonance 0.0 to 1.0 in steps of 0.2.
            if (block % 53 == 52)
                rig->engine->ApplyVoiceParameter(kFilter2Resonance, 0.2 * next(6));
            if (block == 100)
                rig->engine->ApplyVoiceParameter(kFilter1Mode, VoiceFilter::kBandpass);
            if (block == 120)
                rig->engine->ApplyVoiceParameter(kOsc2Sync, Oscillator::kSyncSoft);
            if (block == 150)
                rig->engine->ReleaseAllVoices();
            if (block == 170) // some phases stay reversed after soft sync
                rig->engine->ApplyVoiceParameter(kOsc2Sync, Oscillator::kSyncOff);
            if (rig == &reference)
                random = saved;
        }

        // Snapshot before the reference render, snapshot after it, rewind, then the fast render.
        // Both renders must leave the shared state identical.
        const Shared before = SaveShared();
        l1.assign(frames, 0.0);
        r1.assign(frames, 0.0);
        reference.engine->Render(l1.data(), r1.data(), frames, time);
        const Shared afterReference = SaveShared();
        RestoreShared(before);
        // The fast buffers start at 1.0 while the reference buffers start at 0.0. The samples can
        // only match bit for bit if Render writes every output sample regardless of what the
        // buffer held.
        l2.assign(frames, 1.0);
        r2.assign(frames, 1.0);
        fast.engine->Render(l2.data(), r2.data(), frames, time);
        if (!(SaveShared() == afterReference))
            return {"shared noise or offset sign differ after block " + std::to_string(block)};
        for (int s = 0; s < frames; ++s) {
            if (Bits(l1[s]) != Bits(l2[s]) || Bits(r1[s]) != Bits(r2[s])) {
                std::ostringstream text;
                // Seventeen significant digits print a double exactly enough to tell two different
                // values apart.
                text << "block " << block << " sample " << s << ": " << std::setprecision(17)
                     << l1[s] << " / " << r1[s] << " against " << l2[s] << " / " << r2[s];
                return {text.str()};
            }
            outcome.peak = std::max(outcome.peak, std::fabs(l1[s]));
        }
        int sounding = 0;
        // Counts active voices of the fast engine after each block and keeps the largest count
        // over the song.
        for (int v = 0; v < SynthEngine::kVoices; ++v)
            sounding += fast.engine->VoiceAt(v).Active() ? 1 : 0;
        outcome.mostSounding = std::max(outcome.mostSounding, sounding);
    }
    return outcome;
}

} // namespace

TEST(VoiceBatch, MatchesTheSerialLoopBitForBit) {
    // Each kernel the processor cannot run is skipped, so only the supported ones are compared on
    // this machine.
    for (VoiceBatch::Kernel kernel :
         {VoiceBatch::Kernel::kPortable, VoiceBatch::Kernel::kSse2, VoiceBatch::Kernel::kAvx2}) {
        if (!VoiceBatch::Supported(kernel))
            continue;
        for (const Patch& patch : Patches()) {
            const Outcome outcome = PlayInLockstep(patch, kernel);
            const std::string where =
                std::string(patch.name) + " with " + VoiceBatch::KernelName(kernel);
            EXPECT_EQ(outcome.mismatch, "") << where;
            // The song must reach what the batch has to get right: full blocks of voices.
            EXPECT_GE(outcome.mostSounding, std::min(patch.unison * patch.polyphony, 17)) << where;
            EXPECT_GT(outcome.peak, 0.01) << where;
        }
    }
}

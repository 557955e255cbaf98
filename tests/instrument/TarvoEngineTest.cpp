// The instrument playing: notes to voices, unison, mono re-trigger, sustain, controllers, pitch,
// control ticks, glides and the output stage. Driven as the host binding drives it.

#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tarvo::MidiMessage;
using tarvo::Tarvo;

namespace {

// Wraps a Tarvo with no host callback, set up the way a host does it: sample rate, block size,
// reset, activation. Then every parameter is set to its default through ParameterChanged, so the
// engine's derived state follows.
class Instrument {
public:
    explicit Instrument(double rate = 44100.0, int block = 512) {
        synth.ChangeSampleRate(rate);
        synth.ChangeBlockSize(block);
        synth.ResetProcessing();
        synth.SetActive(true);
        // Start from the plain default sound, whatever program the instance starts with.
        for (int i = 0; i < tarvo::PluginCore::kNumParams; ++i)
            Set(i, synth.ParamAt(i)->defaultValue);
    }
    // offset is the sample position within the next rendered block.
    void Midi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset = 0) {
        MidiMessage m;
        m.offset = offset;
        m.status = status;
        m.data1 = d1;
        m.data2 = d2;
        synth.HandleMidi(m);
    }
    // Writes the raw value and then notifies, as a host change does; without ParameterChanged the
    // engine would keep the old value.
    void Set(int index, double value) {
        synth.ParamAt(index)->value = value;
        synth.ParameterChanged(index);
    }
    // Renders `frames` samples into left/right (appended).
    void Render(int frames) {
        // Appends, so successive renders form one continuous signal for measurement; no input
        // buffers are passed.
        const size_t at = left.size();
        left.resize(at + frames);
        right.resize(at + frames);
        double* outs[2] = {left.data() + at, right.data() + at};
        synth.RenderBlock(nullptr, outs, frames);
    }
    const tarvo::SynthEngine& Engine() const { return synth.Engine(); }
    // One entry per active voice slot: its note while the key is held, else −1, so released and
    // idle slots look alike.
    std::vector<int> SoundingNotes() const {
        std::vector<int> notes;
        for (int v = 0; v < Engine().ActiveVoices(); ++v) {
            const tarvo::Voice& voice = Engine().VoiceAt(v);
            notes.push_back(voice.Active() && voice.KeyHeld() ? voice.Note() : -1);
        }
        return notes;
    }

    Tarvo synth{nullptr};
    std::vector<double> left, right;
};

// Frequency from rising zero crossings of the last `span` samples.
double MeasuredFrequency(const std::vector<double>& x, size_t span, double rate) {
    // Rising crossings are placed between samples by linear interpolation; for example, −0.2 then
    // 0.6 gives (i − 1) + 0.25. n crossings span n − 1 periods, so the result is (n − 1) × rate /
    // (last − first), or 0 with fewer than two. span must not exceed x.size().
    const size_t begin = x.size() - span;
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = begin + 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            const double at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

double Peak(const std::vector<double>& x, size_t from = 0) {
    double peak = 0;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

} // namespace

TEST(TarvoEngine, NoteSixtyNineSoundsAtFourForty) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        Instrument inst(rate);
        inst.Set(tarvo::kOsc1Wave, 3); // sine: one crossing per cycle
        inst.Set(tarvo::kOsc2ToFilter2, 0.0);
        inst.Midi(0x90, 69, 100);
        // One second is rendered and only its last half is measured, well after the note's start.
        inst.Render(static_cast<int>(rate));
        EXPECT_NEAR(MeasuredFrequency(inst.left, static_cast<size_t>(rate / 2), rate), 440.0, 0.5)
            << rate;
        EXPECT_GT(Peak(inst.left), 0.05);
        // Centred path: both sides alike (the smoother's tiny denormal offset aside).
        EXPECT_NEAR(Peak(inst.left), Peak(inst.right), 1e-9);
    }
}

TEST(TarvoEngine, PolyphonicNotesTakeFreeSlotsAndRepeatedNotesTheirOldSlot) {
    Instrument inst;
    inst.Set(tarvo::kVoices, 3); // 4 voices
    inst.Midi(0x90, 60, 100);
    inst.Midi(0x90, 64, 100);
    inst.Midi(0x90, 67, 100);
    inst.Render(64);
    // Three notes take the first three slots in order; the fourth slot stays free.
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{60, 64, 67, -1}));
    inst.Midi(0x80, 64, 0);
    inst.Midi(0x90, 72, 100, 10);
    inst.Midi(0x90, 64, 0, 20); // velocity 0 is a note-off
    inst.Render(64);
    // Note 72 takes the free fourth slot, while slot 1, released by two note-offs, shows −1.
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{60, -1, 67, 72}));
    inst.Midi(0x90, 64, 90);
    inst.Render(64);
    EXPECT_EQ(inst.Engine().VoiceAt(1).Note(), 64); // its old slot, still releasing
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{60, 64, 67, 72}));
    // A fifth note steals the oldest.
    inst.Midi(0x90, 50, 100);
    inst.Render(64);
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{50, 64, 67, 72}));
}

TEST(TarvoEngine, MonoReturnsToTheHeldNote) {
    Instrument inst; // "Voices" 0: one voice
    inst.Midi(0x90, 60, 100);
    inst.Render(64);
    inst.Midi(0x90, 64, 100);
    inst.Render(64);
    // The one voice moves to the newest note; releasing it while 60 is held returns the voice to
    // 60.
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{64}));
    inst.Midi(0x80, 64, 0);
    inst.Render(64);
    EXPECT_EQ(inst.SoundingNotes(), (std::vector<int>{60}));
    inst.Midi(0x80, 60, 0);
    inst.Render(64);
    EXPECT_EQ(inst.Engine().VoiceAt(0).Env(0).CurrentStage(), tarvo::Envelope::kRelease);
}

TEST(TarvoEngine, UnisonLayersDetuneAndScaleTheGain) {
    Instrument inst;
    inst.Set(tarvo::kVolume, 1.0);
    inst.Set(tarvo::kVoices, 12);
    inst.Set(tarvo::kUnison, 1);
    // Unison 1 gives three layers and kVoices 12 gives polyphony 21, so 21 × 3 = 63 voice slots
    // are active; the master gain is 1/sqrt of the layer count.
    EXPECT_EQ(inst.Engine().UnisonVoices(), 3);
    EXPECT_EQ(inst.Engine().Polyphony(), 21);
    EXPECT_EQ(inst.Engine().ActiveVoices(), 63);
    EXPECT_DOUBLE_EQ(inst.synth.MasterGain(), 1.0 / std::sqrt(3.0));
    EXPECT_EQ(inst.synth.ParamAt(tarvo::kVoices)->FormatValue(12, false, true),
              "Unison: 3 --- Voices: 21");

    inst.Set(tarvo::kVoices, 1); // U = 2, P_v = 2
    inst.Midi(0x90, 60, 100);
    inst.Render(64);
    const tarvo::Voice& low = inst.Engine().VoiceAt(0);
    const tarvo::Voice& high = inst.Engine().VoiceAt(2);
    EXPECT_TRUE(low.Active() && high.Active());
    // The increment tables are indexed in PitchIndex units, 128 per note number, so the two layers
    // sit 8 units below and above note 60.
    EXPECT_EQ(low.Osc(0).Increment(),
              low.Osc(0).Increments().At(60 * 128 - 8)); // -8 and +8 PitchIndex units
    EXPECT_EQ(high.Osc(0).Increment(), high.Osc(0).Increments().At(60 * 128 + 8));
}

TEST(TarvoEngine, SustainHoldsReleasedKeysUntilThePedalLifts) {
    Instrument inst;
    inst.Set(tarvo::kVoices, 3);
    // The pedal goes down (value 1 already counts) before the note starts.
    inst.Midi(0xB0, 64, 1);
    inst.Midi(0x90, 60, 100, 5);
    inst.Midi(0x80, 60, 0, 30);
    inst.Render(128);
    EXPECT_FALSE(inst.Engine().VoiceAt(0).KeyHeld());
    // The key is up, but the pedal keeps the envelope out of release.
    EXPECT_NE(inst.Engine().VoiceAt(0).Env(0).CurrentStage(), tarvo::Envelope::kRelease);
    inst.Midi(0xB0, 64, 0);
    inst.Render(64);
    EXPECT_EQ(inst.Engine().VoiceAt(0).Env(0).CurrentStage(), tarvo::Envelope::kRelease);
}

TEST(TarvoEngine, AllNotesOffActsAtOnce) {
    for (uint8_t controller : {120, 123}) {
        Instrument inst;
        inst.Set(tarvo::kVoices, 3);
        inst.Midi(0x90, 60, 100);
        inst.Midi(0x93, 62, 100); // any channel
        inst.Render(64);
        inst.Midi(0xB5, controller, 0, 400); // offset ignored
        // Checked straight after HandleMidi, without rendering: the release happens at once.
        EXPECT_EQ(inst.Engine().VoiceAt(0).Env(0).CurrentStage(), tarvo::Envelope::kRelease);
        EXPECT_EQ(inst.Engine().VoiceAt(1).Env(0).CurrentStage(), tarvo::Envelope::kRelease);
    }
}

TEST(TarvoEngine, ControlTicksFollowTheControlPeriod) {
    Instrument inst;
    // At 44100 Hz a control tick comes every 44 samples.
    ASSERT_EQ(inst.Engine().ControlPeriod(), 44);
    inst.Set(tarvo::kFilter1Cutoff, 0.5);
    // 100 ticks of -0.005 in double arithmetic land one index short of 8640.
    std::vector<int32_t> indices;
    for (int tick = 0; tick < 101; ++tick) {
        inst.Render(44);
        indices.push_back(inst.Engine().CutoffIndex(0));
    }
    EXPECT_EQ(indices[0], 17193);
    EXPECT_EQ(indices[99], 8639);
    EXPECT_EQ(indices[100], 8639);
    // Blocks shorter than the countdown make no tick: 10 + 10 + 24 samples are one tick.
    inst.Set(tarvo::kFilter2Cutoff, 0.0);
    inst.Render(10);
    const int32_t after = inst.Engine().CutoffIndex(1);
    inst.Render(10);
    inst.Render(24);
    EXPECT_EQ(inst.Engine().CutoffIndex(1), after);
    inst.Render(1);
    // The 45th sample since the first short block completes the tick.
    EXPECT_LT(inst.Engine().CutoffIndex(1), after);
}

TEST(TarvoEngine, SoftClipCurveAndLoudOutputs) {
    EXPECT_EQ(tarvo::SynthEngine::SoftClip(3.0), 1.0);
    EXPECT_EQ(tarvo::SynthEngine::SoftClip(-7.0), -1.0);
    // Beyond ±1 the curve saturates; at 1.0 it gives 7/9.
    EXPECT_NEAR(tarvo::SynthEngine::SoftClip(1.0), 0.7777777777777778, 1e-15);

    Instrument inst;
    inst.Set(tarvo::kVoices, 7);
    inst.Set(tarvo::kVolume, 2.0);
    for (uint8_t n = 48; n < 56; ++n)
        inst.Midi(0x90, n, 127);
    inst.Render(4410);
    // Eight loud notes at volume 2 overrun the output and set the clip indicator.
    EXPECT_TRUE(inst.Engine().ClipIndicator());
    inst.Set(tarvo::kSoftClip, 1);
    inst.Render(4410);
    // Only samples rendered after soft clipping was switched on are checked.
    EXPECT_LE(Peak(inst.left, 4410), 1.0);
}

TEST(TarvoEngine, NoUsableSampleRateRendersSilenceWithoutHanging) {
    // Zero, too-low, negative and NaN rates must all give silence and still return.
    for (double rate : {0.0, 500.0, -44100.0, std::nan("")}) {
        Instrument inst(rate);
        inst.Midi(0x90, 60, 100);
        inst.Render(512);
        EXPECT_EQ(Peak(inst.left), 0.0) << rate;
    }
}

TEST(TarvoEngine, HostileMidiBytesAndOffsetsAreHarmless) {
    Instrument inst;
    inst.Midi(0x90, 0xFF, 0xFF, -50); // top bits set, negative offset
    inst.Midi(0xE0, 0xFF, 0xFF, 1 << 30);
    inst.Midi(0xF0, 1, 2);
    inst.Render(512);
    EXPECT_TRUE(inst.Engine().VoiceAt(0).Active());
    // The note byte 0xFF ends up as note 127, and the pitch-bend and 0xF0 messages leave that
    // voice sounding.
    EXPECT_EQ(inst.Engine().VoiceAt(0).Note(), 127);
}

TEST(TarvoEngine, ProgramChangesFollowTheIgnoreOption) {
    Instrument inst;
    // Filled slots give the program changes valid targets.
    inst.synth.FillEmptyPrograms(64);
    // The channel nibble is ignored; slot 3 is selected.
    inst.Midi(0xC3, 3, 0);
    EXPECT_EQ(inst.synth.CurrentProgram(), 3);
    inst.Midi(0xC0, 100, 0); // no such program
    EXPECT_EQ(inst.synth.CurrentProgram(), 3);
    inst.synth.Learn(); // settings are per instance; switch the option in memory
    const_cast<tarvo::SynthSettings&>(inst.synth.Settings()).ignoreProgramChange = true;
    inst.Midi(0xC0, 5, 0);
    EXPECT_EQ(inst.synth.CurrentProgram(), 3);
}

TEST(TarvoEngine, LearnedControllerDrivesItsParameterButNotWhileLearning) {
    Instrument inst;
    // Arms learning; the next editor change selects the target and the next controller is bound to
    // it.
    inst.synth.LearnSwitchClicked(true, false);
    inst.synth.SetParameterFromEditor(tarvo::kFilter1Cutoff, 0.3);
    inst.Midi(0xB0, 74, 10); // captured, not applied
    EXPECT_FALSE(inst.synth.Learn().Armed());
    EXPECT_EQ(inst.synth.Learn().Target(74), tarvo::kFilter1Cutoff);
    inst.Midi(0xB0, 74, 64, 3);
    inst.Render(64);
    // Controller value 64 maps to a normalized 64/127.
    EXPECT_DOUBLE_EQ(inst.synth.ParamAt(tarvo::kFilter1Cutoff)->ToNormalized(), 64 / 127.0);

    // Controller 1 keeps its meaning whatever the map says.
    inst.synth.Learn().SetTarget(1, tarvo::kVolume);
    const double volume = inst.synth.ParamAt(tarvo::kVolume)->value;
    inst.Midi(0xB0, 1, 127);
    inst.Render(64);
    EXPECT_EQ(inst.synth.ParamAt(tarvo::kVolume)->value, volume);
    // Controller 1 sets the shared wheel value, so 127 gives 1.0.
    EXPECT_EQ(inst.Engine().Shared().wheel, 1.0);
}

TEST(TarvoEngine, PortamentoGlidesFromTheVoicesLastPitch) {
    Instrument inst;
    inst.Set(tarvo::kPortamento, 0.1); // 100 ticks
    inst.Midi(0x90, 60, 100);
    inst.Render(45); // the note starts after the first tick; the second moves the glide
    // Starts from note 48 after a reset and moves 1/100 of the way each tick.
    EXPECT_NEAR(inst.Engine().VoiceAt(0).GlidePitch(), 48 * 128 + (12 * 128) / 100.0, 1e-9);
    inst.Render(44 * 100);
    // After 100 more ticks the glide has reached the note exactly.
    EXPECT_EQ(inst.Engine().VoiceAt(0).GlidePitch(), 60 * 128);
}

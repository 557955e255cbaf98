// Sample offsets a host gets wrong must never wedge the engine's MIDI: events dated far beyond the
// block, and note events left waiting in a control tick that a reset cut short.

#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tarvo;

namespace {

class PlainHost : public EngineHost {
public:
    void ApplyController(int, int) override {}
    bool ShouldFilterNote(int) override { return false; }
    int32_t PitchIndexForNote(int note) override { return note * 128; }
};

struct Rig {
    explicit Rig(double rate = 44100.0, int block = 512) { engine.Reset(rate, block); }
    void Midi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset) {
        MidiMessage m;
        m.offset = offset;
        m.status = status;
        m.data1 = d1;
        m.data2 = d2;
        engine.QueueMidi(m);
    }
    void Render(int frames) {
        std::vector<double> left(frames), right(frames);
        engine.Render(left.data(), right.data(), frames, TimeInfo{});
    }
    bool Plays(int note) const {
        for (int v = 0; v < engine.ActiveVoices(); ++v) {
            if (engine.VoiceAt(v).Active() && engine.VoiceAt(v).KeyHeld() &&
                engine.VoiceAt(v).Note() == note)
                return true;
        }
        return false;
    }

    PlainHost host;
    SynthEngine engine{host};
};

} // namespace

TEST(MidiOffsets, EventsFarBeyondTheBlockPlayWithinIt) {
    Rig rig;
    rig.engine.SetVoiceLayout(1, 8);
    rig.Midi(0xE0, 0x7F, 0x7F, INT32_MAX); // a controller's offset was once pushed past INT32_MAX
    // More than the queue holds, each dated about half a day ahead.
    for (int i = 0; i < 5000; ++i)
        rig.Midi(0x80, static_cast<uint8_t>(i % 128), 0, INT32_MAX);
    rig.Render(1024); // the bend moves on to the control tick after the block's last sample
    EXPECT_GT(rig.engine.Shared().pitchBend, 0.99);

    rig.Midi(0x90, 60, 100, 0);
    rig.Render(64);
    EXPECT_TRUE(rig.Plays(60));
}

TEST(MidiOffsets, ResetDropsNoteEventsOfTheInterruptedTick) {
    // At 96 kHz a tick is 96 samples: a note dated 90 waits past the end of a 64-sample block.
    Rig rig(96000.0);
    rig.Midi(0x90, 60, 100, 90);
    rig.Render(64);
    ASSERT_FALSE(rig.Plays(60));

    // At 44.1 kHz no tick reaches sample 90 again; the old note must not hold up the next one.
    rig.engine.Reset(44100.0, 512);
    rig.Midi(0x90, 62, 100, 0);
    rig.Render(512);
    EXPECT_TRUE(rig.Plays(62));
    EXPECT_FALSE(rig.Plays(60));
}

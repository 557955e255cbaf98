// MIDI straight into the instrument's engine, below the host binding: messages of any status and
// data at any offset, blocks of any length (also longer than the block size), resets at other
// rates and block sizes, releases, and parameter values anywhere inside their ranges. Every sample
// stays finite; afterwards, with a factory program, a note plays again after a reset, and again
// after all notes off.
//
// Input: a sequence of operations, each an opcode byte and its data.

#include "tests/fuzz/FuzzSupport.h"

#include "instrument/Tarvo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
constexpr int64_t kFrameBudget = 1 << 14; // per input, so one input never runs for long
constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 22050.0, 8000.0, 192000.0, 1000.0};

struct Instrument {
    Tarvo synth{nullptr};
    std::vector<double> left, right;

    Instrument() { Reset(44100.0, 512); }
    void Reset(double rate, int block) {
        synth.ChangeSampleRate(rate);
        synth.ChangeBlockSize(block);
        synth.ResetProcessing();
    }
    void Midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
        MidiMessage m;
        m.offset = offset;
        m.status = status;
        m.data1 = data1;
        m.data2 = data2;
        synth.HandleMidi(m);
    }
    // False when a sample is not finite.
    bool Render(int frames) {
        left.assign(static_cast<size_t>(frames), 0.0);
        right.assign(static_cast<size_t>(frames), 0.0);
        double* outs[2] = {left.data(), right.data()};
        synth.RenderBlock(nullptr, outs, frames);
        for (int i = 0; i < frames; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        }
        return true;
    }
    // After a block or two to play out what the host sent before (as a host goes on rendering),
    // a note-on sounds within about half a second.
    bool NotePlays(uint8_t note) {
        for (int block = 0; block < 2; ++block)
            FUZZ_CHECK(Render(512), "samples that are not finite after a reset");
        Midi(0x90, note, 127, 0);
        for (int block = 0; block < 44; ++block) {
            FUZZ_CHECK(Render(512), "samples that are not finite after a reset");
            for (int i = 0; i < 512; ++i) {
                if (std::fabs(left[i]) + std::fabs(right[i]) > 1e-4) {
                    Midi(0x80, note, 0, 0);
                    return true;
                }
            }
        }
        return false;
    }
};

int32_t Offset(Bytes& in) {
    switch (in.U8() % 4) {
    case 0:
        return in.U8();
    case 1:
        return in.U16();
    case 2:
        return -static_cast<int32_t>(in.U16());
    default:
        return in.I32();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrivateHome();
    Instrument inst;
    Bytes in(data, size);
    int64_t budget = kFrameBudget;
    bool parametersTouched = false;
    MidiMessage last;
    for (int op = 0; op < 512 && !in.Empty(); ++op) {
        switch (in.U8() % 9) {
        case 0:
        case 1:
        case 2:
            last.status = in.U8();
            last.data1 = in.U8();
            last.data2 = in.U8();
            last.offset = Offset(in);
            inst.synth.HandleMidi(last);
            break;
        case 8:
            // The same message again, up to 8192 times (more than the queue holds).
            for (int n = in.U16() % 8192; n >= 0; --n)
                inst.synth.HandleMidi(last);
            break;
        case 3:
        case 4: {
            const int frames = static_cast<int>(std::min<int64_t>(in.U16() % 5000, budget));
            budget -= frames;
            FUZZ_CHECK(inst.Render(frames), "the engine rendered samples that are not finite");
            break;
        }
        case 5: {
            const uint8_t choice = in.U8();
            const double rate = choice < 240 ? kRates[choice % std::size(kRates)] : in.F64();
            inst.Reset(rate, in.I32());
            break;
        }
        case 6: {
            const int index = in.U8() % PluginCore::kNumParams;
            Parameter* p = inst.synth.ParamAt(index);
            const double share = in.U16() / 65535.0;
            p->value = p->min + share * (p->max - p->min);
            inst.synth.ParameterChanged(index);
            parametersTouched = true;
            break;
        }
        default:
            inst.synth.ReleaseAllVoices();
            break;
        }
    }

    if (parametersTouched)
        inst.synth.ActivateProgram(0);
    inst.Reset(44100.0, 512);
    FUZZ_CHECK(inst.NotePlays(60), "after the stream and a reset: a note is silent");
    inst.Midi(0xB0, 123, 0, 0);
    FUZZ_CHECK(inst.NotePlays(64), "after all notes off: a note is silent");
    return 0;
}

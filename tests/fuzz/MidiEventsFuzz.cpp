// A host's real-time traffic in any order: event lists (MIDI of any status and data, offsets
// inside, far beyond and before the block, SysEx of any size, null entries, unknown types),
// process calls of every kind and length, suspend and resume, sample rates and block sizes, and
// host transport records. Every sample stays finite, and afterwards the instrument still plays.
//
// Input: a sequence of operations, each an opcode byte and its data.

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
constexpr int64_t kFrameBudget = 1 << 14; // per input, so one input never runs for long

constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f, 192000.0f, 11025.0f};

int32_t Offset(Bytes& in, int32_t block) {
    switch (in.U8() % 4) {
    case 0:
        return in.U16() % (block > 0 ? block : 1); // inside the block
    case 1:
        return static_cast<int32_t>(in.U16()); // up to 65535
    case 2:
        return -static_cast<int32_t>(in.U16()); // before the block
    default:
        return in.I32(); // anything
    }
}

// One event list as a host builds it; kept so that it can be sent again.
struct EventListImage {
    std::vector<vst2::MidiEvent> midi;
    std::vector<vst2::SysExEvent> sysex;
    std::vector<std::vector<char>> dumps;
    std::vector<vst2::Event> odd;
    std::vector<uint8_t> list;

    void Read(Bytes& in, int32_t block) {
        const int count = in.U8() % 24;
        midi.assign(count, {});
        sysex.assign(count, {});
        dumps.assign(count, {});
        odd.assign(count, {});
        list.assign(sizeof(vst2::EventList) + count * sizeof(vst2::Event*), 0);
        reinterpret_cast<vst2::EventList*>(list.data())->count = count;
        for (int i = 0; i < count; ++i) {
            const uint8_t kind = in.U8();
            vst2::Event* slot = nullptr;
            if (kind < 200) {
                vst2::MidiEvent& e = midi[i];
                e.type = vst2::kEventMidi;
                e.byteSize = sizeof e;
                e.deltaFrames = Offset(in, block);
                for (char& b : e.midiData)
                    b = static_cast<char>(in.U8());
                slot = reinterpret_cast<vst2::Event*>(&e);
            } else if (kind < 230) {
                vst2::SysExEvent& e = sysex[i];
                e.type = vst2::kEventSysEx;
                e.byteSize = sizeof e;
                e.deltaFrames = Offset(in, block);
                const uint16_t declared = in.U16();
                if (declared < 512) {
                    dumps[i].assign(declared, static_cast<char>(0xF7));
                    e.dump = dumps[i].data();
                }
                // A large size comes without bytes: the instrument must not look at them.
                e.dumpBytes = declared < 512 ? declared : in.I32();
                slot = reinterpret_cast<vst2::Event*>(&e);
            } else if (kind < 245) {
                odd[i].type = in.I32();
                slot = &odd[i];
            }
            // Past the two pointers the record declares: written through the address.
            std::memcpy(list.data() + offsetof(vst2::EventList, events) + i * sizeof slot, &slot,
                        sizeof slot);
        }
    }
    void Send(Host& host) {
        if (!list.empty())
            host.Dispatch(vst2::effProcessEvents, 0, 0, list.data());
    }
};

void SetTime(Host& host, Bytes& in) {
    vst2::TimeRecord& t = host.time;
    host.timeAvailable = in.U8() & 1;
    t.samplePos = in.F64();
    t.quarterPos = in.F64();
    t.tempo = in.F64();
    t.barStartPos = in.F64();
    t.cycleStartPos = in.F64();
    t.cycleEndPos = in.F64();
    t.timeSigNumerator = in.I32();
    t.timeSigDenominator = in.I32();
    t.flags = in.I32();
}

bool AllFinite(const std::vector<double>& samples) {
    for (double x : samples) {
        if (!std::isfinite(x))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host host;
    host.Start();
    vst2::EffectRecord* effect = host.Effect();
    Bytes in(data, size);
    int32_t block = 512;
    int64_t budget = kFrameBudget;
    EventListImage events;
    for (int op = 0; op < 256 && !in.Empty(); ++op) {
        switch (in.U8() % 10) {
        case 0:
        case 1:
            events.Read(in, block);
            events.Send(host);
            break;
        case 9:
            // A host that keeps sending: the same list again, up to 256 times before a block.
            for (int n = in.U8(); n >= 0; --n)
                events.Send(host);
            break;
        case 2: {
            const int32_t frames = static_cast<int32_t>(std::min<int64_t>(in.U16() % 4100, budget));
            budget -= frames;
            FUZZ_CHECK(host.Process(frames), "processReplacing wrote samples that are not finite");
            break;
        }
        case 3: {
            const int32_t frames = static_cast<int32_t>(std::min<int64_t>(in.U16() % 4100, budget));
            budget -= frames;
            std::vector<float> left(frames, 0.25f), right(frames, 0.25f);
            float* outs[2] = {left.data(), right.data()};
            effect->process(effect, nullptr, outs, frames);
            for (int32_t i = 0; i < frames; ++i)
                FUZZ_CHECK(std::isfinite(left[i]) && std::isfinite(right[i]),
                           "process wrote samples that are not finite");
            break;
        }
        case 4: {
            const int32_t frames = static_cast<int32_t>(std::min<int64_t>(in.U16() % 4100, budget));
            budget -= frames;
            std::vector<double> left(frames), right(frames);
            double* outs[2] = {left.data(), right.data()};
            effect->processDoubleReplacing(effect, nullptr, outs, frames);
            FUZZ_CHECK(AllFinite(left) && AllFinite(right),
                       "processDoubleReplacing wrote samples that are not finite");
            break;
        }
        case 5:
            host.Dispatch(vst2::effMainsChanged, 0, in.U8() & 1);
            break;
        case 6: {
            const uint8_t choice = in.U8();
            const float rate = choice < 240 ? kRates[choice % std::size(kRates)] : in.F32();
            host.Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
            break;
        }
        case 7: {
            const uint8_t choice = in.U8();
            block = choice < 200 ? 1 + in.U16() % 2048 : in.I32();
            host.Dispatch(vst2::effSetBlockSize, 0, block);
            block = std::clamp(block, 1, PluginCore::kMaxBlockFrames);
            break;
        }
        default:
            SetTime(host, in);
            break;
        }
    }
    CheckStillPlays(host, "the event stream");
    return 0;
}

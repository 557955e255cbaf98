#pragma once
// A stand-in VST 2 instrument for the render tool's host-loop tests: it records what the host
// sends (events with their block positions, the transport, program, chunk and parameter calls)
// and plays a constant level (0.5 left, -0.25 right). The test reads the record through
// effVendorSpecific with index kFakeLogRequest. Built once as an instrument and once, with
// TARVO_FAKE_EFFECT, as an effect without the synth flag.

#include "host/Vst2Abi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fake {

static constexpr int32_t kFakeLogRequest = 0x4C6F6721; // 'Log!'
static constexpr int32_t kFakeId = 0x46616B65;         // 'Fake'
static constexpr int32_t kFakePrograms = 4;
static constexpr int32_t kFakeParams = 3;

struct ReceivedEvent {
    int64_t sample; // block start + offset
    int32_t offset;
    uint8_t status, data1, data2;
};

struct ProcessedBlock {
    int64_t start;
    int32_t frames;
    vst2::TimeRecord time; // as the host answered at the start of the block
    bool timeAnswered;
};

struct FakeLog {
    std::vector<ReceivedEvent> events;
    std::vector<ProcessedBlock> blocks;
    std::vector<std::string> calls; // "program 2", "chunk 1 5", "parameter 0 0.5", "name X", ...
    double sampleRate = 0;
    int32_t blockSize = 0;
};

} // namespace fake

#pragma once
#include <cstdint>

namespace tarvo {

// One short MIDI message, stamped with its sample offset inside the current block.
struct MidiMessage {
    int32_t offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// A system-exclusive dump; the bytes belong to the host and live only during the call.
struct SysExMessage {
    int32_t offset = 0;
    int32_t size = 0;
    const uint8_t* bytes = nullptr;
};

} // namespace tarvo

// Host chunks of any content through set-chunk (opcode 24): bank and program requests, from an
// ordinary host and from one whose vendor makes every request a program request. A refused chunk
// leaves no trace; an accepted one leaves only sane values in every program, and what the instance
// hands out afterwards loads again to the same values.
//
// Input: one control byte (bit 0: program request, bit 1: vendor "Native Instruments"), then the
// chunk.

#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

using namespace tarvo;
using namespace tarvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t control = in.U8();
    const std::vector<uint8_t> chunk = in.Rest();
    Host host(control & 2 ? "Native Instruments" : "Fuzz Host");
    host.Start();
    const int32_t index = control & 1 ? 1 : 0;

    const CoreState before = CoreState::Of(host.Core());
    const vst2::IntPtr result =
        host.Dispatch(vst2::effSetChunk, index, static_cast<vst2::IntPtr>(chunk.size()),
                      const_cast<uint8_t*>(chunk.data()));
    FUZZ_CHECK(result == 0 || result == 1, "set-chunk answered %ld", static_cast<long>(result));
    if (result == 0) {
        before.CheckUnchanged(host.Core(), "a refused chunk");
        return 0;
    }
    CheckLoadedProgramsSane(host, "an accepted chunk");

    void* out = nullptr;
    const vst2::IntPtr bytes = host.Dispatch(vst2::effGetChunk, index, 0, &out);
    FUZZ_CHECK(bytes > 0 && out, "no chunk handed out after an accepted one");
    const std::vector<uint8_t> again(static_cast<uint8_t*>(out),
                                     static_cast<uint8_t*>(out) + bytes);
    const CoreState handedOut = CoreState::Of(host.Core());
    FUZZ_CHECK(host.Dispatch(vst2::effSetChunk, index, bytes, const_cast<uint8_t*>(again.data())) ==
                   1,
               "the instance refuses its own chunk");
    const CoreState reloaded = CoreState::Of(host.Core());
    FUZZ_CHECK(std::memcmp(handedOut.values.data(), reloaded.values.data(),
                           handedOut.values.size() * sizeof(double)) == 0,
               "the instance's own chunk loads to other values");
    return 0;
}

// Parameter values as a host sends them: typed-in text (opcode 27), normalised values
// (setParameter) and the vendor-specific display of an arbitrary value. Whatever arrives, every
// parameter stays finite and inside its range; refused text and text that is no finite number
// change nothing.
//
// Input: a sequence of requests, each a parameter index byte (values past the parameter count
// reach past it), a kind byte and its data (a text up to a zero byte, or a float).

#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
// The text up to a zero byte (consumed) or the end of the input.
std::string TakeText(Bytes& in) {
    std::string text;
    while (!in.Empty()) {
        const char c = static_cast<char>(in.U8());
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// What a host's text means as a number, by the C library's reading.
bool IsFiniteNumberText(const std::string& text) {
    return std::isfinite(std::strtod(text.c_str(), nullptr));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host host;
    host.Start();
    PluginCore& core = host.Core();
    Bytes in(data, size);
    for (int request = 0; request < 64 && !in.Empty(); ++request) {
        const int32_t index = static_cast<int32_t>(in.U8()) - 8; // a few below 0 and past 103
        switch (in.U8() % 3) {
        case 0: {
            const std::string text = TakeText(in);
            const Parameter* p = core.ParamAt(index);
            const double before = p ? p->value : 0.0;
            const vst2::IntPtr result =
                host.Dispatch(vst2::effString2Parameter, index, 0, const_cast<char*>(text.c_str()));
            FUZZ_CHECK(result == 0 || result == 1, "text-to-parameter answered %ld",
                       static_cast<long>(result));
            if (p && (result == 0 || (p->displayTexts.empty() && !IsFiniteNumberText(text))))
                FUZZ_CHECK(std::memcmp(&before, &p->value, sizeof before) == 0,
                           "text '%s' changed parameter %d from %g to %g", text.c_str(), index,
                           before, p->value);
            break;
        }
        case 1:
            host.Effect()->setParameter(host.Effect(), index, in.F32());
            break;
        default: {
            char display[256] = {};
            host.Dispatch(vst2::effVendorSpecific, 7, index, display, in.F32());
            FUZZ_CHECK(std::memchr(display, '\0', sizeof display), "display text unterminated");
            break;
        }
        }
        CheckParametersSane(core, "a host's parameter request");
    }
    host.SendMidi(0x90, 60, 127);
    for (int block = 0; block < 4; ++block)
        FUZZ_CHECK(host.Process(512),
                   "parameters from the host render samples that are not finite");
    return 0;
}

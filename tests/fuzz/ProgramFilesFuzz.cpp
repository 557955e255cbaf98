// Program and bank files of any content through the core's loaders, and the factory bank reader
// over any image. A refused file leaves no trace; an accepted one leaves only sane values in every
// program, and a file saved afterwards loads again to the same values.
//
// Input: one control byte (0: program file, 1: bank file, 2: factory bank image; higher values
// wrap), then the file.

#include "tests/fuzz/FuzzSupport.h"

#include "core/ProgramFiles.h"

#include <cstdio>
#include <cstring>

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    return std::fclose(file) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const int kind = in.U8() % 3;
    const std::vector<uint8_t> file = in.Rest();
    const std::string path = PrivateHome() + (kind == 0 ? "/input.fxp" : "/input.fxb");
    FUZZ_CHECK(WriteFile(path, file), "cannot write %s", path.c_str());

    Host host;
    host.Start();
    PluginCore& core = host.Core();
    const CoreState before = CoreState::Of(core);
    bool loaded;
    switch (kind) {
    case 0:
        loaded = core.LoadProgramFile(path);
        break;
    case 1:
        loaded = core.LoadBankFile(path);
        break;
    default:
        loaded = LoadFactoryBankImage(core, file.data(), file.size());
        break;
    }
    if (!loaded) {
        before.CheckUnchanged(core, "a refused file");
        return 0;
    }
    CheckLoadedProgramsSane(host, "an accepted file");

    const std::string saved = PrivateHome() + "/saved.fxb";
    const bool program = kind == 0;
    FUZZ_CHECK(program ? core.SaveProgramFile(saved) : core.SaveBankFile(saved),
               "cannot save after an accepted file");
    const CoreState written = CoreState::Of(core);
    FUZZ_CHECK(program ? core.LoadProgramFile(saved) : core.LoadBankFile(saved),
               "the instance refuses its own file");
    const CoreState reloaded = CoreState::Of(core);
    FUZZ_CHECK(std::memcmp(written.values.data(), reloaded.values.data(),
                           written.values.size() * sizeof(double)) == 0,
               "the instance's own file loads to other values");
    return 0;
}

// Prints what a host sees of a VST 2 plug-in library: identity, parameters and programs.

#include "harness/HostInstance.h"

#include <cstdio>

// Exit status 2 for a wrong command line, 1 when the library cannot be opened or no instance comes
// of it, 0 after everything is printed.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PLUGIN-LIBRARY\n", argv[0]);
        return 2;
    }
    std::string error;
    auto library = harness::PluginLibrary::Open(argv[1], error);
    // When Open fails, Create is skipped and plugin stays null, so the one error string is printed
    // for a failure at either step.
    std::unique_ptr<harness::HostInstance> plugin;
    if (library)
        plugin = harness::HostInstance::Create(*library, {}, error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    plugin->Start();
    vst2::EffectRecord* e = plugin->Effect();
    const std::string name = plugin->GetText(vst2::effGetEffectName);
    const std::string vendor = plugin->GetText(vst2::effGetVendorString);
    const auto version = plugin->Dispatch(vst2::effGetVendorVersion);
    std::printf("%s by %s, version %ld (unique id 0x%08X, flags 0x%X)\n", name.c_str(),
                vendor.c_str(), static_cast<long>(version), static_cast<unsigned>(e->uniqueId),
                static_cast<unsigned>(e->flags));
    std::printf("%d inputs, %d outputs, %d parameters, %d programs\n", e->numInputs,
                e->numOutputs, e->numParams, e->numPrograms);
    // One line per parameter index: the name the plug-in gives for it and its current display
    // text, each asked for by index.
    for (int32_t i = 0; i < e->numParams; ++i) {
        std::printf("  parameter %3d  %-10s %s\n", i,
                    plugin->GetText(vst2::effGetParamName, i).c_str(),
                    plugin->GetText(vst2::effGetParamDisplay, i).c_str());
    }
    // Program names come back as a list and are printed with their position, counted from 0.
    const auto names = plugin->ProgramNames();
    for (size_t i = 0; i < names.size(); ++i)
        std::printf("  program %2zu  %s\n", i, names[i].c_str());
    return 0;
}

// The library's exported entry points. Hosts look these names up undecorated, with the C calling
// convention on every build.

#include "host/PluginFactory.h"
#include "host/Vst2Abi.h"

#if defined(_WIN32)
#define TARVO_EXPORT extern "C" __declspec(dllexport)
#else
#define TARVO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TARVO_EXPORT vst2::EffectRecord* TARVO_VST_CALL VSTPluginMain(vst2::HostCallback host) {
    return tarvo::CreatePluginInstance(host);
}

// Older hosts look for "main". A C++ program may not define a function of that name, so it is an
// assembler-level alias on ELF and an alias in the module-definition file on Windows.
#if !defined(_WIN32)
TARVO_EXPORT vst2::EffectRecord* MainEntryAlias(vst2::HostCallback host) __asm__("main");
TARVO_EXPORT vst2::EffectRecord* MainEntryAlias(vst2::HostCallback host) {
    return tarvo::CreatePluginInstance(host);
}
#endif

#pragma once
// Loads a VST 2 plug-in library and finds its entry point, as a host does.

#include "host/Vst2Abi.h"

#include <memory>
#include <string>

namespace harness {

class PluginLibrary {
public:
    // Null with a readable reason in `error` when the file cannot be loaded or exports neither
    // "VSTPluginMain" nor "main".
    static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    vst2::PluginMainProc Entry() const { return entry_; }
    const std::string& Path() const { return path_; }

private:
    PluginLibrary() = default;
    void* handle_ = nullptr;
    vst2::PluginMainProc entry_ = nullptr;
    std::string path_;
};

} // namespace harness

/*
 * Loads a plug-in shared library on Windows or POSIX, looks up its VST 2 entry point, and unloads
 * the library when the PluginLibrary is destroyed. Open fails with a reason in error when the
 * library cannot be loaded or exports no entry point.
 */
#include "PluginLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace harness {

namespace {
#if defined(_WIN32)
std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // n counts the terminator, so the string is sized n - 1; an empty or failed conversion gives
    // an empty string.
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    return wide;
}
#endif
} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string& error) {
    std::unique_ptr<PluginLibrary> library(new PluginLibrary());
    library->path_ = path;
#if defined(_WIN32)
    // Under wine the build hands us Unix paths; drive Z: maps the Unix root.
    std::string native = path;
    // e.g. "/tmp/p.dll" becomes "Z:/tmp/p.dll".
    if (!native.empty() && native[0] == '/')
        native = "Z:" + native;
    HMODULE module = LoadLibraryW(Widen(native).c_str());
    if (!module) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    library->handle_ = module;
    // VSTPluginMain is tried first, then the older name main.
    FARPROC entry = GetProcAddress(module, "VSTPluginMain");
    if (!entry)
        entry = GetProcAddress(module, "main");
    library->entry_ = reinterpret_cast<vst2::PluginMainProc>(reinterpret_cast<void*>(entry));
#else
    // RTLD_NOW resolves every symbol at load, so unresolved symbols fail here; RTLD_LOCAL keeps
    // the library's symbols out of the global namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    library->handle_ = handle;
    void* entry = dlsym(handle, "VSTPluginMain");
    if (!entry)
        entry = dlsym(handle, "main");
    library->entry_ = reinterpret_cast<vst2::PluginMainProc>(entry);
#endif
    if (!library->entry_) {
        error = path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
        // Returning null destroys library, whose destructor unloads the handle already opened.
        return nullptr;
    }
    return library;
}

PluginLibrary::~PluginLibrary() {
    if (!handle_)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

} // namespace harness

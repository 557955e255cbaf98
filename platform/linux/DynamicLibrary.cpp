#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace tarvo::platform {

bool DynamicLibrary::Open(const std::filesystem::path& path) {
    Close();
    // Only a full path: a bare name would be searched for along the loader's search path.
    if (path.empty() || !path.is_absolute())
        return false;
    // Local binding keeps the library's exports from resolving anyone else's symbols.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

DynamicLibrary::Symbol DynamicLibrary::FindSymbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<Symbol>(dlsym(handle_, name));
}

void DynamicLibrary::Close() {
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

} // namespace tarvo::platform

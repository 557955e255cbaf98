#pragma once
// A shared library opened at run time by its path. Portable code uses this instead of the
// operating system's loader calls, so no loader header reaches it.

#include <filesystem>

namespace tarvo::platform {

class DynamicLibrary {
public:
    // Any exported function, to be cast to its real type by the caller who knows it.
    using Symbol = void (*)();

    DynamicLibrary() = default;
    ~DynamicLibrary() { Close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads exactly the file named by a full path (nothing is searched for). Closes any library
    // held before. Returns false, holding nothing, when the file is missing or will not load.
    bool Open(const std::filesystem::path& path);
    // Null when nothing is open or the name is not exported.
    Symbol FindSymbol(const char* name) const;
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

} // namespace tarvo::platform

/*
 * TempFolder makes a unique directory with mkdtemp and deletes it in its destructor. FreshUser
 * owns one TempFolder, creates a "home" subfolder in it, records HOME and XDG_CONFIG_HOME before
 * changing them, and puts each back in its destructor. The free helpers read or write a whole file
 * in binary mode, so bytes and line endings pass through unchanged. Neither class can be copied,
 * since a copy would delete the folder or restore the environment a second time.
 */
#pragma once
// A fresh folder per test, removed with everything in it at the end, and a fresh per-user
// environment (HOME, XDG_CONFIG_HOME) so the user's real configuration never leaks into a test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvo::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // `pattern`; when it fails it returns null and path_ stays empty.
        if (char* made = ::mkdtemp(pattern.data()))
            path_ = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing, which would terminate the
        // program from inside a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Points HOME and XDG_CONFIG_HOME into a temporary folder for the lifetime of the object.
class FreshUser {
public:
    // home_ is built from folder_.Path(), so folder_ must stay declared before home_ for the
    // folder to exist when this initializer runs.
    FreshUser() : home_(folder_.Path() / "home") {
        std::filesystem::create_directories(home_);
        // Both values are recorded before anything is changed, so the destructor restores what the
        // process had rather than this object's own settings.
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    ~FreshUser() {
        // `had` tells an unset variable apart from one set to the empty string, so an unset
        // variable goes back to being unset.
        for (const auto& [name, value, had] : saved_) {
            if (had)
                ::setenv(name.c_str(), value.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    FreshUser(const FreshUser&) = delete;
    FreshUser& operator=(const FreshUser&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    const std::filesystem::path& Root() const { return folder_.Path(); }
    void SetConfigHome(const std::filesystem::path& path) {
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    void Save(const char* name) {
        const char* value = std::getenv(name);
        // The value is copied into a string because the pointer from getenv may not outlive a
        // later setenv on the same name.
        saved_.push_back({name, value ? value : "", value != nullptr});
    }

    TempFolder folder_;
    std::filesystem::path home_;
    std::vector<Saved> saved_;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace tarvo::test

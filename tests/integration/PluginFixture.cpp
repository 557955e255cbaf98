/*
 * Supplies what PluginTest relies on. A global test environment points HOME and XDG_CONFIG_HOME at
 * a new temporary directory for the whole run. The plug-in library is resolved and loaded once per
 * process, and NewInstance creates host instances on that library.
 */
#include "PluginFixture.h"

#include <cstdlib>
#include <filesystem>

namespace tarvo_test {

namespace {
// Per-user settings of the plug-in must never leak between test runs or into the user's own.
class FreshHome : public ::testing::Environment {
public:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The name combines a random number with this object's address, so separate runs are
        // unlikely to share a directory.
        dir_ = fs::temp_directory_path() / ("tarvo-home-" + std::to_string(std::rand()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(dir_);
        const std::string home = dir_.string();
#if defined(_WIN32)
        _putenv_s("HOME", home.c_str());
        _putenv_s("XDG_CONFIG_HOME", (home + "/config").c_str());
#else
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
#endif
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::filesystem::path dir_;
};
// Registering during static initialisation makes gtest call SetUp before the first test and
// TearDown after the last; gtest owns the environment from here on.
const auto* const kFreshHome = ::testing::AddGlobalTestEnvironment(new FreshHome);
} // namespace

const std::string& PluginPath() {
    static const std::string path = [] {
        const char* fromEnvironment = std::getenv("TARVO_PLUGIN");
        return std::string(fromEnvironment && *fromEnvironment ? fromEnvironment
                                                               : TARVO_PLUGIN_PATH);
    }();
    return path;
}

harness::PluginLibrary& Library() {
    // The library is loaded on first use and kept until exit; a load failure aborts the whole run,
    // since no test could go on without it.
    static std::unique_ptr<harness::PluginLibrary> library = [] {
        std::string error;
        auto loaded = harness::PluginLibrary::Open(PluginPath(), error);
        if (!loaded) {
            ADD_FAILURE() << error;
            std::abort();
        }
        return loaded;
    }();
    return *library;
}

std::unique_ptr<harness::HostInstance> NewInstance(harness::HostOptions options) {
    std::string error;
    auto instance = harness::HostInstance::Create(Library(), std::move(options), error);
    // A failed creation is recorded, but the null pointer is still returned, and PluginTest::SetUp
    // asserts on it.
    EXPECT_TRUE(instance) << error;
    return instance;
}

} // namespace tarvo_test

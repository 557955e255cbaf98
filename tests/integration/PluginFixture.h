#pragma once
// Integration tests reach the plug-in only through its library's exported entry point, as a host.

#include "harness/HostInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvo_test {

// The library under test: TARVO_PLUGIN in the environment, else the one this build made.
const std::string& PluginPath();
harness::PluginLibrary& Library();

std::unique_ptr<harness::HostInstance> NewInstance(harness::HostOptions options = {});

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = NewInstance();
        ASSERT_TRUE(plugin);
        plugin->Start();
    }
    std::unique_ptr<harness::HostInstance> plugin;
};

} // namespace tarvo_test

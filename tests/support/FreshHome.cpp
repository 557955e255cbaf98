// Every instrument instance reads and may create the per-user configuration file. So that no unit
// test ever touches the real user's files, the whole test program runs with HOME and
// XDG_CONFIG_HOME pointing into a temporary folder, removed at the end. Tests that need a clean
// account of their own still use FreshUser.

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class FreshHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { user_ = std::make_unique<tarvo::test::FreshUser>(); }
    void TearDown() override { user_.reset(); }

private:
    std::unique_ptr<tarvo::test::FreshUser> user_;
};

[[maybe_unused]] ::testing::Environment* const kFreshHome =
    ::testing::AddGlobalTestEnvironment(new FreshHomeEnvironment);
} // namespace

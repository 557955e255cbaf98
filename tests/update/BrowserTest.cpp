/*
 * These tests are for non-Windows systems only. IsPlainWebAddress is checked as a filter, and
 * OpenInBrowser is checked by putting a script named xdg-open first on PATH. The script writes its
 * argument count and arguments to a file, then sleeps, so a test can tell whether the caller
 * waited and whether the address arrived as one untouched argument. The fixture saves PATH in
 * SetUp and restores it in TearDown.
 */
#if !defined(_WIN32)

#include "platform/Browser.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using tarvo::platform::IsPlainWebAddress;
using tarvo::platform::OpenInBrowser;
using tarvo::test::ReadText;
using tarvo::test::TempFolder;
using tarvo::test::WriteText;

namespace {

TEST(Browser, OnlyPlainWebAddressesReachTheSystem) {
    for (const char* good : {"http://www.example.com/", "HTTPS://example.com/a?b=c&d=%20",
                             "http://127.0.0.1:8080/music/vst.html"})
        EXPECT_TRUE(IsPlainWebAddress(good)) << good;
    // Each string must be rejected: no scheme, a bare scheme, a non-web scheme, a leading dash
    // that a launcher could read as an option, embedded or leading whitespace, and a newline.
    for (const char* bad : {"", "http://", "www.example.com", "ftp://example.com/",
                            "file:///etc/passwd", "-http://x/", "http://a b/", "http://a\nb/",
                            "javascript:alert(1)", " http://example.com/"})
        EXPECT_FALSE(IsPlainWebAddress(bad)) << bad;
    // An otherwise valid address over four thousand characters long must also be rejected.
    EXPECT_FALSE(IsPlainWebAddress("http://x/" + std::string(4096, 'a')));
}

// Puts a stand-in launcher first on PATH that writes down its arguments and then lingers, as a
// browser would.
class BrowserLaunch : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // hadPath_ keeps an unset PATH apart from an empty one, so TearDown can restore either.
        hadPath_ = path != nullptr;
        oldPath_ = hadPath_ ? path : "";
    }
    void TearDown() override {
        if (hadPath_)
            setenv("PATH", oldPath_.c_str(), 1);
        else
            unsetenv("PATH");
    }
    void InstallLauncher() {
        // The script writes to args.part and then renames it to args. A rename within one folder
        // is atomic, so WaitForArguments never sees a half-written file. The first line written is
        // $#, the argument count, and `sleep 1` keeps the launcher alive well past the caller's
        // return.
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" \"$@\" > '" +
                                   (folder_ / "args.part") + "'\nmv '" + (folder_ / "args.part") +
                                   "' '" + (folder_ / "args") + "'\nsleep 1\n";
        WriteText(folder_.Path() / "xdg-open", script);
        // owner_all gives the owner read, write and execute permission; without execute the
        // launcher cannot be run from PATH.
        std::filesystem::permissions(folder_.Path() / "xdg-open",
                                     std::filesystem::perms::owner_all);
        // /usr/bin and /bin follow the test folder so the script can still find mv and sleep.
        setenv("PATH", (folder_.Path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    std::string WaitForArguments() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls every 10 ms for up to 5 s. On timeout ReadText returns an empty string, so the
        // expectation fails instead of the test hanging.
        while (!std::filesystem::exists(folder_.Path() / "args") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadText(folder_.Path() / "args");
    }

    TempFolder folder_;
    bool hadPath_ = false;
    std::string oldPath_;
};

TEST_F(BrowserLaunch, StartsTheLauncherWithTheAddressAndDoesNotWait) {
    InstallLauncher();
    // The quotes, $(x) and & would be changed by any shell, so getting them back verbatim shows no
    // shell parsed the address.
    const std::string address = "http://127.0.0.1/music/vst.html?a=1&b='$(x)'";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(OpenInBrowser(address));
    // 800 ms is below the launcher's one-second sleep, so a call that waited for it fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800))
        << "waited for the launcher";
    // One argument, passed through untouched by any shell.
    EXPECT_EQ(WaitForArguments(), "1\n" + address + "\n");
    // The launcher was handed to init: nothing of ours is left to reap.
    errno = 0;
    // With WNOHANG, ECHILD means this process has no children at all, running or finished.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(BrowserLaunch, RefusesWhatItCannotOrMustNotOpen) {
    InstallLauncher();
    EXPECT_FALSE(OpenInBrowser("--help"));
    // Both are refused by the address check, so the launcher never runs and no args file appears.
    EXPECT_FALSE(OpenInBrowser("/etc/passwd"));
    std::filesystem::create_directory(folder_.Path() / "empty");
    // PATH now holds only an empty folder, so no launcher can be found and the call must report
    // failure.
    setenv("PATH", (folder_.Path() / "empty").c_str(), 1); // no launcher there
    EXPECT_FALSE(OpenInBrowser("http://127.0.0.1/"));
    // The pause gives a wrongly started launcher time to write its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "args"));
}

} // namespace

#endif

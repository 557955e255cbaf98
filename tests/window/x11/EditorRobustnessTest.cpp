// What a host or an X server can do to an open editor: the host destroying its window under an
// open menu, the server going away. The host process must go on, and nothing of ours may stay.

#include "WindowHost.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tarvo_x11_test {
namespace {

using EditorRobustness = WindowHostTest;

TEST_F(EditorRobustness, AHostDestroyingItsWindowUnderAnOpenMenuLeavesNothingBehind) {
    const Window host = MakeHostWindow();
    auto plugin = NewInstance();
    const int descriptors = OpenDescriptorCount();
    ASSERT_TRUE(OpenEditor(*plugin, host));
    Pump(60ms);
    const int number[2] = {RootX(host, 172), RootY(host, 468)};

    ASSERT_TRUE(RunUser([&](User& user) {
        user.Click(number[0], number[1]);
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (MenuWindows(user.display()).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(MenuWindows(user.display()).size(), 1u);
        // The host's window goes, and our editor window with it.
        XDestroyWindow(user.display(), host);
        XSync(user.display(), False);
    }));
    // The next idle call finds the window gone and lets go of everything.
    EXPECT_TRUE(PumpUntil([&] { return OpenDescriptorCount() == descriptors; }));
    EXPECT_TRUE(MenuWindows(display_).empty());
    EXPECT_EQ(plugin->Dispatch(vst2::effGetProgram), 0);

    // The host closes the editor afterwards, then opens it in a new window.
    EXPECT_EQ(plugin->Dispatch(vst2::effEditClose), 1);
    const Window second = MakeHostWindow();
    ASSERT_TRUE(OpenEditor(*plugin, second));
    EXPECT_TRUE(ShowsProgram(second, 0));
    plugin->Dispatch(vst2::effEditClose);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// An X server of the test's own, so it can be stopped.
class PrivateServer {
public:
    PrivateServer() {
        int report[2];
        if (pipe(report) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(report[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen",
                  "0", "1280x1024x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(report[1]);
        char number[16] = {};
        ssize_t got = 0;
        size_t total = 0;
        while (total + 1 < sizeof number &&
               (got = read(report[0], number + total, sizeof number - 1 - total)) > 0) {
            total += static_cast<size_t>(got);
            if (number[total - 1] == '\n')
                break;
        }
        close(report[0]);
        if (total > 0)
            name_ = ":" + std::string(number, total - (number[total - 1] == '\n' ? 1 : 0));
    }
    ~PrivateServer() { Stop(); }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

void IgnoreLostServer(Display*, void*) {}
int ReportLostServer(Display*) { return 0; }

TEST_F(EditorRobustness, AServerThatGoesAwayUnderAnOpenMenuLeavesTheHostRunning) {
    PrivateServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    // The host itself must survive its own connections' loss too: Xlib's default handler for a
    // lost server ends the process.
    const XIOErrorHandler hostHandler = XSetIOErrorHandler(&ReportLostServer);
    Display* own = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(own, nullptr);
    XSetIOErrorExitHandler(own, &IgnoreLostServer, nullptr);
    const Window window =
        XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1096, 586, 0, 0, 0);
    XMapWindow(own, window);
    XSync(own, False);

    setenv("DISPLAY", server.Name().c_str(), 1);
    auto plugin = NewInstance();
    const int descriptors = OpenDescriptorCount();
    ASSERT_TRUE(OpenEditor(*plugin, window));
    Pump(100ms);
    EXPECT_EQ(OpenDescriptorCount(), descriptors + 1);

    // The user opens the program menu; the server goes while it is open.
    std::atomic<bool> finished{false};
    bool menuSeen = false;
    std::thread user([&] {
        Display* display = XOpenDisplay(server.Name().c_str());
        if (display) {
            XSetIOErrorExitHandler(display, &IgnoreLostServer, nullptr);
            User person(display);
            person.Click(172, 468);
            const auto end = std::chrono::steady_clock::now() + 3s;
            while (!menuSeen && std::chrono::steady_clock::now() < end) {
                menuSeen = !MenuWindows(display).empty();
                std::this_thread::sleep_for(10ms);
            }
            server.Stop();
            XCloseDisplay(display);
        }
        finished = true;
    });
    const bool ended = PumpUntil([&] { return finished.load(); }, 10s);
    user.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(menuSeen);

    // Still here: the editor found its connection dead and closed it.
    EXPECT_TRUE(PumpUntil([&] { return OpenDescriptorCount() == descriptors; }))
        << "the editor's connection stayed open";
    EXPECT_EQ(plugin->Dispatch(vst2::effEditClose), 1);
    EXPECT_EQ(plugin->Dispatch(vst2::effEditOpen, 0, 0,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(window))),
              0);
    plugin->Dispatch(vst2::effEditIdle);
    plugin.reset();
    pumped_.clear();
    XCloseDisplay(own);
    EXPECT_EQ(OpenDescriptorCount(), descriptors - 1);
    XSetIOErrorHandler(hostHandler);
}

} // namespace
} // namespace tarvo_x11_test

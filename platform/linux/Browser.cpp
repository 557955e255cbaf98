#include "platform/Browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tarvo::platform {

namespace {

// Full path of `program` in the absolute folders of PATH, or empty. Relative entries are passed
// over: the host's current folder is no place to pick a program from.
std::string FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view folders =
        path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            candidate += '/';
            candidate += program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        folders.remove_prefix(colon + 1);
    }
}

// The grandchild: becomes the launcher. The host may run other threads, so from fork to exec only
// async-signal-safe calls are made, on data prepared before the fork.
[[noreturn]] void RunLauncher(const char* program, char* const argv[], int reportFd) {
    setsid(); // no terminal signals from the host's session
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr); // a host's "ignore" would survive the exec
    sigaction(SIGCHLD, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull > 0)
        dup2(devNull, STDIN_FILENO);
    // None of the host's open files go to the browser; the report pipe closes at the exec itself.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        if (reportFd > 3)
            close_range(3, static_cast<unsigned>(reportFd) - 1, 0);
        close_range(static_cast<unsigned>(reportFd) + 1, ~0U, 0);
    }
    execve(program, argv, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
    _exit(127);
}

} // namespace

bool OpenInBrowser(const std::string& address) {
    if (!IsPlainWebAddress(address))
        return false;
    const std::string program = FindOnPath("xdg-open");
    if (program.empty())
        return false;
    char name[] = "xdg-open";
    std::string argument = address;
    char* const argv[] = {name, argument.data(), nullptr};

    // The launcher writes errno here when its exec fails; the pipe closing without a word means
    // the exec went through.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Double fork: the launcher's parent exits at once and is reaped below, so the launcher is
    // adopted by init and never lingers as our zombie, and we never wait for the browser.
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild == 0)
            RunLauncher(program.c_str(), argv, report[1]);
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD or reaps every child itself leaves us no status (ECHILD); the
    // pipe still tells whether the launcher started.
    const bool forked = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);

    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return forked && got == 0;
}

} // namespace tarvo::platform

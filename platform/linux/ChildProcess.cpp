/*
 * Runs a helper program without a shell and lets the caller poll it instead of blocking. Start
 * spawns the program with its standard output on a pipe and keeps the non-blocking read end in
 * output_. ReadOutput drains that pipe into text_, and CheckExited reaps the child without
 * waiting. Stop ends a child that still runs and closes the pipe; Start and the destructor both
 * call it, so one object can be started again. Done needs both exited_ set and output_ closed, so
 * callers must keep calling ReadOutput and CheckExited until both hold.
 */
#include "platform/linux/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tarvo::platform::x11 {

namespace {
constexpr auto kStopGrace = std::chrono::milliseconds(1000);
constexpr auto kStopPoll = std::chrono::milliseconds(10);
} // namespace

// PATH is walked entry by entry, with the default list used when it is unset or empty. For PATH
// "bin::/usr/bin", "bin" and the empty entry are skipped and "/usr/bin/<program>" is tried.
std::string FindProgram(std::string_view program) {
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
        // The last entry has no colon after it, so it is tried before the search gives up.
        if (colon == std::string_view::npos)
            return {};
        folders.remove_prefix(colon + 1);
    }
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& arguments) {
    // Ending any earlier child first, and clearing its text and status, makes Output and
    // ExitStatus describe only the new run.
    Stop();
    text_.clear();
    exitStatus_.reset();
    int pipeEnds[2];
    // Both ends are close-on-exec so other children of the host never inherit them. The child
    // still gets the write end as stdout, because dup2 clears the flag on the copy.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;

    // argv points into `words`, so `words` must live until posix_spawn returns; argv[0] is the
    // path itself.
    std::vector<std::string> words;
    words.push_back(path);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // GTK and KDE chatter on standard error; the host's log is not the place for it.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // None of the host's open files (sockets, audio devices) go to the dialog.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The mask and the signal dispositions survive exec, so a host that blocks or ignores these
    // signals would otherwise pass that on to the dialog.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so `path` must name the file, as FindProgram returns it.
    const int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its write end whatever the result, so the read end sees end-of-file once
    // the child closes its stdout.
    close(pipeEnds[1]);
    if (result != 0) {
        close(pipeEnds[0]);
        return false;
    }
    pid_ = pid;
    exited_ = false;
    output_ = pipeEnds[0];
    // Non-blocking, so ReadOutput stops at EAGAIN instead of waiting for more.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    return true;
}

void ChildProcess::ReadOutput() {
    if (output_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got > 0) {
            // The pipe is read to the end even past the cap, so the child never stalls on a full
            // pipe. With 65000 bytes held and 4096 read, room is 536 and only 536 are kept; later
            // reads keep nothing.
            const size_t room = kMaxOutputBytes - std::min(kMaxOutputBytes, text_.size());
            text_.append(buffer, std::min(room, static_cast<size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        close(output_); // the end of the output, or an error that ends it
        output_ = -1;
        return;
    }
}

// A WNOHANG result of 0 means the child still runs. Any other failure, such as ECHILD, counts as
// exited with no status. A child killed by a signal also leaves exitStatus_ empty.
bool ChildProcess::CheckExited() {
    if (exited_)
        return true;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid_, &status, WNOHANG);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0)
        return false;
    exited_ = true;
    pid_ = -1;
    if (waited > 0 && WIFEXITED(status))
        exitStatus_ = WEXITSTATUS(status);
    return true;
}

// exited_ starts true, so on an object never started this only closes the pipe. The child gets one
// second, checked every 10 ms, before SIGKILL; the blocking waitpid then reaps it so it never
// lingers as a zombie.
void ChildProcess::Stop() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        while (!CheckExited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kStopPoll);
        if (!exited_) {
            kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            exited_ = true;
            pid_ = -1;
        }
    }
    // Unread output is dropped here; what text_ already holds stays.
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

} // namespace tarvo::platform::x11

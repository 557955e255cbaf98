#pragma once
// A helper program run without a shell (posix_spawn), its standard output read through a pipe:
// the desktop dialog tools of the X11 editor. The child gets /dev/null for input and errors,
// none of the host's other open files, default signal handling and an empty signal mask.
//
// Threads: the thread that started it (the host's UI thread).

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::platform::x11 {

// Full path of `program` in the absolute folders of PATH, or empty. Relative entries are passed
// over: the host's current folder is no place to pick a program from.
std::string FindProgram(std::string_view program);

class ChildProcess {
public:
    static constexpr size_t kMaxOutputBytes = 64 * 1024; // more is dropped

    ChildProcess() = default;
    ~ChildProcess(); // a child still running is ended (SIGTERM, then SIGKILL) and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `arguments` without the program name. False when it could not be started.
    bool Start(const std::string& path, const std::vector<std::string>& arguments);
    // The read end of the output pipe while it is open, else -1.
    int OutputDescriptor() const { return output_; }
    // Reads what is there without blocking; closes the pipe at its end.
    void ReadOutput();
    // Reaps the child if it has ended. True once it has (or can no longer be waited for).
    bool CheckExited();
    // Ended and its output read to the end.
    bool Done() const { return exited_ && output_ < 0; }
    // The exit status, when the child exited normally and we could collect it (a host that reaps
    // every child itself, or ignores SIGCHLD, leaves us none).
    std::optional<int> ExitStatus() const { return exitStatus_; }
    const std::string& Output() const { return text_; }
    // Ends a child that still runs and waits for it.
    void Stop();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = true;
    std::optional<int> exitStatus_;
    std::string text_;
};

} // namespace tarvo::platform::x11

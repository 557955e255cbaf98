#pragma once
// The editor's own connection to the X server, and Xlib's error reporting tamed for it.
//
// Xlib's default handlers end the process on any protocol error and on a lost server. A plug-in
// must never do that to its host, so while one of our calls runs, handlers are in place that
// record the errors of our connections and pass the errors of every other connection (the
// host's) on to whatever handlers were installed before. A lost server marks the connection dead;
// with libX11 1.7 or later its per-connection exit handler keeps Xlib from exiting.
//
// Threads: a connection belongs to the thread that opened it (the host's UI thread). Traps may
// be nested and may be alive on several threads at once, each on its own connection.

#include <X11/Xlib.h>

#include <atomic>
#include <memory>

namespace tarvo::platform::x11 {

class Connection {
public:
    // Our connection to the display named by DISPLAY; null when there is none or it refuses us.
    static std::unique_ptr<Connection> Open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    // The server went away (or the socket broke): nothing sent from now on arrives, nothing more
    // will be received. Close it.
    bool Dead() const { return dead_.load(std::memory_order_acquire); }
    // Protocol errors recorded on this connection so far.
    unsigned long ErrorCount() const { return errors_.load(std::memory_order_acquire); }
    // The code of the last recorded protocol error (BadWindow, BadMatch...), 0 before any.
    int LastErrorCode() const { return lastErrorCode_.load(std::memory_order_acquire); }

private:
    friend struct ConnectionRegistry;
    explicit Connection(Display* display) : display_(display) {}

    Display* display_;
    std::atomic<bool> dead_{false};
    std::atomic<unsigned long> errors_{0};
    std::atomic<int> lastErrorCode_{0};
};

// Recording handlers installed for the trap's lifetime (see above). Put one around every batch
// of calls on a connection: errors are only ever reported from inside Xlib calls.
class ErrorTrap {
public:
    explicit ErrorTrap(Connection& connection);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether a protocol error arrived since the trap was set, or the connection died. Errors of
    // requests the server has not answered yet are not known: use SyncFailed for those.
    bool Failed() const;
    // Waits until the server has handled everything sent so far, then Failed().
    bool SyncFailed();

private:
    Connection& connection_;
    unsigned long errorsBefore_;
};

// Xlib's handlers are process-wide; these count how many of our traps hold them (tests).
int ActiveTrapCount();

} // namespace tarvo::platform::x11

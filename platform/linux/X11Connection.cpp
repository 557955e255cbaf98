#include "platform/linux/X11Connection.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tarvo::platform::x11 {

// Our open connections and the handlers we displaced, behind one lock. Xlib calls the handlers
// without holding any lock of ours, so taking it there cannot deadlock.
struct ConnectionRegistry {
    std::mutex lock;
    std::vector<Connection*> connections;
    int traps = 0;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIoError = nullptr;

    static ConnectionRegistry& Get() {
        static ConnectionRegistry registry;
        return registry;
    }

    Connection* FindLocked(Display* display) const {
        for (Connection* connection : connections)
            if (connection->display_ == display)
                return connection;
        return nullptr;
    }

    static int OnProtocolError(Display* display, XErrorEvent* event);
    static int OnIoError(Display* display);
    static void OnIoExit(Display* display, void* connection);

    void InstallLocked() {
        if (traps++ > 0)
            return;
        previousError = XSetErrorHandler(&OnProtocolError);
        previousIoError = XSetIOErrorHandler(&OnIoError);
    }

    void UninstallLocked() {
        if (--traps > 0)
            return;
        // Someone who installed a handler after us keeps theirs.
        const XErrorHandler current = XSetErrorHandler(previousError);
        if (current != &OnProtocolError)
            XSetErrorHandler(current);
        const XIOErrorHandler currentIo = XSetIOErrorHandler(previousIoError);
        if (currentIo != &OnIoError)
            XSetIOErrorHandler(currentIo);
        previousError = nullptr;
        previousIoError = nullptr;
    }
};

int ConnectionRegistry::OnProtocolError(Display* display, XErrorEvent* event) {
    XErrorHandler forward = nullptr;
    {
        ConnectionRegistry& registry = Get();
        std::lock_guard<std::mutex> hold(registry.lock);
        if (Connection* connection = registry.FindLocked(display)) {
            connection->lastErrorCode_.store(event->error_code, std::memory_order_release);
            connection->errors_.fetch_add(1, std::memory_order_acq_rel);
            return 0;
        }
        forward = registry.previousError;
    }
    return forward ? forward(display, event) : 0;
}

int ConnectionRegistry::OnIoError(Display* display) {
    XIOErrorHandler forward = nullptr;
    {
        ConnectionRegistry& registry = Get();
        std::lock_guard<std::mutex> hold(registry.lock);
        if (Connection* connection = registry.FindLocked(display)) {
            connection->dead_.store(true, std::memory_order_release);
            // Xlib goes on to the connection's exit handler, which is ours and returns.
            return 0;
        }
        forward = registry.previousIoError;
    }
    return forward ? forward(display) : 0;
}

void ConnectionRegistry::OnIoExit(Display*, void* connection) {
    static_cast<Connection*>(connection)->dead_.store(true, std::memory_order_release);
}

std::unique_ptr<Connection> Connection::Open() {
    // A missing or wrong DISPLAY, or a server that refuses us, ends here without any handler.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<Connection> connection(new Connection(display));
    {
        ConnectionRegistry& registry = ConnectionRegistry::Get();
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.connections.push_back(connection.get());
    }
#ifdef TARVO_HAVE_X_IO_EXIT_HANDLER
    // Without it (libX11 before 1.7) a lost server still ends the process after our handler.
    XSetIOErrorExitHandler(display, &ConnectionRegistry::OnIoExit, connection.get());
#endif
    return connection;
}

Connection::~Connection() {
    ConnectionRegistry& registry = ConnectionRegistry::Get();
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.InstallLocked();
    }
    // Closing waits for the server's last answers, which may still carry errors for us; after a
    // lost server it only frees the client's side.
    XCloseDisplay(display_);
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.connections.erase(
        std::remove(registry.connections.begin(), registry.connections.end(), this),
        registry.connections.end());
    registry.UninstallLocked();
}

ErrorTrap::ErrorTrap(Connection& connection)
    : connection_(connection), errorsBefore_(connection.ErrorCount()) {
    ConnectionRegistry& registry = ConnectionRegistry::Get();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.InstallLocked();
}

ErrorTrap::~ErrorTrap() {
    ConnectionRegistry& registry = ConnectionRegistry::Get();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.UninstallLocked();
}

bool ErrorTrap::Failed() const {
    return connection_.Dead() || connection_.ErrorCount() != errorsBefore_;
}

bool ErrorTrap::SyncFailed() {
    if (!connection_.Dead())
        XSync(connection_.display(), False);
    return Failed();
}

int ActiveTrapCount() {
    ConnectionRegistry& registry = ConnectionRegistry::Get();
    std::lock_guard<std::mutex> hold(registry.lock);
    return registry.traps;
}

} // namespace tarvo::platform::x11

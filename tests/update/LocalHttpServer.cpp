/*
 * Each LocalHttpServer binds a loopback socket on a port the kernel picks, listens with a backlog
 * of one, and starts a thread running Serve. Serve waits up to 5 s for one connection and reads
 * until the end of the headers, the byte cap or 5 s of silence. It then sends the reply or holds
 * the line. Request() and the destructor both join that thread, so request_ is read only after the
 * thread has stopped writing it.
 */
#if !defined(_WIN32)

#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tarvo::test {

namespace {

constexpr int kAcceptWaitMs = 5000;
constexpr int kExchangeWaitMs = 5000;
constexpr size_t kMaxRequestBytes = 8192;

// A TCP socket bound to an ephemeral port of 127.0.0.1.
int BoundLoopbackSocket(int& port) {
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs the process runs with
    // exec.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool WaitReadable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    // Returns false on timeout or error; true means the descriptor is readable or has a pending
    // event.
    return poll(&entry, 1, ms) > 0;
}

} // namespace

LocalHttpServer LocalHttpServer::Answering(std::string reply) {
    // The move constructor is deleted, so returning a prvalue here depends on C++17 guaranteed
    // copy elision.
    return LocalHttpServer(std::move(reply), false);
}

LocalHttpServer LocalHttpServer::Silent() { return LocalHttpServer({}, true); }

LocalHttpServer::LocalHttpServer(std::string reply, bool silent)
    : reply_(std::move(reply)), silent_(silent) {
    listener_ = BoundLoopbackSocket(port_);
    if (listen(listener_, 1) != 0) {
        close(listener_);
        throw std::runtime_error("listen failed");
    }
    // The thread starts last because Serve reads listener_ and port_. It captures `this`, which
    // stays valid because the object can never be moved.
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The join comes before close so Serve never polls or accepts on a closed descriptor.
    if (thread_.joinable())
        thread_.join();
    close(listener_);
}

std::string LocalHttpServer::Request() {
    if (thread_.joinable())
        thread_.join();
    return request_;
}

void LocalHttpServer::Serve() {
    if (!WaitReadable(listener_, kAcceptWaitMs))
        return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    char buffer[1024];
    // The loop stops at the blank line ending the headers, at 8192 bytes, on idle timeout, or when
    // the peer closes. Any request body is not waited for.
    while (request_.find("\r\n\r\n") == std::string::npos && request_.size() < kMaxRequestBytes &&
           WaitReadable(connection, kExchangeWaitMs)) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request_.append(buffer, static_cast<size_t>(got));
    }
    if (silent_) {
        // Hold the line until the client hangs up (or the bound passes).
        while (WaitReadable(connection, kExchangeWaitMs) &&
               recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
    } else {
        size_t sent = 0;
        while (sent < reply_.size()) {
            const ssize_t n =
                send(connection, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        // Half-closing sends end-of-stream, so a client reading a reply without Content-Length
        // sees where the body ends.
        shutdown(connection, SHUT_WR);
    }
    close(connection);
}

// The socket is bound but never listens, so connections to the port are refused, and keeping it
// bound stops the port being reused.
RefusingPort::RefusingPort() { socket_ = BoundLoopbackSocket(port_); }

RefusingPort::~RefusingPort() { close(socket_); }

} // namespace tarvo::test

#endif

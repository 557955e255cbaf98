/*
 * Performs one HTTP/1.0 GET over a plain TCP socket, with separate connect and reply deadlines.
 * HttpGet wraps Fetch, which checks the request through CheckHttpRequest, connects with
 * ConnectToHost and sends with SendAll. It then reads until the server closes or the stated
 * Content-Length has arrived. Received bytes build up in one string: HeadEnd finds where the head
 * ends, ParseHead takes the status and length from it, and the body limits apply from then on.
 * Fetch sets ok only after a complete reply; every failure path leaves a short message in
 * reply.error.
 */
#include "platform/Http.h"

#include "platform/HttpRequestCheck.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <new>
#include <string_view>

namespace tarvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadChunkBytes = 1024;
constexpr size_t kMaxHeadBytes = 16 * 1024; // status line and headers together

// Milliseconds left until `deadline`, 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
    // The difference is negative once the deadline has passed and may exceed int for far
    // deadlines, hence the clamp to 0..INT_MAX, the range poll accepts.
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits until `fd` is ready for `events` (or has an error, which the next call then reports).
// False when the deadline passes first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const int msLeft = MsLeft(deadline);
        // Checked before polling, because a timeout of 0 would make poll return at once instead of
        // waiting.
        if (msLeft == 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, msLeft);
        if (ready > 0)
            return true;
        // A zero return is the timeout. A signal retries with whatever time is left; any other
        // poll error gives up.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Closes its descriptor when destroyed, so every early return in Fetch releases the socket. A
// negative descriptor, as ConnectToHost returns on failure, is left alone.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() {
        if (fd_ >= 0)
            close(fd_);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Tries every address of the host until one connects; all of them share one connect deadline.
// The socket stays non-blocking so that no later call can outlast the reply deadline.
int ConnectToHost(const HttpRequest& request, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is always passed as numeric text, so no service-name lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    const std::string port = std::to_string(request.port);
    if (getaddrinfo(request.host.c_str(), port.c_str(), &hints, &addresses) != 0 ||
        addresses == nullptr) {
        error = "host not found";
        return -1;
    }
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(request.connectTimeoutMs);
    int connected = -1;
    // The message reported if no address connects and none of them timed out.
    error = "cannot connect";
    for (addrinfo* a = addresses; a != nullptr && connected < 0; a = a->ai_next) {
        const int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int result = connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally reports EINPROGRESS. Completion is then awaited through
        // POLLOUT, and the outcome is read from SO_ERROR.
        if (result < 0 && (errno == EINPROGRESS || errno == EINTR)) {
            if (WaitFor(fd, POLLOUT, deadline)) {
                int socketError = 0;
                socklen_t length = sizeof socketError;
                result = getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) == 0 &&
                                 socketError == 0
                             ? 0
                             : -1;
            } else {
                // The deadline has passed at this point, so the loop stops at the check below with
                // this message.
                error = "connect timed out";
            }
        }
        if (result == 0)
            connected = fd;
        else
            close(fd);
        // Once the shared deadline is spent, the remaining addresses are skipped instead of each
        // getting a fresh wait.
        if (MsLeft(deadline) == 0)
            break;
    }
    freeaddrinfo(addresses);
    return connected;
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        // No SIGPIPE: a server that hangs up must not end the host process.
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The send buffer of the non-blocking socket is full, so it waits for room until the reply
        // deadline and then retries.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Offset of the first body byte, or npos while the blank line that ends the head has not come.
// Lines end in CRLF; a bare LF is taken too, as lenient servers send it.
size_t HeadEnd(std::string_view raw) {
    // Each newline is tested for a following LF or CRLF. For "HTTP/1.0 200 OK\r\n\r\nab", the LF
    // at 16 is followed by CR at 17 and LF at 18, so the body starts at 19.
    for (size_t i = raw.find('\n'); i != std::string_view::npos; i = raw.find('\n', i + 1)) {
        if (i + 1 < raw.size() && raw[i + 1] == '\n')
            return i + 2;
        if (i + 2 < raw.size() && raw[i + 1] == '\r' && raw[i + 2] == '\n')
            return i + 3;
    }
    return std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a is lowered, so b must be given in lower case, as both callers here do.
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

struct ReplyHead {
    int status = 0;
    // Tells a stated length of zero apart from no Content-Length at all.
    bool hasLength = false;
    size_t length = 0;
};

// Reads "HTTP/x.y NNN reason" and the two headers that decide where the body ends.
bool ParseHead(std::string_view head, ReplyHead& out, std::string& error) {
    error = "malformed reply head";
    size_t lineEnd = head.find('\n');
    std::string_view line = head.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Requires exactly "HTTP/d.d ddd", followed either by the end of the line or by a space before
    // the reason phrase. "HTTP/1.1 404 Not Found" passes; "HTTP/1.1 4040" fails.
    if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !IsDigit(line[5]) || line[6] != '.' ||
        !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) ||
        !IsDigit(line[11]) || (line.size() > 12 && line[12] != ' '))
        return false;
    // The digits '2', '0', '4' give 2*100 + 0*10 + 4 = 204.
    out.status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');

    while (lineEnd != std::string_view::npos && lineEnd + 1 < head.size()) {
        const size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break; // the blank line that ends the head
        if (line.front() == ' ' || line.front() == '\t')
            continue; // folded continuation of a header we do not read
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "transfer-encoding")) {
            // Not allowed in a reply to an HTTP/1.0 request; guessing would misread the body.
            error = "transfer coding in reply";
            return false;
        }
        if (EqualsIgnoringCase(name, "content-length")) {
            // At most 18 digits keeps the value below 10^18.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), IsDigit))
                return false;
            size_t length = 0;
            for (const char c : value)
                length = length * 10 + static_cast<size_t>(c - '0');
            // Repeating the same length is accepted.
            if (out.hasLength && out.length != length)
                return false; // two different lengths: no way to tell which is meant
            out.hasLength = true;
            out.length = length;
        }
    }
    error.clear();
    return true;
}

void Fetch(const HttpRequest& request, HttpReply& reply) {
    std::string path;
    if (!CheckHttpRequest(request, path, reply.error))
        return;
    const SocketHandle socket(ConnectToHost(request, reply.error));
    if (socket.Fd() < 0)
        return;
    // ConnectToHost leaves its default message in error even when it succeeds, so the message is
    // cleared here.
    reply.error.clear();
    // This deadline starts after the connection is made and covers both sending and receiving.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(request.replyTimeoutMs);

    // A host containing a colon is an IPv6 literal and needs brackets in the Host header. The
    // default port 80 is left out.
    std::string host =
        request.host.find(':') != std::string::npos ? "[" + request.host + "]" : request.host;
    if (request.port != 80)
        host += ":" + std::to_string(request.port);
    std::string text = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n";
    if (!request.userAgent.empty())
        text += "User-Agent: " + request.userAgent + "\r\n";
    text += "Accept: */*\r\nConnection: close\r\n\r\n";
    if (!SendAll(socket.Fd(), text, deadline)) {
        reply.error = "cannot send the request";
        return;
    }

    std::string raw;
    size_t headEnd = std::string::npos;
    ReplyHead head;
    char buffer[kReadChunkBytes];
    for (;;) {
        // Stops as soon as the stated length has arrived, without waiting for the server to close.
        if (headEnd != std::string::npos && head.hasLength && raw.size() - headEnd >= head.length)
            break;
        if (!WaitFor(socket.Fd(), POLLIN, deadline)) {
            reply.error = "reply timed out";
            return;
        }
        const ssize_t received = recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (received < 0) {
            // A non-blocking socket can still report EAGAIN after poll said it was ready, so the
            // loop goes back to waiting.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            reply.error = "receive failed";
            return;
        }
        if (received == 0)
            break; // the server closed: an HTTP/1.0 body without a length ends here
        raw.append(buffer, static_cast<size_t>(received));
        if (headEnd == std::string::npos) {
            headEnd = HeadEnd(raw);
            if (headEnd == std::string::npos) {
                // The head may not exceed 16 KiB; this is checked only while its end has not yet
                // been found.
                if (raw.size() > kMaxHeadBytes) {
                    reply.error = "reply head too long";
                    return;
                }
                continue;
            }
            if (!ParseHead(std::string_view(raw).substr(0, headEnd), head, reply.error))
                return;
            // A stated length over the limit fails before any more of the body is read.
            if (head.hasLength && head.length > request.maxBodyBytes) {
                reply.error = "reply too large";
                return;
            }
        }
        // In effect this catches only replies without a length. A stated length was already held
        // to maxBodyBytes, so a larger body means that length is complete.
        if (raw.size() - headEnd > request.maxBodyBytes &&
            !(head.hasLength && raw.size() - headEnd >= head.length)) {
            reply.error = "reply too large";
            return;
        }
    }
    if (headEnd == std::string::npos) {
        // Tells a server that sent nothing apart from one that closed in the middle of the head.
        reply.error = raw.empty() ? "no reply" : "reply head cut short";
        return;
    }
    size_t bodyBytes = raw.size() - headEnd;
    if (head.hasLength) {
        if (bodyBytes < head.length) {
            reply.error = "reply cut short";
            return;
        }
        bodyBytes = head.length; // bytes after the stated length belong to nobody
    }
    reply.status = head.status;
    // Copies bodyBytes starting at headEnd; with Content-Length 5 and 7 bytes after the head, 5
    // are kept.
    reply.body.assign(raw, headEnd, bodyBytes);
    reply.ok = true;
}

} // namespace

// Running out of memory while building strings becomes an error reply. The reply is reset first,
// so no status or body from the failed Fetch remains.
HttpReply HttpGet(const HttpRequest& request) {
    HttpReply reply;
    try {
        Fetch(request, reply);
    } catch (const std::bad_alloc&) {
        reply = HttpReply{};
        reply.error = "out of memory";
    }
    return reply;
}

} // namespace tarvo::platform

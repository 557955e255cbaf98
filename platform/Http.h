#pragma once
// One blocking HTTP GET, as the update check needs it: plain HTTP, no proxy, a small reply.
// Portable code asks for a body here instead of touching sockets or WinINet.
// Any thread; it blocks the caller for at most about connect + reply time-out (name lookup is the
// system resolver's and keeps its own time-outs).

#include <cstddef>
#include <string>

namespace tarvo::platform {

struct HttpRequest {
    std::string host; // name or IPv4/IPv6 literal; no scheme, no port
    int port = 80;
    // Object on the server. The request line needs an absolute path, so a leading "/" is added
    // when it is missing. Control characters and blanks are refused rather than sent.
    std::string path = "/";
    std::string userAgent;
    int connectTimeoutMs = 5000;
    // Bound on the whole reply, not on each read, so a server that trickles bytes cannot hold
    // the caller.
    int replyTimeoutMs = 10000;
    // Replies whose body grows beyond this are dropped: anything the caller wants fits far below.
    size_t maxBodyBytes = 64 * 1024;
};

struct HttpReply {
    // True when a complete reply arrived (status line, headers and body up to the server's close
    // or its Content-Length). The body is kept whatever the status was, as a browser would show
    // an error page.
    bool ok = false;
    int status = 0; // HTTP status code, 0 when none was read
    std::string body;
    std::string error; // short reason when !ok, for traces
};

// Never throws: running out of memory is reported as a failed reply.
HttpReply HttpGet(const HttpRequest& request);

} // namespace tarvo::platform

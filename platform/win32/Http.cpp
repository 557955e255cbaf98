#include "platform/Http.h"

#include "platform/HttpRequestCheck.h"

#include <windows.h>

#include <wininet.h>

#include <new>

namespace tarvo::platform {

namespace {

constexpr DWORD kReadChunkBytes = 1024;

// Closes each handle it was given, whether or not the later steps ran.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr)
            InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }

private:
    HINTERNET handle_;
};

// WinINet's own defaults would let an unanswering server hold the user interface for minutes.
// Set on the root for the handles made from it, and again on the request, since not every WinINet
// passes them down.
void SetTimeouts(HINTERNET handle, const HttpRequest& request) {
    const auto set = [handle](DWORD option, int ms) {
        DWORD value = static_cast<DWORD>(ms);
        InternetSetOptionA(handle, option, &value, sizeof value);
    };
    set(INTERNET_OPTION_CONNECT_TIMEOUT, request.connectTimeoutMs);
    set(INTERNET_OPTION_SEND_TIMEOUT, request.replyTimeoutMs);
    set(INTERNET_OPTION_RECEIVE_TIMEOUT, request.replyTimeoutMs);
}

void Fetch(const HttpRequest& request, HttpReply& reply) {
    std::string path;
    if (!CheckHttpRequest(request, path, reply.error))
        return;
    // Direct access: a system proxy would answer with its own pages.
    const InternetHandle root(
        InternetOpenA(request.userAgent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (root.Get() == nullptr) {
        reply.error = "InternetOpen failed";
        return;
    }
    SetTimeouts(root.Get(), request);

    const InternetHandle connection(
        InternetConnectA(root.Get(), request.host.c_str(), static_cast<INTERNET_PORT>(request.port),
                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (connection.Get() == nullptr) {
        reply.error = "InternetConnect failed";
        return;
    }
    const char* acceptTypes[] = {"*/*", nullptr};
    const InternetHandle http(HttpOpenRequestA(connection.Get(), "GET", path.c_str(), nullptr,
                                               nullptr, acceptTypes, 0, 0));
    if (http.Get() == nullptr) {
        reply.error = "HttpOpenRequest failed";
        return;
    }
    SetTimeouts(http.Get(), request);
    if (!HttpSendRequestA(http.Get(), nullptr, 0, nullptr, 0)) {
        reply.error = "HttpSendRequest failed";
        return;
    }
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!HttpQueryInfoA(http.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                        &statusSize, nullptr) ||
        status == 0) {
        // The server hung up without a status line: no HTTP reply at all.
        reply.error = "no status in reply";
        return;
    }
    reply.status = static_cast<int>(status);

    // The receive time-out bounds each read; this bounds them all together.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(request.replyTimeoutMs);
    char buffer[kReadChunkBytes];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(http.Get(), buffer, kReadChunkBytes, &read)) {
            reply.error = "InternetReadFile failed";
            reply.body.clear();
            return;
        }
        if (read == 0)
            break;
        if (reply.body.size() + read > request.maxBodyBytes) {
            reply.error = "reply too large";
            reply.body.clear();
            return;
        }
        reply.body.append(buffer, read);
        if (GetTickCount64() > deadline) {
            reply.error = "reply timed out";
            reply.body.clear();
            return;
        }
    }
    reply.ok = true;
}

} // namespace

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

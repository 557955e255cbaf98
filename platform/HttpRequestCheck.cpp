/*
 * Validates an HttpRequest field by field, stopping at the first failure with a short reason in
 * error, and on success hands back the request path with its leading slash.
 */
#include "platform/HttpRequestCheck.h"

namespace tarvo::platform {

namespace {

// Only letters, digits and ".", "-", "_", ":" pass, so no "/", "@", blank or "%" can reach the
// host field.
bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':'; // ':' for IPv6 literals
}

// blankToo is set for the path, which sits inside the request line, but not for the user agent,
// whose value may contain spaces.
bool HasControlCharacter(const std::string& text, bool blankToo) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (blankToo && u == ' '))
            return true;
    }
    return false;
}

} // namespace

bool CheckHttpRequest(const HttpRequest& request, std::string& path, std::string& error) {
    static constexpr size_t kMaxHostChars = 253; // longest DNS name
    if (request.host.empty() || request.host.size() > kMaxHostChars) {
        error = "bad host name";
        return false;
    }
    for (const char c : request.host) {
        if (!IsHostCharacter(c)) {
            error = "bad host name";
            return false;
        }
    }
    if (request.port < 1 || request.port > 65535) {
        error = "bad port";
        return false;
    }
    if (request.connectTimeoutMs <= 0 || request.replyTimeoutMs <= 0 || request.maxBodyBytes == 0) {
        error = "bad limits";
        return false;
    }
    if (HasControlCharacter(request.path, true) || HasControlCharacter(request.userAgent, false)) {
        error = "control characters in the request";
        return false;
    }
    // "index.txt" becomes "/index.txt", and an empty path becomes "/".
    path = request.path.empty() || request.path.front() != '/' ? "/" + request.path : request.path;
    return true;
}

} // namespace tarvo::platform

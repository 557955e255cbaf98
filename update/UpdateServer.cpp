/*
 * Supplies where the update check connects and which pages it names. That is the build's host with
 * UpdateServer's default port and time-outs, unless a test has stored its own server. The site and
 * download page come from TARVO_WEBSITE.
 */
#include "update/UpdateServer.h"

#include "update/UpdateServerForTesting.h"

#include <optional>

#ifndef TARVO_UPDATE_HOST
#error "TARVO_UPDATE_HOST is set by the build"
#endif
#ifndef TARVO_WEBSITE
#error "TARVO_WEBSITE is set by the build"
#endif

namespace tarvo::update {

namespace {
// Touched from the UI thread only, like everything of the check.
std::optional<UpdateServer> testServer;
} // namespace

UpdateServer CurrentUpdateServer() {
    // A test server replaces every field, its time-outs included.
    if (testServer)
        return *testServer;
    UpdateServer server;
    server.host = TARVO_UPDATE_HOST;
    return server;
}

const char* WebSiteAddress() { return TARVO_WEBSITE; }

std::string DownloadPageAddress() {
    std::string address = WebSiteAddress();
    // Adds a slash only when one is missing: "site" and "site/" both give "site/music/vst.html",
    // and an empty site gives "/music/vst.html".
    if (address.empty() || address.back() != '/')
        address += '/';
    return address + "music/vst.html";
}

void SetServerForTesting(const std::string& host, int port, int replyTimeoutMs) {
    UpdateServer server;
    server.host = host;
    server.port = port;
    server.connectTimeoutMs = 1000;
    server.replyTimeoutMs = replyTimeoutMs;
    testServer = server;
}

void ResetServerForTesting() { testServer.reset(); }

} // namespace tarvo::update

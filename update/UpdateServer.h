#pragma once
// Where the update check asks and where it sends the user. The host name and web site are build
// options (TARVO_UPDATE_HOST, TARVO_WEBSITE); only tests point the check elsewhere.
// UI thread only.

#include <string>

namespace tarvo::update {

struct UpdateServer {
    std::string host; // also the name the check's messages give the server
    int port = 80;
    int connectTimeoutMs = 5000;
    int replyTimeoutMs = 10000; // the whole reply; the user interface waits this long at most
};

UpdateServer CurrentUpdateServer();

// The maker's web site, e.g. "http://www.haskowmusic.com/". Also what the editor's menu item for
// the maker's web site opens.
const char* WebSiteAddress();

// The download page: "music/vst.html" on the web site.
std::string DownloadPageAddress();

} // namespace tarvo::update

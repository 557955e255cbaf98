#pragma once
// Test seam: points the update check at a server of the test's own. Nothing in the plug-in calls
// it, so a shipped instrument only ever asks the host named by the build.

#include <string>

namespace tarvo::update {

// `host` is also the name the check's messages will give the server. The short reply time-out
// keeps a test of an unanswering server quick.
void SetServerForTesting(const std::string& host, int port, int replyTimeoutMs = 200);
// Back to the host named by the build.
void ResetServerForTesting();

} // namespace tarvo::update

#pragma once
// The checks both HTTP backends run before anything leaves the machine. Backends only.

#include "platform/Http.h"

#include <string>

namespace tarvo::platform {

// True when the request can be sent as it is: a plain host name or address literal, a port in
// 1..65535, time-outs and a body limit above 0, and no control characters that could split the
// request line or a header. `path` receives the request path with its leading "/".
bool CheckHttpRequest(const HttpRequest& request, std::string& path, std::string& error);

} // namespace tarvo::platform

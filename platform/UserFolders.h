#pragma once
// The current user's folders as the system names them, UTF-8, without a trailing separator.
// Empty when the system cannot tell. Any thread.

#include <string>

namespace tarvo::platform {

// Where programs keep per-user settings: the local application-data folder on Windows,
// $XDG_CONFIG_HOME or ~/.config on Linux. The folder need not exist yet.
std::string ApplicationDataFolder();
// The user's documents folder (the default place for program and bank files).
std::string DocumentsFolder();
std::string DesktopFolder();

} // namespace tarvo::platform

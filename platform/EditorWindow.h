#pragma once
// The editor with this system's window: a child of the host's window (Win32 on Windows, X11 on
// Linux) with the system's menus, text entry and dialogs. Made on the thread constructing the
// instrument; used on the host's user-interface thread.

#include <memory>

namespace tarvo {
class Editor;
class PluginCore;
} // namespace tarvo

namespace tarvo::platform {

std::unique_ptr<Editor> CreateWindowEditor(PluginCore& plugin, int width, int height,
                                           int frameRate);

} // namespace tarvo::platform

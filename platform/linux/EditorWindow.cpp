/*
 * Hands the host a window editor for Linux by building the X11 editor over the given plugin.
 */
#include "platform/EditorWindow.h"

#include "platform/linux/EditorX11.h"

namespace tarvo::platform {

std::unique_ptr<Editor> CreateWindowEditor(PluginCore& plugin, int width, int height,
                                           int frameRate) {
    return std::make_unique<x11::EditorX11>(&plugin, width, height, frameRate);
}

} // namespace tarvo::platform

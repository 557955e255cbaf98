/*
 * Asks the shell for the user's local application data, documents and desktop folders, returned as
 * UTF-8 or empty when the lookup fails.
 */
#include "platform/UserFolders.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <shlobj.h>

namespace tarvo::platform {

namespace {
std::string ShellFolder(int id) {
    // SHGFP_TYPE_CURRENT asks for where the folder is now, not its default place.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return NarrowToUtf8(path);
}
} // namespace

std::string ApplicationDataFolder() { return ShellFolder(CSIDL_LOCAL_APPDATA); }
std::string DocumentsFolder() { return ShellFolder(CSIDL_PERSONAL); }
std::string DesktopFolder() { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }

} // namespace tarvo::platform

#pragma once
// The Windows editor's modal dialogs and system services: message boxes, the open and save
// dialogs, clipboard text and the internet check before a web page is opened. Each runs its own
// message loop where it is modal. UI thread only.

#include "editor/Dialogs.h"

#include <windows.h>

#include <optional>
#include <string>

namespace tarvo {

// A message box owned by `owner` (styles and answers are the system's, see editor/Dialogs.h).
int ShowWin32MessageBox(HWND owner, const std::string& text, const std::string& caption, int style);

// The system's open or save dialog for `request`; the chosen full path (UTF-8), or nothing when
// the user cancelled or the dialog failed. An empty folder starts on the desktop.
std::optional<std::string> ShowWin32FileDialog(HWND owner, const FileDialogRequest& request);

// Unicode text on the clipboard as UTF-8; false (and `text` empty) when it holds none.
bool ReadWin32ClipboardText(HWND owner, std::string& text);

// Whether the system believes it can reach the internet.
bool SystemReportsInternetConnection();

} // namespace tarvo

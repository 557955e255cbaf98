#pragma once
// Message boxes and file dialogs of the X11 editor through the desktop's dialog tools: zenity
// (GNOME and most others) or kdialog (KDE), whichever is installed, zenity first. Here are their
// command lines and how their answers read; the editor runs them (ChildProcess) and waits.
// Any thread (no state).

#include "editor/Dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvo::platform::x11 {

enum class DialogTool { kNone, kZenity, kKdialog };

struct DialogProgram {
    DialogTool tool = DialogTool::kNone;
    std::string path;
};

// The installed tool, found on PATH; kNone when there is neither.
DialogProgram FindDialogTool();

// Arguments (without the program) showing `text` under `caption` with the buttons of `style`.
// `parentWindow` (0: none) is the window the dialog belongs to, where the tool can take one.
std::vector<std::string> MessageArguments(DialogTool tool, const std::string& text,
                                          const std::string& caption, int style,
                                          unsigned long parentWindow);
// The messagebox answer of a finished message dialog. Without an exit status only what the tool
// printed counts, and a question counts as answered with its cancelling button.
int MessageAnswer(DialogTool tool, int style, std::optional<int> exitStatus,
                  const std::string& output);

// Arguments for a file dialog starting in `startFolder` (with the request's file name).
std::vector<std::string> FileArguments(DialogTool tool, const FileDialogRequest& request,
                                       const std::string& startFolder, unsigned long parentWindow);
// The chosen path: the first line the tool printed, when it is absolute and the tool did not
// report a cancel.
std::optional<std::string> FileAnswer(std::optional<int> exitStatus, const std::string& output);

} // namespace tarvo::platform::x11

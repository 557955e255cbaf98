#pragma once
// The editor window's modal dialogs as the instrument's commands see them: a message box and a
// file chooser. The editor window implements them (Windows message boxes and common dialogs; on
// Linux a desktop dialog tool or boxes of our own), the tests script them. Both answer "nothing"
// while no editor window is open, so a command run without a window ends at its first dialog.
//
// Threads: the host's user-interface thread only; the dialogs are modal and block it.

#include <optional>
#include <string>

namespace tarvo {

// Message box styles and answers keep the numbers of the Windows message box, so a style can be
// handed to the system unchanged and the commands can speak of buttons by those numbers.
namespace messagebox {
// Buttons (low four bits).
static constexpr int kOk = 0x00;
static constexpr int kOkCancel = 0x01;
static constexpr int kAbortRetryIgnore = 0x02;
static constexpr int kYesNoCancel = 0x03;
static constexpr int kYesNo = 0x04;
static constexpr int kRetryCancel = 0x05;
static constexpr int kButtonsMask = 0x0F;
// Icons (next four bits).
static constexpr int kIconError = 0x10;
static constexpr int kIconQuestion = 0x20;
static constexpr int kIconWarning = 0x30;
static constexpr int kIconInformation = 0x40;
static constexpr int kIconMask = 0xF0;

// Answers: the button pressed, or kNoAnswer when no box could be shown (no window open).
static constexpr int kNoAnswer = 0;
static constexpr int kAnswerOk = 1;
static constexpr int kAnswerCancel = 2;
static constexpr int kAnswerAbort = 3;
static constexpr int kAnswerRetry = 4;
static constexpr int kAnswerIgnore = 5;
static constexpr int kAnswerYes = 6;
static constexpr int kAnswerNo = 7;
} // namespace messagebox

class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // Shows `text` (UTF-8, may hold line breaks) under `caption` with the buttons and icon of
    // `style`; returns the answer, messagebox::kNoAnswer without an open window.
    virtual int ShowMessage(const std::string& text, const std::string& caption, int style) = 0;
};

enum class FileDialogAction : int {
    kOpen = 0, // the file must exist
    kSave = 1, // the folder must exist; overwriting asks first
};

struct FileDialogRequest {
    FileDialogAction action = FileDialogAction::kOpen;
    // Space-separated extensions without dots ("fxp", "fxb"); the first is the default one. A
    // single blank asks for any file and serves the folder choice, where the name is ignored.
    std::string extensions;
    std::string fileName; // proposed name, may be empty
    std::string folder;   // where the dialog starts; empty = the desktop
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The full path chosen (UTF-8), or nothing when the user cancelled or no window is open.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
};

} // namespace tarvo

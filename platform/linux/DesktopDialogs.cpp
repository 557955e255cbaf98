/*
 * Builds the command lines for the desktop dialog tools zenity and kdialog, and turns what they
 * return into message-box answers or a file path. FindDialogTool picks the tool, preferring
 * zenity. The caller runs the arguments, then passes the child's exit status and output back, with
 * the same tool and style. ShapeOf serves both the argument builders and MessageAnswer, so the
 * button labels shown and the answers decoded always match.
 */
#include "platform/linux/DesktopDialogs.h"

#include "platform/linux/ChildProcess.h"

#include <cctype>

namespace tarvo::platform::x11 {

namespace {

// How each button style is asked: the tools have an accepting and a refusing button and zenity
// an extra one (kdialog a third exit status instead).
struct QuestionShape {
    // Each label goes to the tool's accepting, refusing or extra button; the answer next to it is
    // returned when that button is pressed.
    const char* accept;
    int acceptAnswer;
    const char* refuse;
    int refuseAnswer;
    const char* extra; // or null
    int extraAnswer;
};

// Only the button bits count; icon bits are ignored here. Abort-Retry-Ignore is fitted onto two
// buttons plus an extra one: Retry accepts, Ignore refuses and Abort is the extra button. Unknown
// button bits give a plain box.
std::optional<QuestionShape> ShapeOf(int style) {
    using namespace messagebox;
    switch (style & kButtonsMask) {
    case kOkCancel:
        return QuestionShape{"OK", kAnswerOk, "Cancel", kAnswerCancel, nullptr, 0};
    case kYesNo:
        return QuestionShape{"Yes", kAnswerYes, "No", kAnswerNo, nullptr, 0};
    case kYesNoCancel:
        return QuestionShape{"Yes", kAnswerYes, "No", kAnswerNo, "Cancel", kAnswerCancel};
    case kRetryCancel:
        return QuestionShape{"Retry", kAnswerRetry, "Cancel", kAnswerCancel, nullptr, 0};
    case kAbortRetryIgnore:
        return QuestionShape{"Retry", kAnswerRetry, "Ignore", kAnswerIgnore, "Abort", kAnswerAbort};
    default:
        return std::nullopt; // a plain OK box
    }
}

// The answer a question gets when it is closed without a button (Escape, the window's close
// box): the cancelling button when there is one, else the refusing one.
int ClosedAnswer(const QuestionShape& shape) {
    // Yes-No-Cancel closes as Cancel, OK-Cancel as Cancel through its refusing button, and
    // Abort-Retry-Ignore as Ignore, because its extra button is Abort.
    if (shape.extra && shape.extraAnswer == messagebox::kAnswerCancel)
        return shape.extraAnswer;
    return shape.refuseAnswer;
}

// zenity reads backslash escapes in its texts ("\n" becomes a line break): a path with a
// backslash must come through as written.
std::string EscapeBackslashes(const std::string& text) {
    // "a\b" becomes "a\\b".
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Without a newline the whole output is the line; a trailing CR is dropped.
std::string FirstLine(const std::string& output) {
    const size_t end = output.find('\n');
    std::string line = output.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// "fxp fxb" → {"*.fxp", "*.fxb"}; anything but letters and digits in a name drops it.
std::vector<std::string> Patterns(const std::string& extensions) {
    std::vector<std::string> patterns;
    std::string word;
    // A word with any other character is dropped whole, so "*.fxp" or "fx.p" gives no pattern.
    // Empty words from repeated blanks are skipped.
    auto flush = [&] {
        bool plain = !word.empty();
        for (char c : word)
            plain = plain && std::isalnum(static_cast<unsigned char>(c));
        if (plain)
            patterns.push_back("*." + word);
        word.clear();
    };
    for (char c : extensions) {
        if (c == ' ' || c == '\t')
            flush();
        else
            word += c;
    }
    // The last word has no blank after it.
    flush();
    return patterns;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// "/home/u/Docs" with "a.fxb" gives "/home/u/Docs/a.fxb"; an empty folder gives "/a.fxb". The
// trailing slash keeps the folder as the starting place when the file name is empty or dropped.
std::string StartPath(const FileDialogRequest& request, const std::string& startFolder) {
    std::string path = startFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    // A name with a folder in it would start the dialog somewhere else.
    if (request.fileName.find('/') == std::string::npos)
        path += request.fileName;
    return path;
}

} // namespace

// An empty DialogProgram is returned when neither tool is on PATH.
DialogProgram FindDialogTool() {
    if (std::string path = FindProgram("zenity"); !path.empty())
        return {DialogTool::kZenity, path};
    if (std::string path = FindProgram("kdialog"); !path.empty())
        return {DialogTool::kKdialog, path};
    return {};
}

std::vector<std::string> MessageArguments(DialogTool tool, const std::string& text,
                                          const std::string& caption, int style,
                                          unsigned long parentWindow) {
    // The icon only chooses the kind of a plain box; questions pass no icon option.
    const int icon = style & messagebox::kIconMask;
    const std::optional<QuestionShape> shape = ShapeOf(style);
    std::vector<std::string> arguments;
    if (tool == DialogTool::kZenity) {
        // The shape's labels rename zenity's OK and Cancel buttons. zenity gets no parent window;
        // only kdialog is attached to it.
        if (!shape) {
            arguments.push_back(icon == messagebox::kIconError     ? "--error"
                                : icon == messagebox::kIconWarning ? "--warning"
                                                                   : "--info");
        } else {
            arguments.push_back("--question");
            arguments.push_back(std::string("--ok-label=") + shape->accept);
            arguments.push_back(std::string("--cancel-label=") + shape->refuse);
            if (shape->extra)
                arguments.push_back(std::string("--extra-button=") + shape->extra);
        }
        arguments.push_back("--title=" + caption);
        arguments.push_back("--text=" + EscapeBackslashes(text));
        arguments.push_back("--no-markup");
        return arguments;
    }
    // Any other tool gets an empty list.
    if (tool != DialogTool::kKdialog)
        return arguments;
    if (parentWindow != 0) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(parentWindow));
    }
    arguments.push_back("--title");
    arguments.push_back(caption);
    if (!shape) {
        arguments.push_back(icon == messagebox::kIconError     ? "--error"
                            : icon == messagebox::kIconWarning ? "--sorry"
                                                               : "--msgbox");
        arguments.push_back(text);
        return arguments;
    }
    // kdialog gets no OK-Cancel kind, so every question uses yes/no and relabels the buttons. The
    // extra label, Abort included, sits on its cancel button.
    arguments.push_back(shape->extra ? "--yesnocancel" : "--yesno");
    arguments.push_back(text);
    arguments.push_back("--yes-label");
    arguments.push_back(shape->accept);
    arguments.push_back("--no-label");
    arguments.push_back(shape->refuse);
    if (shape->extra) {
        arguments.push_back("--cancel-label");
        arguments.push_back(shape->extra);
    }
    return arguments;
}

int MessageAnswer(DialogTool tool, int style, std::optional<int> exitStatus,
                  const std::string& output) {
    const std::optional<QuestionShape> shape = ShapeOf(style);
    // A plain box answers OK however it was closed.
    if (!shape)
        return messagebox::kAnswerOk;
    if (tool == DialogTool::kZenity) {
        // zenity prints the extra button's label and exits with 1, like the refusing button.
        if (shape->extra && FirstLine(output) == shape->extra)
            return shape->extraAnswer;
        // A missing status never equals 0 or 1, so a run without a collected status falls through
        // to ClosedAnswer.
        if (exitStatus == 0)
            return shape->acceptAnswer;
        return exitStatus == 1 ? shape->refuseAnswer : ClosedAnswer(*shape);
    }
    // kdialog reports the button in its status. For Yes-No-Cancel, status 2 gives Cancel; status 2
    // without an extra button, or any other status, counts as closed.
    if (exitStatus == 0)
        return shape->acceptAnswer;
    if (exitStatus == 1)
        return shape->refuseAnswer;
    if (exitStatus == 2 && shape->extra)
        return shape->extraAnswer;
    return ClosedAnswer(*shape);
}

std::vector<std::string> FileArguments(DialogTool tool, const FileDialogRequest& request,
                                       const std::string& startFolder, unsigned long parentWindow) {
    const bool save = request.action == FileDialogAction::kSave;
    // The same patterns serve both tools: zenity gets them as "--file-filter=*.fxp *.fxb", and
    // kdialog as a plain filter word after the start path.
    const std::vector<std::string> patterns = Patterns(request.extensions);
    const std::string title = save ? "Save As" : "Open";
    std::vector<std::string> arguments;
    if (tool == DialogTool::kZenity) {
        arguments.push_back("--file-selection");
        arguments.push_back("--title=" + title);
        arguments.push_back("--filename=" + StartPath(request, startFolder));
        if (save) {
            arguments.push_back("--save");
            arguments.push_back("--confirm-overwrite");
        }
        if (!patterns.empty())
            arguments.push_back("--file-filter=" + Joined(patterns));
        return arguments;
    }
    if (tool != DialogTool::kKdialog)
        return arguments;
    if (parentWindow != 0) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(parentWindow));
    }
    arguments.push_back("--title");
    arguments.push_back(title);
    arguments.push_back(save ? "--getsavefilename" : "--getopenfilename");
    arguments.push_back(StartPath(request, startFolder));
    if (!patterns.empty())
        arguments.push_back(Joined(patterns));
    return arguments;
}

// A non-zero status means the dialog was cancelled. A missing status is still accepted when the
// output starts with an absolute path; "/home/u/a.fxp\n" gives "/home/u/a.fxp", and empty or
// relative output gives nothing.
std::optional<std::string> FileAnswer(std::optional<int> exitStatus, const std::string& output) {
    if (exitStatus && *exitStatus != 0)
        return std::nullopt;
    std::string path = FirstLine(output);
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return path;
}

} // namespace tarvo::platform::x11

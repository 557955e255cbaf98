/*
 * Records each message box and file dialog in shown_, in call order, and answers from queues set
 * up in advance. A message takes the next queued answer, or defaultAnswer once none remain. A file
 * dialog takes the next queued path, or no path when the queue is empty.
 */
#include "tests/support/ScriptedDialogs.h"

namespace tarvo::test {

int ScriptedDialogs::ShowMessage(const std::string& text, const std::string& caption, int style) {
    Shown shown;
    shown.kind = Kind::kMessage;
    shown.text = text;
    shown.caption = caption;
    shown.style = style;
    shown_.push_back(std::move(shown));
    if (answers_.empty())
        return defaultAnswer;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::ChooseFile(const FileDialogRequest& request) {
    Shown shown;
    // Every action other than kSave is recorded as kOpen.
    shown.kind = request.action == FileDialogAction::kSave ? Kind::kSave : Kind::kOpen;
    shown.extensions = request.extensions;
    shown.fileName = request.fileName;
    shown.folder = request.folder;
    shown_.push_back(std::move(shown));
    if (paths_.empty())
        return std::nullopt;
    std::optional<std::string> path = std::move(paths_.front());
    paths_.pop_front();
    return path;
}

} // namespace tarvo::test

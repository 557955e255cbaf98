#pragma once
// Dialogs that answer from a script and remember everything they were asked, for tests of code
// that talks to the user.

#include "editor/Dialogs.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::test {

class ScriptedDialogs : public MessageDialog, public FileDialog {
public:
    enum class Kind { kMessage, kOpen, kSave };

    // One dialog as it was shown. Message boxes fill text, caption and style; file dialogs fill
    // extensions, fileName and folder.
    struct Shown {
        Kind kind = Kind::kMessage;
        std::string text;
        std::string caption;
        int style = 0;
        std::string extensions;
        std::string fileName;
        std::string folder;
    };

    // Queued answers are used in order; once they run out a box answers `defaultAnswer` and a
    // file dialog is cancelled.
    void Answer(int answer) { answers_.push_back(answer); }
    void Choose(std::optional<std::string> path) { paths_.push_back(std::move(path)); }
    void Cancel() { paths_.push_back(std::nullopt); }

    int ShowMessage(const std::string& text, const std::string& caption, int style) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;

    const std::vector<Shown>& ShownDialogs() const { return shown_; }
    // The last dialog shown; a default record when there was none.
    Shown Last() const { return shown_.empty() ? Shown{} : shown_.back(); }
    size_t PendingAnswers() const { return answers_.size(); }
    size_t PendingPaths() const { return paths_.size(); }
    void ClearShown() { shown_.clear(); }

    int defaultAnswer = messagebox::kNoAnswer;

private:
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> paths_;
    std::vector<Shown> shown_;
};

} // namespace tarvo::test

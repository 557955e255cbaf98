/*
 * Stands in for a window backend by recording what the editor shows and answering from queues a
 * test fills beforehand. It counts as open only after AttachWindow gets a parent while
 * acceptParents is set; until then menus, messages and file dialogs fall back to Editor's
 * windowless answers. Shown menus, messages, file requests, opened addresses and presented areas
 * are appended to public lists, while menuChoices, messageAnswers and fileAnswers are consumed
 * front first, one per call. Between StartTextEntry and FinishEntry the open entry sits in
 * `entry`, and TypeIntoEntry plays the keystrokes.
 */
#include "editor/HeadlessEditor.h"

#include "editor/EntryText.h"

#include <atomic>

namespace tarvo {

namespace {

// Lines in item-number order: a menu's own items, then each submenu's, one indent deeper.
void RecordMenu(const PopupMenu& menu, const std::string& indent,
                HeadlessEditor::ShownMenu& shown) {
    for (size_t i = 0; i < menu.items.size(); ++i) {
        // Lines and flags stay parallel: entry k of each describes the same item.
        shown.lines.push_back(indent + menu.DisplayText(i));
        shown.flags.push_back(menu.items[i].flags);
    }
    for (const PopupMenuItem& item : menu.items) {
        if (item.submenu)
            RecordMenu(*item.submenu, indent + "  ", shown);
    }
}

// Decodes one UTF-8 character at `pos` and moves past it; a stray byte counts as itself.
char32_t NextCharacter(const std::string& text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    // The lead byte gives the sequence length: 0xF0 and up take three more bytes, 0xE0 two, 0xC0
    // one. For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t character = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : lead & 0x1F;
    if (extra == 0)
        return lead;
    for (; extra > 0 && pos < text.size(); --extra) {
        const auto next = static_cast<unsigned char>(text[pos]);
        // A truncated sequence ends early with the bits gathered so far, and the byte it stopped
        // at is left for the next call.
        if ((next & 0xC0) != 0x80)
            break;
        character = (character << 6) | (next & 0x3F);
        ++pos;
    }
    return character;
}

void RemoveLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes are popped until the lead byte has gone too, so a multi-byte
        // character is removed whole.
        if ((last & 0xC0) != 0x80)
            break;
    }
}

} // namespace

bool HeadlessEditor::AttachWindow(void* parentWindow) {
    // Without a window system there is nothing to embed in the host's window: the plug-in's
    // editor refuses every open request, tests that want the pretend window allow it.
    if (!parentWindow || !acceptParents)
        return false;
    open = true;
    MarkAllDirty();
    return true;
}

void HeadlessEditor::DetachWindow() {
    // The entry lives in the window and goes with it.
    entry.reset();
    ReleaseCapture();
    open = false;
}

PopupMenu* HeadlessEditor::RunPopupMenu(PopupMenu& menu, const ScreenRect& rect) {
    if (!open)
        return Editor::RunPopupMenu(menu, rect);
    ReleaseCapture();
    menu.ClearChoice();
    ShownMenu shown;
    shown.rect = rect;
    RecordMenu(menu, "", shown);
    shownMenus.push_back(std::move(shown));
    // The menu covered part of the editor.
    MarkAllDirty();

    // With no queued choice the menu counts as dismissed.
    int32_t number = -1;
    if (!menuChoices.empty()) {
        number = menuChoices.front();
        menuChoices.pop_front();
    }
    int32_t position = -1;
    PopupMenu* holder = number >= 0 ? menu.FindNumbered(number, position) : nullptr;
    if (!holder)
        return nullptr;
    const PopupMenuItem& item = holder->items[static_cast<size_t>(position)];
    const int32_t unclickable = menuflag::kSeparator | menuflag::kGrayed | menuflag::kDisabled;
    // A submenu, separator, grayed or disabled item is treated as a dismissal, and `chosen` stays
    // cleared.
    if (item.submenu || (item.flags & unclickable) != 0)
        return nullptr;
    holder->chosen = position;
    return holder;
}

void HeadlessEditor::StartTextEntry(Control* control, const TextStyle&, const ScreenRect& rect,
                                    const std::string& text, Parameter* parameter) {
    // Only one entry at a time, and only while open; a second request is dropped, not queued.
    if (!open || !control || entry)
        return;
    OpenEntry opened;
    opened.control = control;
    opened.parameter = parameter;
    opened.rect = rect;
    opened.text = text;
    opened.limit = control->textEntryLength;
    entry = std::move(opened);
}

void HeadlessEditor::TypeIntoEntry(const std::string& characters, bool replace) {
    if (!entry)
        return;
    // A new entry starts with its whole text selected, so typing replaces it.
    if (replace)
        entry->text.clear();
    for (size_t pos = 0; pos < characters.size();) {
        const size_t start = pos;
        const char32_t character = NextCharacter(characters, pos);
        if (character == U'\b') {
            RemoveLastCharacter(entry->text);
            continue;
        }
        if (!entrytext::Accepts(entry->parameter, character))
            continue;
        // The limit counts characters, not bytes; characters past it are dropped, while a later
        // backspace in the same string still removes one.
        if (entry->limit > 0 &&
            entrytext::CountCharacters(entry->text) >= static_cast<size_t>(entry->limit))
            continue;
        entry->text.append(characters, start, pos - start);
    }
}

void HeadlessEditor::FinishEntry(bool commit) {
    if (!entry)
        return;
    // The entry is moved out and reset before the commit, so a StartTextEntry made during
    // FinishTextEntry is not refused by the finished entry.
    const OpenEntry finished = std::move(*entry);
    entry.reset();
    FinishTextEntry(finished.control, finished.parameter, finished.text, commit);
}

int HeadlessEditor::ShowMessage(const std::string& text, const std::string& caption, int style) {
    if (!open)
        return Editor::ShowMessage(text, caption, style);
    shownMessages.push_back({text, caption, style});
    if (messageAnswers.empty())
        return messagebox::kNoAnswer;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::optional<std::string> HeadlessEditor::ChooseFile(const FileDialogRequest& request) {
    if (!open)
        return Editor::ChooseFile(request);
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
}

bool HeadlessEditor::OpenWebAddress(const std::string& address, const std::string& caption,
                                    const char* confirmation, const char* errorText) {
    // The confirmation goes through ShowMessage, so it takes the next queued answer, and any
    // answer but yes declines.
    if (confirmation &&
        ShowMessage(confirmation, caption, messagebox::kYesNo | messagebox::kIconQuestion) !=
            messagebox::kAnswerYes)
        return false;
    // Never the real browser: a closed pretend window cannot open anything.
    if (!open) {
        if (errorText)
            ShowMessage(errorText, caption, messagebox::kOk);
        return false;
    }
    openedAddresses.push_back(address);
    return true;
}

bool HeadlessEditor::PresentArea(const ScreenRect& area) {
    presented.push_back(area);
    return true;
}

namespace {
// Process-wide and atomic, so the setting can be changed and read from different threads.
std::atomic<bool> headlessForNewInstances{false};
}

void HeadlessEditor::UseForNewInstances(bool on) { headlessForNewInstances.store(on); }
bool HeadlessEditor::UsedForNewInstances() { return headlessForNewInstances.load(); }

} // namespace tarvo

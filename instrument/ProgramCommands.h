#pragma once
// The options menu's program commands: copy, paste and initialise the current program, load and
// save program and bank files, the default folder for them, the startup bank, the two global MIDI
// options, reloading and saving the configuration file, and the update check.
//
// One object per instrument instance, living as long as the instance: it holds that instance's
// program clipboard. The two folders the file dialogs remember are shared by every instance in the
// process.
//
// Threads: the host's user-interface thread only (the editor's); the dialogs are modal.

#include "core/StateChunk.h"
#include "editor/Dialogs.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarvo {

class Synth;

// Command numbers as the options menu hands them over.
namespace command {
static constexpr int kCopyProgram = 0;
static constexpr int kPasteProgram = 1;
static constexpr int kInitProgram = 2;
static constexpr int kLoadProgram = 4;
static constexpr int kSaveProgram = 5;
static constexpr int kLoadBank = 6;
static constexpr int kSaveBank = 7;
static constexpr int kSelectStartupBank = 9;
static constexpr int kLoadStartupBank = 10;
static constexpr int kUnselectStartupBank = 11;
static constexpr int kDefaultProgramFolder = 13;
static constexpr int kGlobalMidiSettings = 14; // submenu header
static constexpr int kReloadConfiguration = 15;
static constexpr int kSaveConfiguration = 16;
static constexpr int kGoOnline = 18; // submenu header
static constexpr int kMidiThru = 19;
static constexpr int kIgnoreProgramChange = 20;
static constexpr int kCheckForUpdate = 21;
static constexpr int kOpenWebSite = 22; // carried out by the menu itself
} // namespace command

struct MenuItemState {
    bool greyed = false;
    bool checked = false;
};

// The folders the file dialogs start in, shared by all instances of the process. Both are taken
// from the first instance that runs a command and afterwards follow the user's choices only.
struct RememberedFolders {
    bool initialised = false;
    std::string programFiles; // program and bank dialogs, the default-folder choice
    std::string startupBank;  // the startup bank choice
};

class ProgramCommands {
public:
    // The file name and extension of the "Default Path" save dialog, where only the folder counts.
    static constexpr char kFolderOnlyName[] = "[file name is ignored]";
    static constexpr char kFolderOnlyExtension[] = " ";
    static constexpr char kBankFileName[] = "Tarvo";
    static constexpr size_t kMaxFileNameChars = 63;
    // Texts with a path are formatted into a buffer of this many bytes, terminator included.
    static constexpr size_t kMessageBytes = 1024;

    // Dialogs may be attached later (the editor is built after the instrument); until then every
    // dialog answers as if no window were open.
    explicit ProgramCommands(Synth& synth, MessageDialog* messages = nullptr,
                             FileDialog* files = nullptr);

    void SetDialogs(MessageDialog* messages, FileDialog* files);
    // What command 21 runs; wired by whoever builds the editor to the update check.
    void SetUpdateCheck(std::function<void()> check) { updateCheck_ = std::move(check); }
    MessageDialog* Messages() const { return messages_; }

    // Carries out a command chosen in the options menu. Separators (3, 8, 12, 17), the submenu
    // headers (14, 18), the web-site item (22) and unknown numbers do nothing.
    void RunProgramCommand(int command);

    // The grey and check-mark state the menu shows for a command's item.
    MenuItemState ItemState(int command) const;

    bool ClipboardEmpty() const { return clipboard_.Empty(); }
    int CopiedProgramIndex() const { return copiedProgram_; }

    // The process-wide folders. Forgetting them is for tests, which play many "first" instances in
    // one process.
    static const RememberedFolders& Folders();
    static void ForgetRememberedFolders();

private:
    void CopyProgram();
    void PasteProgram();
    void InitProgram();
    void FileCommand(int command);
    void ChooseProgramFolder();
    void SelectStartupBank();
    void LoadStartupBank();
    void UnselectStartupBank();
    void ReloadConfiguration();
    void SaveConfiguration();

    int Ask(const std::string& text, const std::string& caption);
    void ShowError(const char* text);
    std::optional<std::string> ChooseFile(const FileDialogRequest& request);

    Synth& synth_;
    MessageDialog* messages_ = nullptr;
    FileDialog* files_ = nullptr;
    std::function<void()> updateCheck_;
    StateChunk clipboard_;   // the 104 values of the copied program, empty before the first copy
    int copiedProgram_ = -1; // the slot that was current at the copy
};

// A program name made usable as a file name: at most 63 characters, each of <>:"/\|?* turned into
// an underscore.
std::string SafeProgramFileName(std::string_view name);
// Everything before the last backslash or slash; empty when there is none.
std::string FolderOfPath(std::string_view path);
// `format` with its one "%s" replaced by `path`, cut to kMessageBytes - 1 bytes without splitting
// a character.
std::string FormatPathMessage(std::string_view format, std::string_view path);

} // namespace tarvo

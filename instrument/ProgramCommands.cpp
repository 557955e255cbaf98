/*
 * Carries out the options-menu commands for one instrument by calling into the Synth and asking
 * the user through optional message and file dialogs. RunProgramCommand is the single entry point:
 * it seeds the process-wide remembered folders on first use, then dispatches to one private
 * handler per command. The four file commands share one table-driven path. The free helpers
 * sanitise file names, split folders off paths and build length-bounded dialog texts.
 * Confirmations and errors go through Ask and ShowError, which fall back to fixed behaviour when
 * no dialog is attached.
 */
#include "instrument/ProgramCommands.h"

#include "instrument/Synth.h"

#include <utility>

namespace tarvo {

namespace {
// Touched only from the user-interface thread, like the dialogs that use them.
RememberedFolders& ProcessFolders() {
    // A function-local static, so it is created on first use and one copy is shared by every
    // instance in the process.
    static RememberedFolders folders;
    return folders;
}

// True for UTF-8 continuation bytes (10xxxxxx), which never start a character; both cutting
// helpers below rely on this test.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr char kErrorCaption[] = "Error";
constexpr char kCannotLoad[] = "Cannot load file!";
constexpr char kCannotSave[] = "Cannot save file!";

// One row per file command: which dialog to open, the extension to filter on, whether it loads or
// saves, and whether it handles a bank or a single program.
struct FileCommandSpec {
    int command;
    FileDialogAction action;
    const char* extension;
    bool load;
    bool bank;
};

constexpr FileCommandSpec kFileCommands[] = {
    {command::kLoadProgram, FileDialogAction::kOpen, "fxp", true, false},
    {command::kSaveProgram, FileDialogAction::kSave, "fxp", false, false},
    {command::kLoadBank, FileDialogAction::kOpen, "fxb", true, true},
    {command::kSaveBank, FileDialogAction::kSave, "fxb", false, true},
};
} // namespace

// Counts characters by their lead bytes, and the 64th lead byte breaks the loop. A 70-letter ASCII
// name keeps 63 letters, and continuation bytes after the 63rd lead byte are still copied. Each of
// the nine reserved characters becomes an underscore, so "A/B?" gives "A_B_".
std::string SafeProgramFileName(std::string_view name) {
    std::string safe;
    size_t characters = 0;
    for (const char c : name) {
        // A character is counted at its first byte, so a cut never splits one.
        if (!IsContinuationByte(c) && ++characters > ProgramCommands::kMaxFileNameChars)
            break;
        switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            safe += '_';
            break;
        default:
            safe += c;
        }
    }
    return safe;
}

std::string FolderOfPath(std::string_view path) {
    // Either separator counts, so "C:\x/y.fxp" gives "C:\x". A bare file name gives the empty
    // string.
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? std::string()
                                               : std::string(path.substr(0, separator));
}

std::string FormatPathMessage(std::string_view format, std::string_view path) {
    std::string text(format);
    // Only the first "%s" is replaced; without one, the format is returned unchanged apart from
    // the length cut.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    const size_t limit = ProgramCommands::kMessageBytes - 1;
    if (text.size() > limit) {
        // The cut moves back to the nearest lead byte and drops that byte too. If a two-byte
        // character fills bytes 1022 and 1023, text[1023] is a continuation byte, end becomes
        // 1022, and the result is 1022 bytes long.
        size_t end = limit;
        while (end > 0 && IsContinuationByte(text[end]))
            --end;
        text.resize(end);
    }
    return text;
}

ProgramCommands::ProgramCommands(Synth& synth, MessageDialog* messages, FileDialog* files)
    : synth_(synth), messages_(messages), files_(files) {}

void ProgramCommands::SetDialogs(MessageDialog* messages, FileDialog* files) {
    messages_ = messages;
    files_ = files;
}

const RememberedFolders& ProgramCommands::Folders() { return ProcessFolders(); }

// Assigning a fresh object also clears initialised, so the next command re-seeds both folders from
// the instance that runs it.
void ProgramCommands::ForgetRememberedFolders() { ProcessFolders() = RememberedFolders{}; }

MenuItemState ProgramCommands::ItemState(int command) const {
    const SynthSettings& settings = synth_.Settings();
    switch (command) {
    // Paste is greyed until the first copy fills the clipboard; the two startup-bank items are
    // greyed while no bank is named.
    case command::kPasteProgram:
        return {clipboard_.Empty(), false};
    case command::kLoadStartupBank:
    case command::kUnselectStartupBank:
        return {settings.startupBank.empty(), false};
    // The two MIDI options show only a check mark, read from the current settings; every other
    // command gets neither grey nor check.
    case command::kMidiThru:
        return {false, settings.midiThru};
    case command::kIgnoreProgramChange:
        return {false, settings.ignoreProgramChange};
    default:
        return {};
    }
}

void ProgramCommands::RunProgramCommand(int command) {
    RememberedFolders& folders = ProcessFolders();
    // The first command from any instance seeds both folders from that instance's settings; later
    // instances keep whatever the folders hold by then.
    if (!folders.initialised) {
        folders.initialised = true;
        folders.programFiles = synth_.Settings().programFolder;
        folders.startupBank = synth_.Settings().documentsFolder;
    }

    switch (command) {
    case command::kCopyProgram:
        CopyProgram();
        break;
    case command::kPasteProgram:
        PasteProgram();
        break;
    case command::kInitProgram:
        InitProgram();
        break;
    case command::kLoadProgram:
    case command::kSaveProgram:
    case command::kLoadBank:
    case command::kSaveBank:
        FileCommand(command);
        break;
    case command::kDefaultProgramFolder:
        ChooseProgramFolder();
        break;
    case command::kSelectStartupBank:
        SelectStartupBank();
        break;
    case command::kLoadStartupBank:
        LoadStartupBank();
        break;
    case command::kUnselectStartupBank:
        UnselectStartupBank();
        break;
    // Each toggle flips the current setting; the Synth stores the new value and writes it to the
    // configuration file.
    case command::kMidiThru:
        synth_.SetMidiThru(!synth_.Settings().midiThru);
        break;
    case command::kIgnoreProgramChange:
        synth_.SetIgnoreProgramChange(!synth_.Settings().ignoreProgramChange);
        break;
    case command::kReloadConfiguration:
        ReloadConfiguration();
        break;
    case command::kSaveConfiguration:
        SaveConfiguration();
        break;
    case command::kCheckForUpdate:
        // Does nothing when no update check was wired.
        if (updateCheck_)
            updateCheck_();
        break;
    default:
        break;
    }
}

int ProgramCommands::Ask(const std::string& text, const std::string& caption) {
    // Without a message dialog the answer is kNoAnswer. Callers that only stop on kAnswerNo
    // therefore go ahead, and callers that demand kAnswerYes treat it as a refusal.
    return messages_ ? messages_->ShowMessage(text, caption, messagebox::kYesNo)
                     : messagebox::kNoAnswer;
}

void ProgramCommands::ShowError(const char* text) {
    if (messages_)
        messages_->ShowMessage(text, kErrorCaption, messagebox::kOk);
}

std::optional<std::string> ProgramCommands::ChooseFile(const FileDialogRequest& request) {
    if (!files_)
        return std::nullopt;
    std::optional<std::string> path = files_->ChooseFile(request);
    // An empty path from the dialog is treated like a cancel, so callers never receive an empty
    // file name.
    if (path && path->empty())
        path.reset();
    return path;
}

void ProgramCommands::CopyProgram() {
    // The lock makes the slot index and the serialised values come from one consistent moment.
    PlugLock lock(synth_.Mutex());
    copiedProgram_ = synth_.CurrentProgram();
    clipboard_.Clear();
    synth_.SerializeParams(clipboard_);
}

void ProgramCommands::PasteProgram() {
    // Any answer but No goes ahead, as the box's default does.
    if (Ask("Do you really want to overwrite the current program?", "Paste Program") ==
            messagebox::kAnswerNo ||
        clipboard_.Empty())
        return;
    PlugLock lock(synth_.Mutex());
    // Values are read from the clipboard's start, where CopyProgram wrote them after clearing it.
    synth_.UnserializeParams(clipboard_, 0);
    // The name the source slot has now, which may differ from its name at the copy.
    const std::string name = synth_.ProgramName(copiedProgram_);
    // An empty slot name is passed as null rather than as an empty string.
    synth_.ModifyCurrentPreset(name.empty() ? nullptr : name.c_str());
    synth_.RefreshEditorControls();
    synth_.NotifyAllParamsToHost();
}

void ProgramCommands::InitProgram() {
    if (Ask("Do you really want to initialize the current program?", "Initialize Program") ==
        messagebox::kAnswerNo)
        return;
    PlugLock lock(synth_.Mutex());
    // Each default value is converted to the normalised form that SetParameterFromEditor takes.
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        const Parameter* p = synth_.ParamAt(i);
        synth_.SetParameterFromEditor(i, p->ValueToNormalized(p->defaultValue));
    }
    synth_.ModifyCurrentPreset("Init");
    synth_.RefreshEditorControls();
    synth_.NotifyAllParamsToHost();
}

void ProgramCommands::FileCommand(int command) {
    const FileCommandSpec* entry = nullptr;
    // Scans the whole table. An unlisted command leaves entry null and returns before any dialog
    // opens.
    for (const FileCommandSpec& s : kFileCommands)
        entry = s.command == command ? &s : entry;
    if (!entry)
        return;

    FileDialogRequest request;
    request.action = entry->action;
    request.extensions = entry->extension;
    request.folder = ProcessFolders().programFiles;
    // Save Program proposes the current program's name made safe for a file name, Save Bank
    // proposes kBankFileName, and the load dialogs propose no name.
    if (command == command::kSaveProgram)
        request.fileName = SafeProgramFileName(synth_.ProgramName(synth_.CurrentProgram()));
    else if (command == command::kSaveBank)
        request.fileName = kBankFileName;

    const std::optional<std::string> path = ChooseFile(request);
    if (!path)
        return;

    bool ok;
    if (entry->load) {
        ok = entry->bank ? synth_.LoadBankFile(*path) : synth_.LoadProgramFile(*path);
    } else {
        // The file gets the live state, edits not yet stored in the slot included.
        synth_.ModifyCurrentPreset();
        ok = entry->bank ? synth_.SaveBankFile(*path) : synth_.SaveProgramFile(*path);
    }
    // Remembered even when the file failed: the user still looked in that folder.
    ProcessFolders().programFiles = FolderOfPath(*path);
    // Load and save failures get different messages; a cancelled dialog has already returned
    // without either.
    if (!ok)
        ShowError(entry->load ? kCannotLoad : kCannotSave);
}

void ProgramCommands::ChooseProgramFolder() {
    RememberedFolders& folders = ProcessFolders();
    FileDialogRequest request;
    // A save dialog serves as a folder picker: the placeholder name and blank extension are
    // ignored, and only the folder of the returned path is kept.
    request.action = FileDialogAction::kSave;
    request.extensions = kFolderOnlyExtension;
    request.fileName = kFolderOnlyName;
    request.folder =
        folders.programFiles.empty() ? synth_.Settings().documentsFolder : folders.programFiles;
    const std::optional<std::string> path = ChooseFile(request);
    if (!path)
        return;
    // The folder is remembered for the next dialogs and also written to the configuration file.
    folders.programFiles = FolderOfPath(*path);
    synth_.WriteProgramFolder(folders.programFiles);
}

void ProgramCommands::SelectStartupBank() {
    FileDialogRequest request;
    request.action = FileDialogAction::kSave;
    request.extensions = "fxb";
    request.folder = ProcessFolders().startupBank;
    const std::optional<std::string> path = ChooseFile(request);
    if (!path)
        return;
    // Only named now; it is loaded at the next start or by "Load Startup Bank".
    synth_.SetStartupBank(*path);
    ProcessFolders().startupBank = FolderOfPath(*path);
}

void ProgramCommands::LoadStartupBank() {
    const std::string bank = synth_.Settings().startupBank;
    if (Ask(FormatPathMessage("The Startup Bank is:\n%s\n\nDo you really want to reload all "
                              "programs?",
                              bank),
            "Load Startup Bank") == messagebox::kAnswerNo)
        return;
    // Loads the bank without asking again. On failure only the error is shown, and the startup
    // bank stays named.
    if (!synth_.LoadBankFile(bank))
        ShowError(kCannotLoad);
}

void ProgramCommands::UnselectStartupBank() {
    if (Ask(FormatPathMessage("The Startup Bank is:\n%s\n\nDo you really want to unselect it?",
                              synth_.Settings().startupBank),
            "Unselect Startup Bank") == messagebox::kAnswerNo)
        return;
    synth_.ClearStartupBank();
}

void ProgramCommands::ReloadConfiguration() {
    if (Ask(FormatPathMessage("The INI configuration file is:\n%s\n\nDo you really want to "
                              "reload it?",
                              synth_.Settings().configurationPath),
            "Reload Configuration") != messagebox::kAnswerYes)
        return;
    // Only a missing file is reported; any other status passes silently.
    if (synth_.ReadConfiguration() == ConfigurationStatus::kFileMissing && messages_)
        messages_->ShowMessage("The INI file does not exist.", "Problem with INI File",
                               messagebox::kOk);
}

void ProgramCommands::SaveConfiguration() {
    if (Ask(FormatPathMessage("The INI configuration file is:\n%s\n\nDo you really want to "
                              "overwrite it?",
                              synth_.Settings().configurationPath),
            "Save Configuration") != messagebox::kAnswerYes)
        return;
    // Writes every MIDI setting together with the controller map.
    synth_.WriteMidiSettings(MidiSetting::kAll);
}

} // namespace tarvo

/*
 * Tests the menu commands for programs, banks and configuration by running ProgramCommands on a
 * real Tarvo whose dialogs are scripted and whose host callback records automation. The fixture
 * clears the process-wide remembered folders and the automation record, and gives each test a
 * fresh user account whose configuration every instance reads when it is built. Instance ties one
 * synth, one ScriptedDialogs and one ProgramCommands together. A test queues answers or chosen
 * paths on the dialogs, runs a command number, then checks the shown dialogs, parameter values,
 * program names, settings, the INI file on disk and the shared folders.
 */
#include "instrument/ProgramCommands.h"
#include "instrument/Tarvo.h"
#include "platform/Profile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

using tarvo::MenuItemState;
using tarvo::ProgramCommands;
using tarvo::Tarvo;
using tarvo::test::FreshUser;
using tarvo::test::ScriptedDialogs;
namespace command = tarvo::command;
namespace mb = tarvo::messagebox;
namespace fs = std::filesystem;

namespace {
// Loop bounds for every parameter index and every program slot; the helpers below build whole
// vectors of these lengths, and tests compare those vectors.
constexpr int kParams = tarvo::PluginCore::kNumParams;
constexpr int kPrograms = tarvo::PluginCore::kNumPrograms;
using Kind = ScriptedDialogs::Kind;

// Automation values the host received, (index, value). The host callback carries no user pointer,
// so one recorder serves the test that runs.
std::vector<std::pair<int, float>> gAutomation;

// Host callback given to every Tarvo built here. Only hostAutomate calls are recorded, with the
// parameter index and the value passed in opt. Every opcode answers 0.
vst2::IntPtr TARVO_VST_CALL RecordingHost(vst2::EffectRecord*, int32_t opcode, int32_t index,
                                          vst2::IntPtr, void*, float opt) {
    if (opcode == vst2::hostAutomate)
        gAutomation.emplace_back(index, opt);
    return 0;
}

// Every parameter at a distinct in-range value, so a misplaced or missing value shows.
void SetDistinctValues(Tarvo& synth, int seed) {
    for (int i = 0; i < kParams; ++i) {
        tarvo::Parameter* p = synth.ParamAt(i);
        // ((i + seed) % 7) + 1 runs from 1 to 7, so each value lies between 1/8 and 7/8 of its
        // range and never at an end. For example, i = 0 with seed 3 gives 4/8, the midpoint. The
        // pattern repeats every seven indices.
        p->SetClamped(p->min + (p->max - p->min) * (((i + seed) % 7) + 1) / 8.0);
    }
}

// Live parameter values in index order. Tests compare them whole with EXPECT_EQ, so both the order
// and the exact values count.
std::vector<double> Values(const Tarvo& synth) {
    std::vector<double> values;
    for (int i = 0; i < kParams; ++i)
        values.push_back(synth.ParamAt(i)->value);
    return values;
}

// Names of all program slots in slot order, used to prove that a command renamed or loaded
// nothing.
std::vector<std::string> Names(const Tarvo& synth) {
    std::vector<std::string> names;
    for (int n = 0; n < kPrograms; ++n)
        names.push_back(synth.ProgramName(n));
    return names;
}

// One instrument instance with its commands, answering through scripted dialogs.
struct Instance {
    // commands is built from *synth, and members initialize in declaration order (synth, dialogs,
    // commands), so that order must stay. One ScriptedDialogs object serves both dialog roles.
    Instance() : synth(std::make_unique<Tarvo>(RecordingHost)), commands(*synth) {
        commands.SetDialogs(&dialogs, &dialogs);
    }
    // Passes any number straight through; numbers that are no command are accepted as well.
    void Run(int number) { commands.RunProgramCommand(number); }

    std::unique_ptr<Tarvo> synth;
    ScriptedDialogs dialogs;
    ProgramCommands commands;
};

class ProgramCommandsTest : public ::testing::Test {
protected:
    // The remembered folders are shared by the whole process, so without this reset a folder
    // chosen in one test would be where the next test's dialogs open.
    ProgramCommandsTest() {
        ProgramCommands::ForgetRememberedFolders();
        gAutomation.clear();
    }

    // The INI file in the fresh user's home that instances read and write.
    fs::path ConfigFile() const { return user.Home() / ".config/HaskowMusic/tarvo.ini"; }
    std::string Ini(const char* section, const char* key) const {
        return tarvo::platform::OpenProfile(ConfigFile().string())
            ->ReadString(section, key, "<none>", 4096);
    }
    // Test files live in the user's root folder; after a choice there, the remembered folders hold
    // this folder's string form.
    std::string InFolder(const std::string& name) const { return (user.Root() / name).string(); }

    // A bank file on disk whose programs are named "Banked 0".."Banked 63".
    std::string WriteNamedBank(const std::string& name) {
        // A separate instance builds the bank so the instance under test keeps its own programs.
        // Each slot is activated first because ModifyCurrentPreset names the current program.
        Instance maker;
        for (int n = 0; n < kPrograms; ++n) {
            maker.synth->ActivateProgram(n);
            maker.synth->ModifyCurrentPreset(("Banked " + std::to_string(n)).c_str());
        }
        const std::string path = InFolder(name);
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(maker.synth->SaveBankFile(path));
        return path;
    }

    FreshUser user; // before any instance: each reads the configuration of this account
};

// The documents folder from the instance's settings; dialogs start here until a folder is chosen.
std::string DocumentsFolder(const Instance& i) { return i.synth->Settings().documentsFolder; }
} // namespace

TEST_F(ProgramCommandsTest, CopyThenPasteBringsTheValuesAndTheSourceSlotsNameOfNow) {
    Instance i;
    // Paste stays greyed until something has been copied.
    EXPECT_TRUE(i.commands.ItemState(command::kPasteProgram).greyed);

    i.synth->ActivateProgram(5);
    SetDistinctValues(*i.synth, 3);
    const std::vector<double> copied = Values(*i.synth);
    // Copy shows no dialog, ungreys Paste and records slot 5.
    i.Run(command::kCopyProgram);
    EXPECT_FALSE(i.commands.ItemState(command::kPasteProgram).greyed);
    EXPECT_EQ(i.commands.CopiedProgramIndex(), 5);
    EXPECT_TRUE(i.dialogs.ShownDialogs().empty());

    i.synth->ModifyCurrentPreset("Pad"); // renamed after the copy
    i.synth->ActivateProgram(9);
    // Slot 9 must differ beforehand, or the check after the paste could pass without any paste.
    ASSERT_NE(Values(*i.synth), copied);
    // Cleared so that only the automation sent by the paste is counted.
    gAutomation.clear();
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kPasteProgram);

    const ScriptedDialogs::Shown asked = i.dialogs.Last();
    EXPECT_EQ(asked.text, "Do you really want to overwrite the current program?");
    EXPECT_EQ(asked.caption, "Paste Program");
    EXPECT_EQ(asked.style, mb::kYesNo);
    EXPECT_EQ(Values(*i.synth), copied);
    // The name comes from slot 5 as it is now, not as it was when copied.
    EXPECT_EQ(i.synth->ProgramName(9), "Pad");
    // One automation call per parameter.
    EXPECT_EQ(gAutomation.size(), static_cast<size_t>(kParams));

    // Stored into slot 9, not only live.
    i.synth->ActivateProgram(0);
    // Leaving and re-entering slot 9 reloads what is stored there.
    i.synth->ActivateProgram(9);
    EXPECT_EQ(Values(*i.synth), copied);
}

TEST_F(ProgramCommandsTest, InitSetsEveryDefaultNamesItInitAndTellsTheHost) {
    Instance i;
    // Non-default values first, so that a missed reset would show.
    SetDistinctValues(*i.synth, 1);
    gAutomation.clear();
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kInitProgram);

    EXPECT_EQ(i.dialogs.Last().text, "Do you really want to initialize the current program?");
    EXPECT_EQ(i.dialogs.Last().caption, "Initialize Program");
    EXPECT_EQ(i.synth->ProgramName(i.synth->CurrentProgram()), "Init");
    // More than kParams calls may arrive; only the last kParams are checked.
    ASSERT_GE(gAutomation.size(), static_cast<size_t>(kParams));
    // The final pass reports all 104 values in order.
    const size_t last = gAutomation.size() - kParams;
    for (int n = 0; n < kParams; ++n) {
        const tarvo::Parameter* p = i.synth->ParamAt(n);
        // The tolerance scales with each range (a billionth of max − min), so wide and narrow
        // parameters are held to the same relative accuracy.
        EXPECT_NEAR(p->value, p->defaultValue, 1e-9 * (p->max - p->min)) << p->name;
        EXPECT_EQ(gAutomation[last + n].first, n);
        // The host receives the normalized value narrowed to float, and it is compared exactly.
        EXPECT_EQ(gAutomation[last + n].second, static_cast<float>(p->ToNormalized())) << p->name;
    }
}

TEST_F(ProgramCommandsTest, FileDialogsOfferTheirExtensionNameAndFolder) {
    Instance i;
    // The ':' and '/' in this name show that the file name suggested by Save Program has such
    // characters replaced by '_'.
    i.synth->ModifyCurrentPreset("Lead: A/B");
    const std::string docs = DocumentsFolder(i);
    ASSERT_FALSE(docs.empty());
    struct Case {
        int command;
        Kind kind;
        const char* extensions;
        const char* fileName;
    };
    // Only the program and bank saves suggest a name: the cleaned program name and a fixed bank
    // name. The default-folder command uses a save dialog with a placeholder name and a blank
    // extension.
    const Case cases[] = {
        {command::kLoadProgram, Kind::kOpen, "fxp", ""},
        {command::kSaveProgram, Kind::kSave, "fxp", "Lead_ A_B"},
        {command::kLoadBank, Kind::kOpen, "fxb", ""},
        {command::kSaveBank, Kind::kSave, "fxb", "Tarvo"},
        {command::kDefaultProgramFolder, Kind::kSave, " ", "[file name is ignored]"},
        {command::kSelectStartupBank, Kind::kSave, "fxb", ""},
    };
    for (const Case& c : cases) {
        i.Run(c.command); // cancelled: no path queued
        ASSERT_EQ(i.dialogs.ShownDialogs().size(), 1u) << c.command;
        const ScriptedDialogs::Shown shown = i.dialogs.Last();
        EXPECT_EQ(shown.kind, c.kind) << c.command;
        EXPECT_EQ(shown.extensions, c.extensions) << c.command;
        EXPECT_EQ(shown.fileName, c.fileName) << c.command;
        // Before any choice both folders start from this instance's documents folder, the
        // default program folder.
        EXPECT_EQ(shown.folder, docs) << c.command;
        // Clearing the record keeps the size check at one dialog per command.
        i.dialogs.ClearShown();
    }
}

TEST_F(ProgramCommandsTest, SafeFileNamesAndFoldersOfPaths) {
    // Longer than the 63-character limit.
    const std::string seventy(70, 'x');
    // 62 ASCII characters and a two-byte one make 63 characters; the next one is cut.
    const std::string wide = std::string(62, 'a') + "\xC3\xA9" + "bc";
    const std::pair<std::string, std::string> names[] = {
        {"Lead: A/B", "Lead_ A_B"},
        {"<>:\"/\\|?*", "_________"},
        {seventy, std::string(63, 'x')},
        {wide, std::string(62, 'a') + "\xC3\xA9"},
        {"", ""},
    };
    // Each forbidden character becomes '_'. Long names are cut at 63 characters, counted as
    // characters rather than bytes, so the two-byte character stays whole and the next is dropped.
    // An empty name stays empty.
    for (const auto& [name, safe] : names)
        EXPECT_EQ(tarvo::SafeProgramFileName(name), safe) << name;

    // The cut is at the last '\\' or '/', whichever comes later, so mixed separators work. A bare
    // name gives an empty folder, and so does a file right under '/', where the root is dropped
    // too.
    const std::pair<const char*, const char*> paths[] = {
        {"C:\\Presets\\x.fxp", "C:\\Presets"},
        {"/home/u/banks/x.fxb", "/home/u/banks"},
        {"C:\\a/b\\c.fxp", "C:\\a/b"},
        {"x.fxp", ""},
        {"/x.fxp", ""},
    };
    for (const auto& [path, folder] : paths)
        EXPECT_EQ(tarvo::FolderOfPath(path), folder) << path;
}

TEST_F(ProgramCommandsTest, TheChosenFolderIsRememberedForEveryInstanceOfTheProcess) {
    Instance first;
    // The path is queued before the command so that the open dialog returns it.
    first.dialogs.Choose("C:\\Presets\\x.fxp");
    first.Run(command::kLoadProgram);
    // No such file here: the load fails, yet the folder is remembered.
    EXPECT_EQ(first.dialogs.Last().text, "Cannot load file!");

    Instance second;
    second.Run(command::kLoadBank);
    // A different instance running a bank command still starts there: program and bank files share
    // one remembered folder.
    EXPECT_EQ(second.dialogs.Last().folder, "C:\\Presets");
    second.Run(command::kSaveProgram);
    EXPECT_EQ(second.dialogs.Last().folder, "C:\\Presets");
    // Neither instance's own setting changed.
    EXPECT_EQ(second.synth->Settings().programFolder, DocumentsFolder(second));
}

TEST_F(ProgramCommandsTest, TheFoldersComeFromTheFirstInstanceThatRunsACommand) {
    const std::string folder = InFolder("first");
    Instance first;
    // Sets this instance's own folder setting before any command has run in the process.
    first.synth->WriteProgramFolder(folder);
    // The first Run seeds the remembered folders from this instance's settings.
    first.Run(3); // a separator counts as a command

    Instance second;
    second.synth->WriteProgramFolder(InFolder("second"));
    second.Run(command::kLoadProgram);
    // The second instance's own folder is ignored, because the folders were seeded once by the
    // first.
    EXPECT_EQ(second.dialogs.Last().folder, folder);
    second.Run(command::kSelectStartupBank);
    // The startup-bank folder is seeded separately and starts at the documents folder, not at the
    // program folder.
    EXPECT_EQ(second.dialogs.Last().folder, DocumentsFolder(second));
}

TEST_F(ProgramCommandsTest, ProgramAndBankFilesRoundTripThroughTwoInstances) {
    Instance source;
    SetDistinctValues(*source.synth, 2); // live edits, not yet stored in the slot
    source.synth->ModifyCurrentPreset("Keys");
    SetDistinctValues(*source.synth, 5);
    // The program file must carry these second-edit values, the live ones at save time, and the
    // bank must carry the slot name "Keys".
    const std::vector<double> edited = Values(*source.synth);
    const std::string program = InFolder("keys.fxp");
    const std::string bank = InFolder("all.fxb");
    source.dialogs.Choose(program);
    source.Run(command::kSaveProgram);
    source.dialogs.Choose(bank);
    source.Run(command::kSaveBank);
    // Both queued paths were consumed, so both save dialogs were shown.
    EXPECT_EQ(source.dialogs.PendingPaths(), 0u);
    // A save remembers the folder of the chosen file.
    EXPECT_EQ(ProgramCommands::Folders().programFiles, user.Root().string());

    Instance target;
    target.dialogs.Choose(program);
    target.Run(command::kLoadProgram);
    EXPECT_EQ(Values(*target.synth), edited);
    // Moving away from slot 0 shows that the bank's slot 0 name arrives whatever the current slot
    // is.
    target.synth->ActivateProgram(7);
    target.dialogs.Choose(bank);
    target.Run(command::kLoadBank);
    EXPECT_EQ(target.synth->ProgramName(0), "Keys");

    // No message box at all means that no load or save reported an error.
    for (const Instance* i : {&source, &target}) {
        for (const ScriptedDialogs::Shown& shown : i->dialogs.ShownDialogs())
            EXPECT_NE(shown.kind, Kind::kMessage) << shown.text;
    }
}

TEST_F(ProgramCommandsTest, FailedLoadsAndSavesSayWhatFailed) {
    const std::string missingFile = InFolder("nothing.fxp");
    const std::string missingFolder = InFolder("no/such/folder/x.fxb");
    const std::string damaged = InFolder("damaged.fxb");
    // The file exists but its contents are no valid bank, so the load fails on content rather than
    // on absence.
    tarvo::test::WriteText(damaged, "CcnK this is no bank");
    struct Case {
        int command;
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {command::kLoadProgram, missingFile, "Cannot load file!"},
        {command::kLoadBank, damaged, "Cannot load file!"},
        {command::kSaveProgram, missingFolder, "Cannot save file!"},
        {command::kSaveBank, missingFolder, "Cannot save file!"},
    };
    for (const Case& c : cases) {
        // A fresh instance for each case, so one failure cannot carry into the next.
        Instance i;
        const std::vector<std::string> names = Names(*i.synth);
        i.dialogs.Choose(c.path);
        i.Run(c.command);
        const ScriptedDialogs::Shown shown = i.dialogs.Last();
        EXPECT_EQ(shown.kind, Kind::kMessage) << c.command;
        EXPECT_EQ(shown.text, c.text) << c.command;
        EXPECT_EQ(shown.caption, "Error") << c.command;
        EXPECT_EQ(shown.style, mb::kOk) << c.command;
        // A failed command leaves the program names as they were.
        EXPECT_EQ(Names(*i.synth), names) << c.command;
    }
    // The failed save did not create the missing folders.
    EXPECT_FALSE(fs::exists(missingFolder));
}

// The observable state a refused command must leave alone.
struct Observed {
    std::vector<double> values;
    std::vector<std::string> names;
    int current = 0;
    std::string ini;
    std::string startupBank, programFolder;
    bool midiThru = false, ignoreProgramChange = false;
    std::string rememberedProgramFiles, rememberedStartupBank;

    bool operator==(const Observed&) const = default;
};

TEST_F(ProgramCommandsTest, NoAnswersAndCancelledDialogsChangeNothing) {
    Instance i;
    // A startup bank and a copied program enable Load Startup Bank, Unselect Startup Bank and
    // Paste, so each of them would act on a Yes.
    const std::string bank = WriteNamedBank("startup.fxb");
    i.synth->SetStartupBank(bank);
    i.Run(command::kCopyProgram);
    // The live values now differ from the stored slot, so a paste or an init would show.
    SetDistinctValues(*i.synth, 4);
    // The file now differs from the instance in every setting a reload or a save would touch.
    tarvo::test::WriteText(ConfigFile(), "[Startup Bank]\nFile=elsewhere.fxb\n"
                                         "[Global]\nPath to Program Files=/elsewhere\n"
                                         "[MIDI Global]\nMIDI Thru=true\n"
                                         "Ignore Program Change=true\n");
    const auto observe = [&] {
        const tarvo::SynthSettings& s = i.synth->Settings();
        return Observed{Values(*i.synth),
                        Names(*i.synth),
                        i.synth->CurrentProgram(),
                        tarvo::test::ReadText(ConfigFile()),
                        s.startupBank,
                        s.programFolder,
                        s.midiThru,
                        s.ignoreProgramChange,
                        ProgramCommands::Folders().programFiles,
                        ProgramCommands::Folders().startupBank};
    };
    const Observed before = observe();

    const std::pair<int, int> refused[] = {
        {command::kPasteProgram, mb::kAnswerNo},
        {command::kInitProgram, mb::kAnswerNo},
        {command::kLoadStartupBank, mb::kAnswerNo},
        {command::kUnselectStartupBank, mb::kAnswerNo},
        {command::kReloadConfiguration, mb::kAnswerNo},
        {command::kSaveConfiguration, mb::kAnswerNo},
        // These two need a Yes; a box that could not be shown is no Yes.
        {command::kReloadConfiguration, mb::kNoAnswer},
        {command::kSaveConfiguration, mb::kNoAnswer},
    };
    for (const auto& [number, answer] : refused) {
        i.dialogs.Answer(answer);
        i.Run(number);
        // The queued answer was consumed, which proves that the question was actually asked.
        EXPECT_EQ(i.dialogs.PendingAnswers(), 0u) << number;
        EXPECT_TRUE(observe() == before) << number;
    }
    // Cancelling each file dialog must neither change state nor show an error box.
    for (const int number :
         {command::kLoadProgram, command::kSaveProgram, command::kLoadBank, command::kSaveBank,
          command::kDefaultProgramFolder, command::kSelectStartupBank}) {
        i.dialogs.Cancel();
        i.Run(number);
        EXPECT_NE(i.dialogs.Last().kind, Kind::kMessage) << number;
        EXPECT_TRUE(observe() == before) << number;
    }
    // Without dialogs (no window open) the file commands end at once.
    i.commands.SetDialogs(nullptr, nullptr);
    // With no dialogs nothing can be chosen or confirmed, so these commands, including the two
    // configuration ones that need a Yes, must leave everything as it was.
    for (const int number :
         {command::kLoadProgram, command::kSaveBank, command::kDefaultProgramFolder,
          command::kSelectStartupBank, command::kReloadConfiguration, command::kSaveConfiguration})
        i.Run(number);
    EXPECT_TRUE(observe() == before);
}

TEST_F(ProgramCommandsTest, SeparatorsSubmenuHeadersAndUnknownNumbersDoNothing) {
    Instance i;
    int updateChecks = 0;
    // Counts calls of the update-check hook.
    i.commands.SetUpdateCheck([&] { ++updateChecks; });
    const std::string ini = tarvo::test::ReadText(ConfigFile());
    // Separators, submenu headers, kGlobalMidiSettings, kGoOnline, kOpenWebSite and out-of-range
    // numbers must show nothing, call nothing and leave the INI file unchanged.
    for (const int number : {3, 8, 12, 17, command::kGlobalMidiSettings, command::kGoOnline,
                             command::kOpenWebSite, -1, 23, 1000})
        i.Run(number);
    EXPECT_TRUE(i.dialogs.ShownDialogs().empty());
    EXPECT_EQ(updateChecks, 0);
    EXPECT_EQ(tarvo::test::ReadText(ConfigFile()), ini);

    // Only kCheckForUpdate reaches the hook, once per run and without a dialog.
    i.Run(command::kCheckForUpdate);
    EXPECT_EQ(updateChecks, 1);
    EXPECT_TRUE(i.dialogs.ShownDialogs().empty());
    // Not wired: nothing happens, nothing breaks.
    i.commands.SetUpdateCheck({});
    // An empty function object must not be called.
    i.Run(command::kCheckForUpdate);
}

TEST_F(ProgramCommandsTest, MidiOptionsToggleTheirCheckMarkAndTheFile) {
    Instance i;
    struct Case {
        int command;
        const char* key;
    };
    // Each run flips the check mark and writes "true" or "false" under MIDI Global at once, with
    // no confirmation.
    for (const Case& c : {Case{command::kMidiThru, "MIDI Thru"},
                          Case{command::kIgnoreProgramChange, "Ignore Program Change"}}) {
        EXPECT_FALSE(i.commands.ItemState(c.command).checked) << c.key;
        i.Run(c.command);
        EXPECT_TRUE(i.commands.ItemState(c.command).checked) << c.key;
        EXPECT_EQ(Ini("MIDI Global", c.key), "true");
        i.Run(c.command);
        EXPECT_FALSE(i.commands.ItemState(c.command).checked) << c.key;
        EXPECT_EQ(Ini("MIDI Global", c.key), "false");
    }
    // Two toggles bring midiThru back to off.
    EXPECT_FALSE(i.synth->Settings().midiThru);
    EXPECT_TRUE(i.dialogs.ShownDialogs().empty());
}

TEST_F(ProgramCommandsTest, ReloadConfigurationReadsTheFileOrSaysItIsMissing) {
    Instance i;
    const std::string path = ConfigFile().string();
    const std::string question =
        "The INI configuration file is:\n" + path + "\n\nDo you really want to reload it?";

    // MIDI Thru=true in the file makes a successful reload change both the setting and the check
    // mark.
    tarvo::test::WriteText(ConfigFile(), "[MIDI Global]\nMIDI Thru=true\n");
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kReloadConfiguration);
    EXPECT_EQ(i.dialogs.Last().text, question);
    EXPECT_EQ(i.dialogs.Last().caption, "Reload Configuration");
    EXPECT_EQ(i.dialogs.Last().style, mb::kYesNo);
    EXPECT_TRUE(i.synth->Settings().midiThru);
    EXPECT_TRUE(i.commands.ItemState(command::kMidiThru).checked);

    fs::remove(ConfigFile());
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kReloadConfiguration);
    // Three dialogs: the first question, the second question, then the problem box, so the
    // question comes before the file is checked.
    ASSERT_EQ(i.dialogs.ShownDialogs().size(), 3u);
    const ScriptedDialogs::Shown problem = i.dialogs.Last();
    EXPECT_EQ(problem.text, "The INI file does not exist.");
    EXPECT_EQ(problem.caption, "Problem with INI File");
    EXPECT_EQ(problem.style, mb::kOk);
    // A missing file keeps the settings already loaded, and the reload does not create the file.
    EXPECT_TRUE(i.synth->Settings().midiThru);
    EXPECT_FALSE(fs::exists(ConfigFile()));
}

TEST_F(ProgramCommandsTest, SaveConfigurationWritesEverySetting) {
    Instance i;
    // Controller 7 is mapped to parameter 12; the save must write it as CC7 under MIDI Control.
    i.synth->Learn().SetTarget(7, 12);
    i.Run(command::kIgnoreProgramChange);
    // With the file removed, every key below must come from this save.
    fs::remove(ConfigFile());
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kSaveConfiguration);
    EXPECT_EQ(i.dialogs.Last().text, "The INI configuration file is:\n" + ConfigFile().string() +
                                         "\n\nDo you really want to overwrite it?");
    EXPECT_EQ(i.dialogs.Last().caption, "Save Configuration");
    EXPECT_EQ(Ini("MIDI Global", "MIDI Thru"), "false");
    EXPECT_EQ(Ini("MIDI Global", "Ignore Program Change"), "true");
    EXPECT_EQ(Ini("MIDI Control", "CC7"), "12");
}

TEST_F(ProgramCommandsTest, DefaultPathSetsAndWritesTheProgramFolder) {
    Instance i;
    const std::string banks = InFolder("Banks");
    // Only the folder part of the chosen path is used.
    i.dialogs.Choose(banks + "/[file name is ignored]");
    i.Run(command::kDefaultProgramFolder);
    EXPECT_EQ(i.synth->Settings().programFolder, banks);
    EXPECT_EQ(Ini("Global", "Path to Program Files"), banks);
    EXPECT_EQ(ProgramCommands::Folders().programFiles, banks);
    EXPECT_TRUE(i.dialogs.Last().kind == Kind::kSave); // no message afterwards

    i.Run(command::kLoadBank);
    EXPECT_EQ(i.dialogs.Last().folder, banks);

    // A chosen name without a folder empties the remembered folder; the folder choice then
    // starts in the documents folder.
    i.dialogs.Choose("loose.fxp");
    i.Run(command::kLoadProgram);
    // ASSERT, so that the next check really starts from an empty remembered folder.
    ASSERT_EQ(ProgramCommands::Folders().programFiles, "");
    i.Run(command::kDefaultProgramFolder);
    EXPECT_EQ(i.dialogs.Last().folder, DocumentsFolder(i));
}

TEST_F(ProgramCommandsTest, StartupBankIsSelectedLoadedAndUnselected) {
    Instance i;
    const std::string bank = WriteNamedBank("start.fxb");
    // With no startup bank set, both entries are greyed.
    EXPECT_TRUE(i.commands.ItemState(command::kLoadStartupBank).greyed);
    EXPECT_TRUE(i.commands.ItemState(command::kUnselectStartupBank).greyed);
    const std::vector<std::string> names = Names(*i.synth);

    i.dialogs.Choose(bank);
    i.Run(command::kSelectStartupBank);
    EXPECT_EQ(i.synth->Settings().startupBank, bank);
    EXPECT_EQ(Ini("Startup Bank", "File"), bank);
    EXPECT_EQ(ProgramCommands::Folders().startupBank, user.Root().string());
    EXPECT_EQ(Names(*i.synth), names); // named, not loaded
    EXPECT_FALSE(i.commands.ItemState(command::kLoadStartupBank).greyed);
    EXPECT_FALSE(i.commands.ItemState(command::kUnselectStartupBank).greyed);

    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kLoadStartupBank);
    EXPECT_EQ(i.dialogs.Last().text,
              "The Startup Bank is:\n" + bank + "\n\nDo you really want to reload all programs?");
    EXPECT_EQ(i.dialogs.Last().caption, "Load Startup Bank");
    // The load replaced all programs; the last slot now has the bank's name.
    EXPECT_EQ(i.synth->ProgramName(63), "Banked 63");

    // Once the file is gone, a confirmed load reports the load error and the selection stays, so
    // Unselect can still ask.
    fs::remove(bank);
    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kLoadStartupBank);
    EXPECT_EQ(i.dialogs.Last().text, "Cannot load file!");
    EXPECT_EQ(i.dialogs.Last().caption, "Error");

    i.dialogs.Answer(mb::kAnswerYes);
    i.Run(command::kUnselectStartupBank);
    EXPECT_EQ(i.dialogs.Last().text,
              "The Startup Bank is:\n" + bank + "\n\nDo you really want to unselect it?");
    EXPECT_EQ(i.dialogs.Last().caption, "Unselect Startup Bank");
    EXPECT_EQ(i.synth->Settings().startupBank, "");
    EXPECT_EQ(Ini("Startup Bank", "File"), "<none>");
    EXPECT_TRUE(i.commands.ItemState(command::kLoadStartupBank).greyed);
}

TEST_F(ProgramCommandsTest, PathTextsAreCutToTheirBufferWithoutSplittingACharacter) {
    // 1000 bytes of path, then two-byte characters across the 1023-byte limit.
    std::string path(1000, 'p');
    for (int n = 0; n < 40; ++n)
        path += "\xC3\xA9";
    const std::string text = tarvo::FormatPathMessage("The Startup Bank is:\n%s\n\nMore", path);
    // kMessageBytes counts the terminating byte, so the text holds at most kMessageBytes − 1
    // bytes, or one byte fewer when the cut would split a two-byte character.
    EXPECT_LE(text.size(), ProgramCommands::kMessageBytes - 1);
    EXPECT_GE(text.size(), ProgramCommands::kMessageBytes - 2);
    // rfind at position 0 tests that the text starts with this prefix.
    EXPECT_EQ(text.rfind("The Startup Bank is:\n", 0), 0u);
    // The text never ends on the first byte of a two-byte character.
    EXPECT_NE(static_cast<unsigned char>(text.back()), 0xC3);
    // Short inputs come back with the path substituted unchanged.
    EXPECT_EQ(tarvo::FormatPathMessage("a %s b", "x"), "a x b");
}

TEST_F(ProgramCommandsTest, AStartupBankThatLoadsIsTheBankAnInstanceStartsWith) {
    const std::string bank = WriteNamedBank("start.fxb");
    {
        Instance chooser;
        chooser.synth->SetStartupBank(bank);
    }
    Instance i;
    EXPECT_EQ(i.synth->ProgramName(0), "Banked 0");
    EXPECT_EQ(i.synth->ProgramName(63), "Banked 63");
    EXPECT_EQ(i.synth->CurrentProgram(), 0);
    EXPECT_FALSE(i.commands.ItemState(command::kLoadStartupBank).greyed);
}

TEST_F(ProgramCommandsTest, AStartupBankWhoseFileIsGoneFallsBackToTheFactoryBank) {
    const std::string bank = WriteNamedBank("gone.fxb");
    // Factory names come from an instance built before any startup bank was chosen.
    const std::vector<std::string> factory = Names(*Instance().synth);
    {
        Instance chooser;
        chooser.synth->SetStartupBank(bank);
    }
    fs::remove(bank);

    Instance i;
    EXPECT_EQ(i.synth->Settings().startupBank, "");
    EXPECT_TRUE(i.commands.ItemState(command::kLoadStartupBank).greyed);
    EXPECT_TRUE(i.commands.ItemState(command::kUnselectStartupBank).greyed);
    EXPECT_EQ(Ini("Startup Bank", "File"), bank); // forgotten by this instance only
    EXPECT_EQ(i.synth->CurrentProgram(), 0);
    EXPECT_EQ(Names(*i.synth), factory);
    // When the build falls back to the empty bank, the comparison below could not tell the banks
    // apart, so the test is skipped.
    if (factory[0] == "user preset 1")
        GTEST_SKIP() << "this build has no factory bank resource yet; the bank it falls back to "
                        "is the empty one";
    EXPECT_NE(factory[0], "Banked 0");
}

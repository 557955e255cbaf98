/*
 * Tests the plug-in's settings file from start to finish. Each Instance runs
 * InitializeConfiguration in a throwaway user account, which picks the file path, creates the file
 * or copies a template, and fills SynthSettings and a ControllerMap. Writers such as
 * SetStartupBank and WriteMidiSettings go through a Profile opened on that path. A second
 * Instance, or Reload, then reads the result back with ReadConfiguration. The fixture's FreshUser
 * supplies the home folder and config home, so every expected path is built from it.
 */
#include "instrument/Configuration.h"
#include "platform/UserFolders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using tarvo::ConfigurationStatus;
using tarvo::ControllerMap;
using tarvo::MidiSetting;
using tarvo::SynthSettings;
using tarvo::test::FreshUser;
using tarvo::test::ReadText;
using tarvo::test::WriteText;
namespace fs = std::filesystem;

namespace {
// A controller map with every entry -1, the value these tests use for a controller bound to no
// parameter; a fresh instance with an empty file ends with exactly this map.
ControllerMap Unassigned() {
    ControllerMap map;
    map.fill(-1);
    return map;
}

// A new instance's configuration in a fresh user account, with the plug-in in `pluginFolder`.
struct Instance {
    // Constructing an Instance runs the whole first-start path, so each new Instance is also a
    // fresh read of whatever file is on disk at that moment.
    explicit Instance(const std::string& pluginFolder = "") : map(Unassigned()) {
        tarvo::InitializeConfiguration(settings, map, pluginFolder);
    }
    // Opens a new Profile on the path chosen at initialisation each time it is called, so Reload
    // and the writers reach the same file the instance was set up with.
    std::unique_ptr<tarvo::platform::Profile> Profile() const {
        return tarvo::platform::OpenProfile(settings.configurationPath);
    }
    // Reads the current file into the same settings and map without the first-start steps, so
    // values already held are replaced or kept as ReadConfiguration decides.
    ConfigurationStatus Reload() { return tarvo::ReadConfiguration(*Profile(), settings, map); }

    SynthSettings settings;
    ControllerMap map;
};

class Configuration : public ::testing::Test {
protected:
    // The location expected while the config home is not moved: under .config in the fake home
    // folder.
    fs::path ConfigFile() const { return user.Home() / ".config/HaskowMusic/tarvo.ini"; }
    // Replaces the whole file and reads it into `instance`.
    void ReadFile(Instance& instance, const std::string& text) {
        // A fatal ASSERT inside a helper only returns from the helper, so a failed read is
        // reported but the calling test goes on with its next case.
        WriteText(instance.settings.configurationPath, text);
        ASSERT_EQ(instance.Reload(), ConfigurationStatus::kOk);
    }

    FreshUser user;
};
} // namespace

TEST_F(Configuration, FirstStartCreatesAnEmptyFileAndKeepsTheDefaults) {
    // A new account has no ~/.config yet.
    ASSERT_FALSE(fs::exists(user.Home() / ".config"));
    Instance first;
    EXPECT_EQ(first.settings.configurationPath, ConfigFile().string());
    ASSERT_TRUE(fs::is_regular_file(ConfigFile()));
    // First start leaves a zero-byte file rather than writing the defaults out, so the defaults
    // checked below are held only in memory.
    EXPECT_EQ(fs::file_size(ConfigFile()), 0u);
    EXPECT_EQ(first.settings.startupBank, "");
    EXPECT_EQ(first.settings.documentsFolder, (user.Home() / "Documents").string());
    // The program folder defaults to the documents folder.
    EXPECT_EQ(first.settings.programFolder, first.settings.documentsFolder);
    EXPECT_FALSE(first.settings.midiThru);
    EXPECT_FALSE(first.settings.ignoreProgramChange);
    EXPECT_EQ(first.map, Unassigned());

    // XDG_CONFIG_HOME moves the file; the XDG documents folder is the default program folder.
    const fs::path elsewhere = user.Root() / "xdg";
    fs::create_directories(elsewhere);
    WriteText(elsewhere / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                            "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The Instance created next picks up the changed config home, so the path is resolved each
    // time configuration is initialised, not once per process.
    user.SetConfigHome(elsewhere);
    Instance second;
    EXPECT_EQ(second.settings.configurationPath, (elsewhere / "HaskowMusic/tarvo.ini").string());
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "HaskowMusic/tarvo.ini"));
    // $HOME in user-dirs.dirs is expanded to the fake home, so "$HOME/Papers" becomes
    // <home>/Papers; DesktopFolder reads its entry from the same file.
    EXPECT_EQ(second.settings.programFolder, (user.Home() / "Papers").string());
    EXPECT_EQ(tarvo::platform::DesktopFolder(), (user.Home() / "Desk").string());
}

TEST_F(Configuration, TemplateBesideThePluginIsCopiedOnlyOnFirstStart) {
    const fs::path plugin = user.Root() / "plugins";
    fs::create_directories(plugin);
    const std::string text = "; shipped defaults\r\n[MIDI Control]\r\nCC1=4\r\n";
    WriteText(plugin / "tarvo.ini", text);

    // The plug-in folder is passed with a trailing slash and stored exactly as given; the template
    // is tarvo.ini inside it.
    Instance first(plugin.string() + "/");
    EXPECT_EQ(first.settings.pluginFolder, plugin.string() + "/");
    // The copy keeps the template's CRLF line breaks and its comment line, and CC1=4 from it is
    // already in the map.
    EXPECT_EQ(ReadText(ConfigFile()), text); // byte for byte
    EXPECT_EQ(first.map[1], 4);

    // Once the user has a file, the template is not looked at again.
    WriteText(ConfigFile(), "[MIDI Control]\nCC2=5\n");
    Instance second(plugin.string() + "/");
    // Controller 1 is -1 because only the user's file was read, and that file binds CC2 alone.
    EXPECT_EQ(second.map[1], -1);
    EXPECT_EQ(second.map[2], 5);
}

TEST_F(Configuration, EverySettingRoundTripsThroughTheFile) {
    Instance writer;
    auto profile = writer.Profile();
    // The folder is 212 characters long (13 + 180 + 19), far past a short read buffer.
    const std::string longFolder = "/media/music/" + std::string(180, 'f') + "/Banks and Programs";
    ASSERT_TRUE(tarvo::SetStartupBank(*profile, writer.settings, "/home/u/Banks/Live Set.fxb"));
    ASSERT_TRUE(tarvo::WriteProgramFolder(*profile, writer.settings, longFolder));
    writer.settings.midiThru = true;
    writer.settings.ignoreProgramChange = true;
    // The bindings cover both ends of the controller range, 0 and 119, and parameter 0 as a
    // target, so neither end is dropped or confused with unassigned.
    writer.map[0] = 0;
    writer.map[7] = 4;
    writer.map[74] = 32;
    writer.map[119] = 103;
    writer.map[50] = 500; // kept as read, even outside the parameter range
    // kAll writes every section in one call; the startup bank and program folder set above went
    // through the same profile.
    ASSERT_TRUE(tarvo::WriteMidiSettings(*profile, writer.settings, writer.map, MidiSetting::kAll));

    // A new Instance reads only what the writer left on disk, so this checks the file itself and
    // not values shared in memory.
    Instance reader;
    EXPECT_EQ(reader.settings.startupBank, "/home/u/Banks/Live Set.fxb");
    EXPECT_EQ(reader.settings.programFolder, longFolder); // not cut at 63 characters
    EXPECT_TRUE(reader.settings.midiThru);
    EXPECT_TRUE(reader.settings.ignoreProgramChange);
    EXPECT_EQ(reader.map, writer.map);

    // Turning things off and unassigning also round-trips.
    writer.settings.midiThru = false;
    writer.settings.ignoreProgramChange = false;
    // Resetting to Unassigned before binding CC3 checks that earlier entries such as CC74
    // disappear from the file rather than lingering.
    writer.map = Unassigned();
    writer.map[3] = 9;
    ASSERT_TRUE(tarvo::ClearStartupBank(*profile, writer.settings));
    ASSERT_TRUE(tarvo::WriteMidiSettings(*profile, writer.settings, writer.map, MidiSetting::kAll));
    // Reload on the existing reader, not a new Instance, shows that values read earlier are
    // replaced when the file no longer holds them.
    ASSERT_EQ(reader.Reload(), ConfigurationStatus::kOk);
    EXPECT_EQ(reader.settings.startupBank, "");
    EXPECT_FALSE(reader.settings.midiThru);
    EXPECT_FALSE(reader.settings.ignoreProgramChange);
    EXPECT_EQ(reader.map, writer.map);
}

TEST_F(Configuration, SaveConfigurationWritesTheSectionsInOrder) {
    Instance instance;
    auto profile = instance.Profile();
    instance.settings.startupBank = "C:\\Banks\\Live.fxb";
    instance.settings.ignoreProgramChange = true;
    instance.map[74] = 32;
    instance.map[7] = 4;
    ASSERT_TRUE(
        tarvo::WriteMidiSettings(*profile, instance.settings, instance.map, MidiSetting::kAll));
    // Sections come in the order Startup Bank, MIDI Global, MIDI Control, with booleans as
    // false/true and only bound controllers written, in rising controller number even though 74
    // was set before 7.
    EXPECT_EQ(ReadText(ConfigFile()), "[Startup Bank]\n"
                                      "File=C:\\Banks\\Live.fxb\n"
                                      "[MIDI Global]\n"
                                      "MIDI Thru=false\n"
                                      "Ignore Program Change=true\n"
                                      "[MIDI Control]\n"
                                      "CC7=4\n"
                                      "CC74=32\n");

    // Toggling one option rewrites the startup bank (dropping stray keys there) and that option.
    WriteText(ConfigFile(), "[Startup Bank]\nStray=1\nFile=old.fxb\n[MIDI Global]\n"
                            "MIDI Thru=false\nIgnore Program Change=true\n");
    instance.settings.midiThru = true;
    instance.settings.ignoreProgramChange = false; // not written by this toggle
    ASSERT_TRUE(tarvo::WriteMidiSettings(*profile, instance.settings, instance.map,
                                         MidiSetting::kMidiThru));
    // File= holds the in-memory C:\Banks\Live.fxb in place of old.fxb, and Stray=1 is gone, so the
    // section is rebuilt from the settings rather than edited key by key.
    EXPECT_EQ(ReadText(ConfigFile()), "[Startup Bank]\nFile=C:\\Banks\\Live.fxb\n[MIDI Global]\n"
                                      "MIDI Thru=true\nIgnore Program Change=true\n");
}

TEST_F(Configuration, ValuesAreReadByTheirRules) {
    Instance instance;
    struct Case {
        const char* value;
        int32_t expected;
    } controllers[] = {
        {"0", 0},   {"abc", -1}, {"7x", 7},
        {"-5", -5}, {"+3", 3},   {"012", 12},
        {"-0", -1}, {" 9 ", 9},  {"99999999999", 2147483647},
    };
    // Controller values are read as a leading integer. An optional sign, leading zeros and
    // surrounding spaces are accepted, and text after the digits is ignored ("7x" gives 7).
    // Overflow saturates at 2147483647. Text with no number, and also "-0", gives -1.
    for (const Case& c : controllers) {
        // Resetting to 77 before each read means a result of -1 shows the entry was replaced, not
        // left alone.
        instance.map[12] = 77;
        ReadFile(instance, std::string("[MIDI Control]\nCC12=") + c.value + "\n");
        EXPECT_EQ(instance.map[12], c.expected) << "CC12=" << c.value;
    }
    instance.map[12] = 77;
    ReadFile(instance, "[MIDI Control]\nCC12=\n");
    EXPECT_EQ(instance.map[12], 77) << "an empty value keeps the entry";

    struct Flag {
        const char* value;
        bool before, expected;
    } flags[] = {
        {"true", false, true}, {"TRUE", false, true}, {"True", false, true},
        {"on", true, false},   {"1", true, false},    {"yes", true, false},
        {"", true, true},      {"", false, false}, // empty: unchanged
    };
    // Only the word true, in any case, sets a flag; other words such as on, 1 and yes clear it. An
    // empty value leaves the prior state, which is why the empty case is tried from both starting
    // values.
    for (const Flag& f : flags) {
        instance.settings.midiThru = f.before;
        instance.settings.ignoreProgramChange = f.before;
        ReadFile(instance, std::string("[MIDI Global]\nMIDI Thru=") + f.value +
                               "\nIgnore Program Change=" + f.value + "\n");
        EXPECT_EQ(instance.settings.midiThru, f.expected) << f.value;
        EXPECT_EQ(instance.settings.ignoreProgramChange, f.expected) << f.value;
    }

    // Missing keys keep the options and the folder; the startup bank is forgotten and a controller
    // without a key is unassigned.
    instance.settings.midiThru = true;
    instance.settings.startupBank = "was.fxb";
    instance.settings.programFolder = "/kept";
    instance.map = Unassigned();
    instance.map[5] = 6;
    // ReadFile asserts kOk, so an empty file is a successful read, not an error.
    ReadFile(instance, "");
    EXPECT_TRUE(instance.settings.midiThru);
    EXPECT_EQ(instance.settings.startupBank, "");
    EXPECT_EQ(instance.settings.programFolder, "/kept");
    EXPECT_EQ(instance.map[5], -1);

    // Names match without regard to case.
    ReadFile(instance, "[startup BANK]\nfile=/b.fxb\n[GLOBAL]\npath TO program files=/p\n"
                       "[midi global]\nmidi thru=false\n[Midi Control]\ncc7=4\n");
    EXPECT_EQ(instance.settings.startupBank, "/b.fxb");
    // The program folder comes from the Path to Program Files key of the Global section.
    EXPECT_EQ(instance.settings.programFolder, "/p");
    EXPECT_FALSE(instance.settings.midiThru);
    EXPECT_EQ(instance.map[7], 4);
}

TEST_F(Configuration, MissingOrUnwritableFilesChangeNothing) {
    Instance instance;
    instance.settings.midiThru = true;
    instance.map[3] = 4;
    // Only the settings are copied; the map is checked against the 4 set just above.
    const SynthSettings before = instance.settings;
    fs::remove(ConfigFile());
    // Deleting the file turns Reload into a no-op reporting kFileMissing. Nothing read earlier is
    // cleared, unlike an empty file, which forgets the startup bank.
    EXPECT_EQ(instance.Reload(), ConfigurationStatus::kFileMissing);
    EXPECT_EQ(instance.settings.startupBank, before.startupBank);
    EXPECT_TRUE(instance.settings.midiThru);
    EXPECT_EQ(instance.map[3], 4);

    // A path that cannot stand on one line of the file is not written; the file stays as it was.
    WriteText(ConfigFile(), "[Startup Bank]\nFile=/a.fxb\n");
    auto profile = instance.Profile();
    // SetStartupBank returns false for a path holding line breaks, which would otherwise add a
    // [MIDI Control] section with CC1=0 to the file.
    EXPECT_FALSE(
        tarvo::SetStartupBank(*profile, instance.settings, "/evil\n[MIDI Control]\nCC1=0"));
    EXPECT_EQ(ReadText(ConfigFile()), "[Startup Bank]\nFile=/a.fxb\n");
}

/*
 * Tests IniFile, the in-memory parser and editor of profile text, and Profile, which reads and
 * writes one such file on disk. IniFile takes the whole text at construction: Find looks a value
 * up, Set, ClearSection and ReplaceSection edit the text in place, and Text returns it. The tests
 * pin which lines count as sections and keys, and check that edits leave every unrelated line byte
 * for byte. They also check that values which cannot sit on one line are refused and that parsing
 * survives arbitrary bytes.
 */
#include "platform/IniFile.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using tarvo::platform::IniFile;
using tarvo::test::ReadText;
using tarvo::test::TempFolder;
using tarvo::test::WriteText;

namespace {
// Folds a failed Find into the marker "<missing>", so a found empty value ("") and an absent key
// compare differently.
std::string Lookup(const IniFile& ini, const char* section, const char* key) {
    std::string value;
    return ini.Find(section, key, value) ? value : "<missing>";
}
} // namespace

TEST(IniFile, LookupFollowsTheProfileRules) {
    // The text opens with a UTF-8 byte order mark before a comment line and ends without a line
    // break, so both ends of parsing are exercised.
    const IniFile ini("\xEF\xBB\xBF; a comment=not a key\r\n"
                      "[Global]\r\n"
                      "  Path to Program Files =  /home/u/My Banks  \r\n"
                      "Quoted=\"  spaced  \"\r\n"
                      "Single='x'\r\n"
                      "Half=\"x\r\n"
                      "no equals sign here\r\n"
                      "Dup=first\r\n"
                      "dup=second\r\n"
                      "Empty=\r\n"
                      "=no key\r\n"
                      "#hash=comment\r\n"
                      "[ MIDI Control ] trailing words\r\n"
                      "CC7=4\r\n"
                      "[global]\r\n"
                      "Later=in the second section of the same name\r\n"
                      "[Unclosed\r\n"
                      "K=v");
    // Names match ignoring case and surrounding spaces. Values are trimmed unless wrapped in a
    // matching pair of double or single quotes, whose contents are kept as they are; a lone
    // opening quote stays part of the value. Of two keys differing only in case, the first wins.
    // Lines without =, with an empty key, or starting with ; or # define nothing. Text after a
    // header's ] is ignored, and an unclosed [Unclosed still opens that section.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Global", "Path to Program Files", "/home/u/My Banks"},
        {"GLOBAL", "path TO program FILES", "/home/u/My Banks"},
        {"Global", "Quoted", "  spaced  "},
        {"Global", "Single", "x"},
        {"Global", "Half", "\"x"},
        {"Global", "Dup", "first"},
        {"Global", "Empty", ""},
        {"Global", "no equals sign here", "<missing>"},
        {"Global", "#hash", "<missing>"},
        {"Global", "; a comment", "<missing>"},
        {"midi control", "cc7", "4"},
        {"Global", "Later", "<missing>"}, // only the first section of a name is searched
        {"Unclosed", "K", "v"},
        {"Missing", "K", "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lookup(ini, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(IniFile, EditsKeepEveryOtherLine) {
    IniFile ini("; keep me\n"
                "[MIDI Global]\n"
                "midi thru=false ; not a comment\n"
                "\n"
                "[Other]\n"
                "x=1\n");
    // Set finds the section and key ignoring case and rewrites only the value, so the line keeps
    // its lowercase key and loses "; not a comment", which belonged to the old value.
    ASSERT_TRUE(ini.Set("MIDI GLOBAL", "MIDI Thru", "true"));
    // A new key in an existing section goes straight after that section's last key, ahead of the
    // blank line.
    ASSERT_TRUE(ini.Set("midi global", "Ignore Program Change", "false"));
    // A missing section is appended at the end of the text, with its key.
    ASSERT_TRUE(ini.Set("New", "A", "b"));
    EXPECT_EQ(ini.Text(), "; keep me\n"
                          "[MIDI Global]\n"
                          "midi thru=true\n" // the key keeps its spelling
                          "Ignore Program Change=false\n"
                          "\n"
                          "[Other]\n"
                          "x=1\n"
                          "[New]\n"
                          "A=b\n");

    // Values and names that would not survive one line are refused whole.
    const std::string before = ini.Text();
    // The refusals are a line break in a value, = in a key, ] in a section name, an empty section
    // or blank key, and a NUL byte inside a value.
    EXPECT_FALSE(ini.Set("Other", "x", "two\nlines"));
    EXPECT_FALSE(ini.Set("Other", "a=b", "1"));
    EXPECT_FALSE(ini.Set("Oth]er", "x", "1"));
    EXPECT_FALSE(ini.Set("", "x", "1"));
    EXPECT_FALSE(ini.Set("Other", " ", "1"));
    EXPECT_FALSE(ini.Set("Other", "x", std::string("a\0b", 3)));
    // ReplaceSection checks every pair before writing, so even the valid ok=1 is not written when
    // bad carries a carriage return.
    EXPECT_FALSE(ini.ReplaceSection("Other", {{"ok", "1"}, {"bad", "\r"}}));
    EXPECT_EQ(ini.Text(), before);

    // Windows line breaks are kept.
    IniFile crlf("[A]\r\nk=1\r\n");
    crlf.Set("A", "k", "2");
    EXPECT_EQ(crlf.Text(), "[A]\r\nk=2\r\n");
}

TEST(IniFile, ClearingAndReplacingASectionCoversEveryCopyOfIt) {
    IniFile ini("[Startup Bank]\nFile=a\nExtra=1\n[Other]\nk=v\n[startup bank]\nFile=b\n");
    // ClearSection empties every section of that name, matched ignoring case, but keeps both
    // header lines.
    ini.ClearSection("STARTUP BANK");
    EXPECT_EQ(ini.Text(), "[Startup Bank]\n[Other]\nk=v\n[startup bank]\n");

    // Only the first of the same-named sections is filled, under its existing spelling; the second
    // stays empty, which is why Lookup sees File=c.
    ASSERT_TRUE(ini.ReplaceSection("Startup Bank", {{"File", "c"}, {"More", "d"}}));
    EXPECT_EQ(Lookup(ini, "Startup Bank", "File"), "c");
    EXPECT_EQ(ini.Text(), "[Startup Bank]\nFile=c\nMore=d\n[Other]\nk=v\n[startup bank]\n");

    // Emptying a section that does not exist adds nothing.
    ASSERT_TRUE(ini.ReplaceSection("Nowhere", {}));
    EXPECT_EQ(Lookup(ini, "Nowhere", "x"), "<missing>");
    EXPECT_EQ(ini.Text().find("Nowhere"), std::string::npos);
}

TEST(IniFile, HostileTextNeverBreaksLookupOrRewriting) {
    // A fixed seed gives the same 200000 random bytes on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string texts[] = {
        noise,
        "[A]\nk=" + std::string(300000, 'v') + "\n",          // one very long line
        std::string(100000, '\n') + "[A]\nk=v",               // many empty lines
        std::string(50000, '[') + "\nk=v\n",                  // a runaway section header
        std::string("[A]\nk=va\0lue\n", 13) + "[B\0]\nj=1\n", // zero bytes
        "[A]\n" + std::string(100000, '=') + "\nk=v\n",
    };
    for (const std::string& text : texts) {
        IniFile ini(text);
        std::string value;
        // The result is ignored; what matters is that a lookup on hostile text returns at all.
        ini.Find("A", "k", value);
        ASSERT_TRUE(ini.Set("A", "k", "new"));
        // What we write reads back the same, and the rest survives a second pass unchanged.
        const IniFile again(ini.Text());
        EXPECT_EQ(Lookup(again, "A", "k"), "new");
        // Parsing the edited text again and comparing Text checks that IniFile reproduces whatever
        // it does not edit, even lines it cannot parse.
        EXPECT_EQ(again.Text(), ini.Text());
    }
    EXPECT_EQ(Lookup(IniFile(texts[4]), "A", "k"), "va"); // cut at the zero byte
}

TEST(Profile, ReadsDefaultsAndLimitsAndCreatesTheFileOnWrite) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    // Opening a profile on a file that does not exist yet succeeds; the file appears only on the
    // first write.
    auto profile = tarvo::platform::OpenProfile(path);

    EXPECT_FALSE(profile->Exists());
    EXPECT_EQ(profile->ReadString("A", "k", "fallback", 63), "fallback");
    // The length limit applies to the default too: "fallback" cut to 4 characters is "fall".
    EXPECT_EQ(profile->ReadString("A", "k", "fallback", 4), "fall");

    ASSERT_TRUE(profile->WriteString("A", "k", "0123456789"));
    EXPECT_TRUE(profile->Exists());
    EXPECT_EQ(ReadText(path), "[A]\nk=0123456789\n");
    EXPECT_EQ(profile->ReadString("a", "K", "", 63), "0123456789");
    EXPECT_EQ(profile->ReadString("a", "K", "", 5), "01234");
    EXPECT_EQ(profile->ReadString("A", "other", "d", 63), "d");
    EXPECT_EQ(profile->ReadString("B", "k", "d", 63), "d");

    // A cut never splits a UTF-8 character.
    ASSERT_TRUE(profile->WriteString("A", "k", "ab\xC3\xA9z"));
    // "ab" plus the two-byte é makes 4 bytes. A limit of 3 would end inside é, so the cut backs
    // off to the 2 bytes of "ab", while a limit of 4 keeps é whole.
    EXPECT_EQ(profile->ReadString("A", "k", "", 3), "ab");
    EXPECT_EQ(profile->ReadString("A", "k", "", 4), "ab\xC3\xA9");

    // A file far too large to be ours is neither read nor rewritten.
    const std::string huge = "[A]\nk=v\n" + std::string(IniFile::kMaxFileBytes, ';');
    WriteText(path, huge);
    EXPECT_EQ(profile->ReadString("A", "k", "d", 63), "d");
    EXPECT_FALSE(profile->WriteString("A", "k", "w"));
    EXPECT_FALSE(profile->ClearSection("A"));
    EXPECT_EQ(ReadText(path), huge);

    // A path in a missing folder: reads give defaults, writes fail.
    auto nowhere = tarvo::platform::OpenProfile(folder / "missing/settings.ini");
    // Through a path whose folder is absent, reads fall back to the default and writes do not
    // create the folder.
    EXPECT_EQ(nowhere->ReadString("A", "k", "d", 63), "d");
    EXPECT_FALSE(nowhere->WriteString("A", "k", "v"));
}

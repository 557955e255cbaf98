// The per-user configuration file with any text: the INI reader keeps every line as it was, the
// configuration reader takes what it can, what the writers put back reads back the same, and an
// instance that starts with the file (its controller map included) keeps every parameter sane
// when every controller arrives.
//
// Input: the file.

#include "tests/fuzz/FuzzSupport.h"

#include "instrument/Configuration.h"
#include "platform/IniFile.h"
#include "platform/Profile.h"

#include <cstdio>

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
void WriteText(const std::string& path, std::string_view text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file, "cannot write %s", path.c_str());
    const bool ok = text.empty() || std::fwrite(text.data(), text.size(), 1, file) == 1;
    FUZZ_CHECK(std::fclose(file) == 0 && ok, "cannot write %s", path.c_str());
}

// The profile's own rules change such a value when it is read back: blanks around it are dropped
// and one pair of enclosing quotes is removed (as the Windows profile functions do).
bool ReadsBackAltered(const std::string& value) {
    if (value.empty())
        return false;
    const char first = value.front(), last = value.back();
    return first == ' ' || first == '\t' || last == ' ' || last == '\t' ||
           (value.size() >= 2 && first == last && (first == '"' || first == '\''));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrivateHome();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    std::string expected(body);
    if (!expected.empty() && expected.back() != '\n')
        expected += '\n';
    FUZZ_CHECK(platform::IniFile(text).Text() == expected, "the INI text changed on a round trip");

    const std::string path = BuildConfigurationPath();
    FUZZ_CHECK(!path.empty(), "no configuration path");
    WriteText(path, text);
    const std::unique_ptr<platform::Profile> profile = platform::OpenProfile(path);
    SynthSettings read;
    ControllerMap map;
    map.fill(-1);
    FUZZ_CHECK(ReadConfiguration(*profile, read, map) == ConfigurationStatus::kOk,
               "an existing file reads as missing");

    // Written back (also where the file holds lines the writers cannot keep) and read again.
    WriteMidiSettings(*profile, read, map, MidiSetting::kAll);
    WriteProgramFolder(*profile, read, read.programFolder);
    SynthSettings again;
    ControllerMap mapAgain;
    mapAgain.fill(-1);
    ReadConfiguration(*profile, again, mapAgain);
    FUZZ_CHECK(again.midiThru == read.midiThru &&
                   again.ignoreProgramChange == read.ignoreProgramChange,
               "the MIDI options read back differently");
    for (size_t n = 0; n < map.size(); ++n)
        FUZZ_CHECK(mapAgain[n] == (map[n] >= 0 ? map[n] : -1),
                   "controller %zu was %d and reads back as %d", n, map[n], mapAgain[n]);
    if (!ReadsBackAltered(read.startupBank))
        FUZZ_CHECK(again.startupBank == read.startupBank, "the startup bank reads back as '%s'",
                   again.startupBank.c_str());
    if (!ReadsBackAltered(read.programFolder) && !read.programFolder.empty())
        FUZZ_CHECK(again.programFolder == read.programFolder,
                   "the program folder reads back as '%s'", again.programFolder.c_str());

    // An instance starting with this file: no startup bank (it could name any file here), the
    // rest as read.
    WriteText(path, text);
    profile->ReplaceSection(configuration::kStartupSection, {});
    Host host;
    host.Start();
    for (uint8_t controller = 0; controller < 120; ++controller) {
        for (uint8_t value : {uint8_t{0}, uint8_t{127}, uint8_t{64}})
            host.SendMidi(0xB0, controller, value);
        FUZZ_CHECK(host.Process(64), "controllers render samples that are not finite");
        CheckParametersSane(host.Core(), "mapped controllers");
    }
    return 0;
}

/*
 * Loads and saves the per-user settings file through the profile service. InitializeConfiguration
 * builds the path, creating the maker folder when it is missing. If the file does not exist, it
 * creates it from the template beside the plug-in. It then passes an opened profile to
 * ReadConfiguration, which overwrites the settings and the controller map key by key. The writers
 * update the in-memory settings before the profile and AND each write's result, so one failed
 * write makes the call return false while the later writes still run.
 */
#include "instrument/Configuration.h"

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace tarvo {

namespace {
using namespace configuration;

// Compares with "true", ignoring the case of ASCII A–Z only; " true", "yes" or "1" all read as
// false.
bool IsTrue(std::string_view text) {
    constexpr std::string_view kTrue = "true";
    if (text.size() != kTrue.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kTrue[i])
            return false;
    }
    return true;
}

const char* BoolText(bool on) { return on ? "true" : "false"; }

// The leading decimal integer as C's atoi reads it (blanks, optional sign, digits; 0 when there
// are none), but saturated instead of overflowing.
int32_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // The cap of INT32_MAX+1 keeps a long digit run from overflowing and still lets
        // "-2147483648" come out exactly. For example, "99999999999" stops at 2147483648, which
        // the clamp below turns into 2147483647.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            v = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    v = negative ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Keys run "CC0" to "CC119", with no zero padding.
std::string ControllerKey(int n) { return "CC" + std::to_string(n); }

// Best effort. No plug-in folder, an unreadable template or one over kMaxTemplateBytes leaves the
// just-created empty file as it is, and the write's result is not checked.
void CopyTemplate(const SynthSettings& settings) {
    if (settings.pluginFolder.empty())
        return;
    const std::string source = platform::JoinPath(settings.pluginFolder, kFileName);
    std::vector<uint8_t> bytes;
    if (platform::ReadWholeFile(source, bytes, kMaxTemplateBytes) != platform::ReadResult::kOk)
        return;
    platform::WriteFileAtomically(settings.configurationPath, bytes.data(), bytes.size());
}
} // namespace

std::string BuildConfigurationPath() {
    const std::string appData = platform::ApplicationDataFolder();
    if (appData.empty())
        return {};
    const std::string maker = platform::JoinPath(appData, kMakerFolder);
    // Creation is tried only when the maker folder is missing, and neither CreateFolder result is
    // checked.
    if (!platform::FolderExists(maker)) {
        // A fresh Linux account may not have its configuration folder yet.
        if (!platform::FolderExists(appData))
            platform::CreateFolder(appData);
        platform::CreateFolder(maker);
    }
    // Used even when the folder could not be made: reads then find nothing and writes fail.
    return platform::JoinPath(maker, kFileName);
}

void InitializeConfiguration(SynthSettings& settings, ControllerMap& map,
                             const std::string& pluginFolder) {
    settings.pluginFolder = pluginFolder;
    settings.configurationPath = BuildConfigurationPath();
    settings.documentsFolder = platform::DocumentsFolder();
    // Stays the documents folder unless the file names another one.
    settings.programFolder = settings.documentsFolder;

    const std::string& path = settings.configurationPath;
    if (path.empty())
        return;
    // Only an instance whose CreateEmptyFile succeeds copies the template.
    if (!platform::FileExists(path)) {
        if (platform::CreateEmptyFile(path))
            CopyTemplate(settings);
        // else: not creatable, or another instance has just created it (then it is read below)
    }
    // Checked again because the file may exist either way by now, even while still empty.
    if (platform::FileExists(path))
        ReadConfiguration(*platform::OpenProfile(path), settings, map);
}

ConfigurationStatus ReadConfiguration(const platform::Profile& profile, SynthSettings& settings,
                                      ControllerMap& map) {
    if (!profile.Exists())
        return ConfigurationStatus::kFileMissing;
    // Both path keys use the larger of 258 and the platform's limit.
    const size_t pathChars = std::max(kStartupBankChars, platform::MaxPathChars());

    settings.startupBank = profile.ReadString(kStartupSection, kStartupFileKey, "", pathChars);

    // Read up to the platform's path length: a folder cut short would name some other folder.
    std::string text = profile.ReadString(kGlobalSection, kProgramFolderKey, "", pathChars);
    if (!text.empty())
        settings.programFolder = text;

    // The default is the current value as text, so a missing key keeps the setting. An empty value
    // is skipped as well.
    text = profile.ReadString(kMidiSection, kMidiThruKey, BoolText(settings.midiThru), kValueChars);
    if (!text.empty())
        settings.midiThru = IsTrue(text);
    text = profile.ReadString(kMidiSection, kIgnoreProgramChangeKey,
                              BoolText(settings.ignoreProgramChange), kValueChars);
    if (!text.empty())
        settings.ignoreProgramChange = IsTrue(text);

    for (int n = 0; n < static_cast<int>(map.size()); ++n) {
        // The default "-1" means a controller with no key in the file becomes unassigned, whatever
        // the map held before; only an empty value keeps the old entry.
        text = profile.ReadString(kControlSection, ControllerKey(n), "-1", kValueChars);
        if (text.empty())
            continue;
        // "0" assigns parameter 0; text without a number unassigns.
        const int32_t v = LeadingInteger(text);
        // "12" gives 12, "0" gives 0, "-5" is kept as -5, while "abc" and " 0" both give -1
        // because LeadingInteger returns 0 and the first character is not '0'.
        map[n] = v != 0 || text.front() == '0' ? v : -1;
    }
    return ConfigurationStatus::kOk;
}

bool SetStartupBank(platform::Profile& profile, SynthSettings& settings, const std::string& path) {
    settings.startupBank = path;
    return WriteStartupBank(profile, settings);
}

bool WriteStartupBank(platform::Profile& profile, const SynthSettings& settings) {
    // Any other keys in that section are dropped.
    return profile.ReplaceSection(kStartupSection, {{kStartupFileKey, settings.startupBank}});
}

bool ClearStartupBank(platform::Profile& profile, SynthSettings& settings) {
    settings.startupBank.clear();
    return profile.ClearSection(kStartupSection);
}

bool WriteProgramFolder(platform::Profile& profile, SynthSettings& settings,
                        const std::string& folder) {
    settings.programFolder = folder;
    return profile.WriteString(kGlobalSection, kProgramFolderKey, folder);
}

bool WriteMidiSettings(platform::Profile& profile, const SynthSettings& settings,
                       const ControllerMap& map, MidiSetting which) {
    // The startup bank is rewritten whatever `which` is. Each write sits left of `&& ok`, so a
    // failure does not skip later writes.
    bool ok = WriteStartupBank(profile, settings);
    if (which == MidiSetting::kAll || which == MidiSetting::kMidiThru)
        ok = profile.WriteString(kMidiSection, kMidiThruKey, BoolText(settings.midiThru)) && ok;
    if (which == MidiSetting::kAll || which == MidiSetting::kIgnoreProgramChange)
        ok = profile.WriteString(kMidiSection, kIgnoreProgramChangeKey,
                                 BoolText(settings.ignoreProgramChange)) &&
             ok;
    if (which == MidiSetting::kAll) {
        // Cleared and written in one go: the assigned controllers in ascending order.
        platform::ProfileEntries entries;
        for (int n = 0; n < static_cast<int>(map.size()); ++n) {
            // Unassigned controllers are left out, and on the next read they come back as -1
            // through the "-1" default.
            if (map[n] >= 0)
                entries.emplace_back(ControllerKey(n), std::to_string(map[n]));
        }
        ok = profile.ReplaceSection(kControlSection, entries) && ok;
    }
    return ok;
}

} // namespace tarvo

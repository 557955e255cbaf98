#pragma once
// The per-user configuration file "tarvo.ini" shared by every instance: the startup bank, the
// default folder for program and bank files, the two global MIDI options and the controller map.
// The readers and writers reach the file through the neutral profile service, so the same rules
// hold on every platform.
//
// Threads: the constructor's or the UI thread. The audio thread reads the MIDI options and the
// map, so a caller that changes live settings reads into copies and swaps them in under the
// instance mutex (file access must not happen under it).

#include "platform/Profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvo {

// Controller number 0..119 → parameter index, -1 when unassigned. Entries read from the file are
// kept as they are, even outside the parameter range; users of the map skip those.
using ControllerMap = std::array<int32_t, 120>;

struct SynthSettings {
    std::string configurationPath; // empty when the system names no application-data folder
    std::string pluginFolder;      // folder of the plug-in library, with its trailing separator
    std::string documentsFolder;
    std::string programFolder; // default folder of the program and bank file dialogs
    std::string startupBank;   // bank file loaded at start instead of the factory bank; "" = none
    bool midiThru = false;
    bool ignoreProgramChange = false;
};

namespace configuration {
static constexpr char kFileName[] = "tarvo.ini";
static constexpr char kMakerFolder[] = "HaskowMusic";

static constexpr char kStartupSection[] = "Startup Bank";
static constexpr char kStartupFileKey[] = "File";
static constexpr char kGlobalSection[] = "Global";
static constexpr char kProgramFolderKey[] = "Path to Program Files";
static constexpr char kMidiSection[] = "MIDI Global";
static constexpr char kMidiThruKey[] = "MIDI Thru";
static constexpr char kIgnoreProgramChangeKey[] = "Ignore Program Change";
static constexpr char kControlSection[] = "MIDI Control";

// Read limits in characters. Paths may be as long as the platform allows (at least 258).
static constexpr size_t kStartupBankChars = 258;
static constexpr size_t kValueChars = 63;

// A template beside the plug-in larger than this is not copied.
static constexpr size_t kMaxTemplateBytes = 1u << 20;
} // namespace configuration

enum class ConfigurationStatus { kOk, kFileMissing };
enum class MidiSetting { kAll, kMidiThru, kIgnoreProgramChange };

// The configuration file's path: application-data folder, maker folder (created when missing),
// file name. Empty when the system names no application-data folder.
std::string BuildConfigurationPath();

// What a new instance does before it loads its bank: fills in the folders and the path, then reads
// the file, or creates it from the template "tarvo.ini" beside the plug-in (copied byte for byte)
// and reads that, or leaves the defaults when there is neither.
void InitializeConfiguration(SynthSettings& settings, ControllerMap& map,
                             const std::string& pluginFolder);

// Reads every key into the settings and the map. A missing file changes nothing.
ConfigurationStatus ReadConfiguration(const platform::Profile& profile, SynthSettings& settings,
                                      ControllerMap& map);

// The writers return false when a write failed; callers may ignore it.
bool SetStartupBank(platform::Profile& profile, SynthSettings& settings, const std::string& path);
// Replaces the "Startup Bank" section by the one key "File".
bool WriteStartupBank(platform::Profile& profile, const SynthSettings& settings);
// Forgets the startup bank and empties its section.
bool ClearStartupBank(platform::Profile& profile, SynthSettings& settings);
bool WriteProgramFolder(platform::Profile& profile, SynthSettings& settings,
                        const std::string& folder);
// Always rewrites the startup bank first. `kAll` also writes both options and replaces the
// controller section by the assigned controllers in ascending order.
bool WriteMidiSettings(platform::Profile& profile, const SynthSettings& settings,
                       const ControllerMap& map, MidiSetting which);

} // namespace tarvo

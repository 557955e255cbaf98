#pragma once
// The render tool's host loop: one instrument instance plays a parsed MIDI song block by block,
// with the song's tempo map as the host transport, and the output goes to a WAV file.
// Everything here runs on one thread, which is both the host's "UI" and "audio" thread.

#include "MidiFile.h"
#include "PresetFile.h"
#include "WavWriter.h"
#include "harness/HostInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::render {

struct RenderSettings {
    uint32_t sampleRate = 44100;
    int32_t blockSize = 512;
    double tailSeconds = 2.0; // after the song's end, once all notes were told to stop
    SampleFormat format = SampleFormat::Float32;
    int32_t program = -1;               // -1: leave the plug-in's current program
    const PresetFile* preset = nullptr; // applied before rendering when set
};

struct RenderResult {
    uint64_t frames = 0;
    uint32_t sampleRate = 0;
    std::vector<double> peak; // per channel, linear full scale
    std::vector<double> rms;
    // Wall-clock time spent inside the plug-in's event and process calls, in seconds.
    double pluginSeconds = 0.0;
};

// Called between blocks with the frames written so far and the total.
using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// Creates an instance, refuses anything that is not a VST 2 instrument with 32-bit replacing
// processing, starts it (open, sample rate, block size, resume) and applies the preset file and
// the program of `settings`: a program file goes into the chosen program, a bank file is loaded
// before the program is chosen. Null with a message on failure.
std::unique_ptr<harness::HostInstance> OpenInstrument(const harness::PluginLibrary& library,
                                                      const RenderSettings& settings,
                                                      std::string& error);

// Plays `song` through `plugin` (as returned by OpenInstrument) and writes `outputPath`. The file
// is written under a temporary name in the same folder and renamed only when complete, so a failed
// render never leaves a partial file under the final name.
bool RenderSong(harness::HostInstance& plugin, const MidiSong& song, const RenderSettings& settings,
                const std::string& outputPath, RenderResult& result, std::string& error,
                const ProgressFn& progress = {});

} // namespace tarvo::render

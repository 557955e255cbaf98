/*
 * Opens a VST 2 instrument for rendering and plays a parsed MIDI song through it into a WAV file.
 * OpenInstrument checks the plug-in's flags and channel counts, starts it, then applies a preset
 * and a program in an order that depends on whether the preset is a bank. RenderSong converts
 * every event tick to a sample position with TempoMap and then processes fixed-size blocks. For
 * each block it queues the MIDI events through BlockEvents, updates the host's time record, calls
 * the plug-in, accumulates peak and RMS, and writes to a temporary file. That file is renamed onto
 * the output only after the writer finishes.
 */
#include "RenderSession.h"

#include "TempoMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

namespace tarvo::render {

namespace {

// Upper bound on declared outputs and inputs; RenderSong allocates one buffer per output and per
// input.
static constexpr int32_t kMaxOutputs = 64;
// MIDI controller number 123, All Notes Off.
static constexpr uint8_t kAllNotesOff = 123;

bool ApplyPreset(harness::HostInstance& plugin, const PresetFile& preset, std::string& error) {
    vst2::EffectRecord* effect = plugin.Effect();
    const auto pluginId = static_cast<uint32_t>(effect->uniqueId);
    // The file's plug-in id must equal the instrument's uniqueId; the error shows both as
    // four-character codes.
    if (preset.pluginId != pluginId) {
        error = "the preset file was made for the plug-in " + FourCharCode(preset.pluginId) +
                ", this plug-in is " + FourCharCode(pluginId);
        return false;
    }
    switch (preset.kind) {
    case PresetFile::Kind::ProgramChunk:
    case PresetFile::Kind::BankChunk:
        if (!(effect->flags & vst2::kFlagProgramChunks)) {
            error = "the preset file holds a chunk, but the plug-in does not take chunks";
            return false;
        }
        // Hosts differ in what they make of the answer; a refusal is worth a word, not a stop.
        if (!plugin.SetChunk(preset.IsBank(), preset.chunk))
            std::fprintf(stderr, "warning: the plug-in answered 0 to the preset's chunk, so it "
                                 "may have kept its previous state\n");
        return true;
    case PresetFile::Kind::ProgramList:
    case PresetFile::Kind::BankList:
        break;
    }
    const bool bank = preset.kind == PresetFile::Kind::BankList;
    // Extra bank records are warned about here and skipped by the loop below. A bank with fewer
    // records leaves the remaining programs untouched.
    if (bank && static_cast<int64_t>(preset.programs.size()) > effect->numPrograms)
        std::fprintf(stderr, "warning: the bank holds %zu programs, the plug-in has %d\n",
                     preset.programs.size(), effect->numPrograms);
    for (size_t p = 0; p < preset.programs.size(); ++p) {
        if (bank) {
            if (static_cast<int64_t>(p) >= effect->numPrograms)
                break;
            // Each bank record is written into its own program slot: the slot is selected first,
            // so SetParameter writes into that program.
            plugin.Dispatch(vst2::effSetProgram, 0, static_cast<vst2::IntPtr>(p));
        }
        const PresetFile::Program& program = preset.programs[p];
        if (static_cast<int64_t>(program.values.size()) != effect->numParams)
            std::fprintf(stderr, "warning: program %zu holds %zu parameters, the plug-in has %d\n",
                         p, program.values.size(), effect->numParams);
        // Sets at most as many values as the plug-in has parameters; a negative parameter count is
        // treated as zero.
        const size_t count =
            std::min(program.values.size(), static_cast<size_t>(std::max(effect->numParams, 0)));
        for (size_t i = 0; i < count; ++i)
            plugin.SetParameter(static_cast<int32_t>(i), program.values[i]);
        // The name is cut to 24 characters in a zeroed 32-byte buffer, so the text passed to
        // effSetProgramName is always terminated.
        char name[32] = {};
        program.name.copy(name, 24);
        plugin.Dispatch(vst2::effSetProgramName, 0, 0, name);
    }
    // After every slot is filled, the bank's stored current program is selected if it is in range.
    // Otherwise the last filled program stays selected.
    if (bank && preset.currentProgram >= 0 && preset.currentProgram < effect->numPrograms)
        plugin.Dispatch(vst2::effSetProgram, 0, preset.currentProgram);
    return true;
}

bool SelectProgram(harness::HostInstance& plugin, int32_t program, std::string& error) {
    // A negative number means no program selection was asked for.
    if (program < 0)
        return true;
    const int32_t count = plugin.Effect()->numPrograms;
    if (program >= count) {
        error = "program " + std::to_string(program) + " does not exist: the plug-in has " +
                std::to_string(count) + " programs (0 to " + std::to_string(count - 1) + ")";
        return false;
    }
    plugin.Dispatch(vst2::effSetProgram, 0, program);
    return true;
}

std::string TemporaryPath(const std::string& outputPath) {
    std::random_device random;
    char suffix[32];
    // The random hex suffix, as in out.wav.1a2b3c4d.part, makes it unlikely that two renders of
    // one output share a temporary file.
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    return outputPath + suffix;
}

// The growing event list handed to effProcessEvents; valid until the next block.
class BlockEvents {
public:
    // clear() keeps the vector's capacity, so later blocks reuse the storage.
    void Clear() { events_.clear(); }
    void Add(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
        vst2::MidiEvent e{};
        e.type = vst2::kEventMidi;
        e.byteSize = sizeof e;
        // deltaFrames is the event's position inside the current block, from 0 to the block length
        // minus 1.
        e.deltaFrames = offset;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        events_.push_back(e);
    }
    size_t Size() const { return events_.size(); }
    // Builds the list; the pointers refer into `events_`, so no Add until the block is done.
    vst2::EventList* List() {
        // Zeroed space for the list header plus one pointer per event. It is rebuilt on each call
        // because Add may have moved the elements of events_.
        listBytes_.assign(sizeof(vst2::EventList) + events_.size() * sizeof(vst2::Event*), 0);
        auto* list = reinterpret_cast<vst2::EventList*>(listBytes_.data());
        list->count = static_cast<int32_t>(events_.size());
        for (size_t i = 0; i < events_.size(); ++i)
            list->events[i] = reinterpret_cast<vst2::Event*>(&events_[i]);
        return list;
    }

private:
    std::vector<vst2::MidiEvent> events_;
    std::vector<uint8_t> listBytes_;
};

} // namespace

std::unique_ptr<harness::HostInstance> OpenInstrument(const harness::PluginLibrary& library,
                                                      const RenderSettings& settings,
                                                      std::string& error) {
    harness::HostOptions options;
    options.product = "tarvo-render";
    options.sampleRate = settings.sampleRate;
    options.blockSize = settings.blockSize;
    auto plugin = harness::HostInstance::Create(library, options, error);
    if (!plugin)
        return nullptr;
    const vst2::EffectRecord* effect = plugin->Effect();
    // Checked after creation because the flags are only known from the instance.
    if (!(effect->flags & vst2::kFlagIsSynth)) {
        error = library.Path() + " is not an instrument: it does not set the synth flag (0x100)";
        return nullptr;
    }
    // RenderSong calls only ProcessReplacing, so both the flag and the function pointer are
    // required.
    if (!(effect->flags & vst2::kFlagCanReplace) || !effect->processReplacing) {
        error = library.Path() + " does not offer 32-bit replacing processing";
        return nullptr;
    }
    if (effect->numOutputs < 1 || effect->numOutputs > kMaxOutputs || effect->numInputs < 0 ||
        effect->numInputs > kMaxOutputs) {
        error = library.Path() + " reports " + std::to_string(effect->numOutputs) +
                " outputs and " + std::to_string(effect->numInputs) +
                " inputs; an instrument needs 1 to " + std::to_string(kMaxOutputs) + " outputs";
        return nullptr;
    }
    plugin->Start();
    const PresetFile* preset = settings.preset;
    // A program file goes into the chosen program; a bank is loaded first, then one is chosen.
    if (preset && preset->IsBank() && !ApplyPreset(*plugin, *preset, error))
        return nullptr;
    // A negative program keeps the current one, which after a bank is the bank's stored current
    // program.
    if (!SelectProgram(*plugin, settings.program, error))
        return nullptr;
    // A program file is applied after the selection, so it lands in the chosen slot.
    if (preset && !preset->IsBank() && !ApplyPreset(*plugin, *preset, error))
        return nullptr;
    return plugin;
}

bool RenderSong(harness::HostInstance& plugin, const MidiSong& song, const RenderSettings& settings,
                const std::string& outputPath, RenderResult& result, std::string& error,
                const ProgressFn& progress) {
    vst2::EffectRecord* effect = plugin.Effect();
    // One WAV channel per plug-in output; OpenInstrument has limited the count to 1..64.
    const auto channels = static_cast<uint16_t>(effect->numOutputs);
    const TempoMap tempoMap(song, settings.sampleRate);

    // Where every event falls, and where the song ends and the tail begins.
    std::vector<int64_t> eventSamples;
    eventSamples.reserve(song.events.size());
    for (const SongEvent& e : song.events)
        eventSamples.push_back(tempoMap.SampleAt(e.tick));
    const int64_t endSample = tempoMap.SampleAt(song.endTick);
    // Tail in frames: 2 s at 44100 Hz gives 88200.
    const double tailFrames = std::round(settings.tailSeconds * settings.sampleRate);
    const uint64_t maxFrames = MaxWavFrames(settings.format, channels);
    // Compared in double so a huge sample count cannot wrap before the test; the WAV limit depends
    // on the format and the channel count.
    if (static_cast<double>(endSample) + tailFrames >= static_cast<double>(maxFrames)) {
        char length[64];
        std::snprintf(length, sizeof length, "%.0f", tempoMap.SecondsAt(song.endTick));
        error = std::string("the song lasts ") + length +
                " seconds; with the tail that is too long for a WAV file (4 GiB at most)";
        return false;
    }
    const uint64_t totalFrames =
        static_cast<uint64_t>(endSample) + static_cast<uint64_t>(tailFrames);

    // Samples go to a temporary name, and outputPath receives the file only through the rename
    // after Finish.
    const std::string temporaryPath = TemporaryPath(outputPath);
    WavWriter writer;
    if (!writer.Open(temporaryPath, settings.format, settings.sampleRate, channels, error)) {
        error = "cannot write " + outputPath + " (" + error + ")";
        return false;
    }

    const size_t block = static_cast<size_t>(settings.blockSize);
    // One block-sized buffer per output, reused for every block; the last block may fill only part
    // of it.
    std::vector<std::vector<float>> outputs(channels, std::vector<float>(block));
    std::vector<float*> outputPointers;
    for (auto& o : outputs)
        outputPointers.push_back(o.data());
    // Silent inputs for instruments that declare some; never a null array.
    std::vector<std::vector<float>> inputs(static_cast<size_t>(effect->numInputs),
                                           std::vector<float>(block, 0.0f));
    // At least one entry, so data() is a non-null array even when the instrument has no inputs.
    std::vector<float*> inputPointers(1, nullptr);
    inputPointers.resize(std::max<size_t>(inputs.size(), 1));
    for (size_t i = 0; i < inputs.size(); ++i)
        inputPointers[i] = inputs[i].data();

    result = RenderResult{};
    result.sampleRate = settings.sampleRate;
    result.peak.assign(channels, 0.0);
    std::vector<double> sumSquares(channels, 0.0);
    std::chrono::steady_clock::duration inPlugin{};

    BlockEvents events;
    size_t nextEvent = 0;
    bool notesStopped = false;
    // Each pass renders min(block, remaining) frames: 100000 frames in 512-frame blocks is 195
    // full blocks and one of 160.
    for (uint64_t position = 0; position < totalFrames;) {
        const auto frames = static_cast<int32_t>(std::min<uint64_t>(block, totalFrames - position));
        const auto blockEnd = static_cast<int64_t>(position) + frames;
        events.Clear();
        // Events are consumed once, in list order, so song.events must be sorted by tick. Each
        // event goes into the block holding its sample, with offset = sample minus block start.
        for (; nextEvent < song.events.size() && eventSamples[nextEvent] < blockEnd; ++nextEvent) {
            const SongEvent& e = song.events[nextEvent];
            events.Add(
                e.status, e.data1, e.data2,
                static_cast<int32_t>(eventSamples[nextEvent] - static_cast<int64_t>(position)));
        }
        // At the song's end every channel is told to stop its notes (also those held by the
        // sustain pedal); the tail lets them ring out.
        if (!notesStopped && endSample < blockEnd) {
            // Controller 123 goes to all 16 channels, placed at the song's end within this block.
            for (uint8_t channel = 0; channel < 16; ++channel)
                events.Add(static_cast<uint8_t>(0xB0 | channel), kAllNotesOff, 0,
                           static_cast<int32_t>(endSample - static_cast<int64_t>(position)));
            notesStopped = true;
        }

        // Transport values are taken at the block's first sample and stay fixed for the whole
        // block.
        const TransportState transport = tempoMap.TransportAt(static_cast<int64_t>(position));
        vst2::TimeRecord& time = plugin.time;
        time.samplePos = static_cast<double>(position);
        time.sampleRate = settings.sampleRate;
        time.quarterPos = transport.quarterPos;
        time.tempo = transport.tempo;
        time.barStartPos = transport.barStartPos;
        time.timeSigNumerator = transport.numerator;
        time.timeSigDenominator = transport.denominator;
        time.flags = vst2::kTimeTransportPlaying | vst2::kTimeQuarterValid | vst2::kTimeTempoValid |
                     vst2::kTimeBarsValid | vst2::kTimeSigValid |
                     (position == 0 ? vst2::kTimeTransportChanged : 0);

        // Cleared before each call, so a channel the plug-in leaves unwritten is silent instead of
        // repeating the previous block.
        for (auto& o : outputs)
            std::fill(o.begin(), o.begin() + frames, 0.0f);
        // A block without events gets no effProcessEvents call at all.
        vst2::EventList* list = events.Size() ? events.List() : nullptr;
        // Only the event dispatch and the processing are timed; this gives the plug-in seconds
        // used in the real-time factor.
        const auto start = std::chrono::steady_clock::now();
        if (list)
            plugin.Dispatch(vst2::effProcessEvents, 0, 0, list);
        plugin.ProcessReplacing(outputPointers.data(), frames, inputPointers.data());
        inPlugin += std::chrono::steady_clock::now() - start;

        // Peak and sum of squares cover every rendered frame, tail included.
        for (uint16_t c = 0; c < channels; ++c) {
            for (int32_t i = 0; i < frames; ++i) {
                const double x = outputs[c][static_cast<size_t>(i)];
                result.peak[c] = std::max(result.peak[c], std::fabs(x));
                sumSquares[c] += x * x;
            }
        }
        if (!writer.Write(outputPointers.data(), static_cast<size_t>(frames), error))
            return false; // the writer deletes its file
        position += static_cast<uint64_t>(frames);
        if (progress)
            progress(position, totalFrames);
    }
    // Suspended only after a full render; an error return from the loop leaves the instance
    // running.
    plugin.Suspend();

    // The rename below happens only after Finish succeeds.
    if (!writer.Finish(error))
        return false;
    std::error_code renameError;
    std::filesystem::rename(temporaryPath, outputPath, renameError);
    if (renameError) {
        // The temporary file is removed so that a failed rename leaves nothing behind.
        std::remove(temporaryPath.c_str());
        error =
            "cannot rename " + temporaryPath + " to " + outputPath + ": " + renameError.message();
        return false;
    }
    result.frames = totalFrames;
    for (uint16_t c = 0; c < channels; ++c)
        result.rms.push_back(totalFrames ? std::sqrt(sumSquares[c] / totalFrames) : 0.0);
    result.pluginSeconds = std::chrono::duration<double>(inPlugin).count();
    return true;
}

} // namespace tarvo::render

// tarvo-render: plays a Standard MIDI File through a VST 2 instrument library and writes a WAV
// file. Exit status 0 on success, 1 when an input or the plug-in fails, 2 for a wrong command line.

#include "MidiFile.h"
#include "PresetFile.h"
#include "RenderSession.h"
#include "WavWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using namespace tarvo::render;

// Decides whether ProgressBar is shown: when stderr is redirected to a file or pipe, no progress
// output is written.
bool StderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

#if defined(_WIN32)
#if defined(_WIN64)
constexpr const char* kDefaultPlugin = "tarvo64.dll";
#else
constexpr const char* kDefaultPlugin = "tarvo.dll";
#endif
#else
constexpr const char* kDefaultPlugin = "tarvo64.so";
#endif

// The plug-in that ships beside this program, or else where the Linux package puts it
// (/usr/bin/tarvo-render, /usr/lib/vst/tarvo64.so).
std::string DefaultPluginPath(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The /proc/self/exe link gives the real executable even when it was started through PATH or a
    // symlink. Where that fails, argv[0] is made absolute, which resolves a relative name against
    // the working directory.
    fs::path self = fs::read_symlink("/proc/self/exe", ec); // Linux; elsewhere argv[0]
    if (ec || self.empty())
        self = fs::absolute(fs::path(argv0 ? argv0 : ""), ec);
    const fs::path beside = self.parent_path() / kDefaultPlugin;
    const fs::path packaged = self.parent_path().parent_path() / "lib" / "vst" / kDefaultPlugin;
    // The packaged location wins only when nothing sits beside the program and the packaged file
    // exists. Otherwise the beside path is returned even if it is missing, so the later open error
    // names it.
    if (!fs::exists(beside, ec) && fs::exists(packaged, ec))
        return packaged.string();
    return beside.string();
}

// A printf format whose single %s takes kDefaultPlugin, so any literal percent sign added here
// must be written as %%.
const char* kUsage =
    "usage: tarvo-render [options] INPUT.mid OUTPUT.wav\n"
    "       tarvo-render [options] --all-programs DIR INPUT.mid\n"
    "\n"
    "Plays a Standard MIDI File (format 0 or 1) through a VST 2 instrument and writes a WAV file.\n"
    "\n"
    "options:\n"
    "  --plugin PATH        the instrument library (default: %s beside this program, or\n"
    "                       else in ../lib/vst from this program's folder)\n"
    "  --rate HZ            sample rate (default 44100)\n"
    "  --block N            block size in samples (default 512)\n"
    "  --program N          select program N before rendering\n"
    "  --load FILE          load a program (.fxp) or bank (.fxb) file into the instrument\n"
    "  --tail SECONDS       time rendered after the song's end (default 2)\n"
    "  --format FORMAT      f32 (32-bit float, default), s16 or s24 (PCM)\n"
    "  --all-programs DIR   render the song once per program, to DIR/NN-<program name>.wav\n"
    "  --help               show this text\n"
    "\n"
    "Prints one summary line per WAV file: length, peak and RMS level per channel in dBFS, and\n"
    "the real-time factor: audio seconds per wall-clock second spent inside the plug-in.\n";

// Command-line state. `settings` goes to the renderer, a non-empty `allProgramsDir` switches Run
// into per-program mode, and `output` stays empty in that mode.
struct Options {
    std::string plugin;
    RenderSettings settings;
    std::string load;
    std::string allProgramsDir;
    std::string input;
    std::string output;
};

// Succeeds only when from_chars consumed the whole text: "44100" parses, while "44100Hz" and ""
// fail. Out-of-range values fail through ec.
template <typename T> bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Returns 0 to go on, or the exit status (usage errors 2, --help 0 with `stop`).
int ParseOptions(int argc, char** argv, Options& o, bool& stop) {
    stop = false;
    std::vector<std::string> positional;
    // Every usage error prints one message plus the hint and returns exit status 2.
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "tarvo-render: %s\n(try --help)\n", message.c_str());
        return 2;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Anything not starting with "--" is positional, but a dash-led word such as -r is
        // rejected. A lone "-" and everything after "--" stay positional.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (arg.size() > 1 && arg[0] == '-' && !optionsEnded)
                return fail("unknown option " + arg);
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            std::printf(kUsage, kDefaultPlugin);
            stop = true;
            return 0;
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Both --rate=48000 and --rate 48000 are accepted; an empty value after '=' is kept and
        // then checked by its option.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // Every listed option takes a value; --help and -- were handled above.
        static const char* kWithValue[] = {"--plugin", "--rate", "--block",  "--program",
                                           "--load",   "--tail", "--format", "--all-programs"};
        if (std::find_if(std::begin(kWithValue), std::end(kWithValue),
                         [&](const char* n) { return name == n; }) == std::end(kWithValue))
            return fail("unknown option " + name);
        if (!value) {
            if (i + 1 >= argc)
                return fail(name + " needs a value");
            // Takes the next argument even if it begins with a dash, so in "--plugin --rate" the
            // text --rate becomes the path.
            value = argv[++i];
        }
        const std::string& v = *value;
        RenderSettings& s = o.settings;
        if (name == "--plugin") {
            o.plugin = v;
        } else if (name == "--rate") {
            if (!ParseNumber(v, s.sampleRate) || s.sampleRate < 1000 || s.sampleRate > 768000)
                return fail("--rate must be a whole number of hertz from 1000 to 768000");
        } else if (name == "--block") {
            if (!ParseNumber(v, s.blockSize) || s.blockSize < 1 || s.blockSize > 65536)
                return fail("--block must be a whole number from 1 to 65536");
        } else if (name == "--program") {
            if (!ParseNumber(v, s.program) || s.program < 0)
                return fail("--program must be a program number from 0");
        } else if (name == "--load") {
            o.load = v;
        } else if (name == "--tail") {
            // The negated comparison also rejects NaN, which from_chars accepts as text.
            if (!ParseNumber(v, s.tailSeconds) || !(s.tailSeconds >= 0.0) || s.tailSeconds > 3600.0)
                return fail("--tail must be a number of seconds from 0 to 3600");
        } else if (name == "--format") {
            if (v == "f32")
                s.format = SampleFormat::Float32;
            else if (v == "s16")
                s.format = SampleFormat::Pcm16;
            else if (v == "s24")
                s.format = SampleFormat::Pcm24;
            else
                return fail("--format must be f32, s16 or s24");
        } else if (name == "--all-programs") {
            if (v.empty())
                return fail("--all-programs needs a folder");
            o.allProgramsDir = v;
        }
    }
    // Normal mode takes an input and an output; per-program mode takes only the input and names
    // its outputs itself.
    const size_t wanted = o.allProgramsDir.empty() ? 2 : 1;
    if (positional.size() != wanted)
        return fail(o.allProgramsDir.empty()
                        ? "expected an input MIDI file and an output WAV file"
                        : "with --all-programs, expected only the input MIDI file");
    // A program number of 0 or more clashes with --all-programs, which sets the program itself for
    // each file.
    if (!o.allProgramsDir.empty() && o.settings.program >= 0)
        return fail("--program and --all-programs exclude each other");
    o.input = positional[0];
    if (wanted == 2)
        o.output = positional[1];
    if (o.plugin.empty())
        o.plugin = DefaultPluginPath(argc > 0 ? argv[0] : nullptr);
    return 0;
}

// Shown on stderr while rendering, only when a person is watching.
class ProgressBar {
public:
    explicit ProgressBar(std::string label) : label_(std::move(label)) {}
    void Update(uint64_t done, uint64_t total) {
        // Progress is kept in tenths of a percent, and a zero total counts as done. Redrawing only
        // when that value changes caps the output at about 1000 redraws per render.
        const int permille = total ? static_cast<int>(done * 1000 / total) : 1000;
        if (permille == shown_)
            return;
        shown_ = permille;
        static constexpr int kWidth = 30;
        char bar[kWidth + 1];
        // With 30 cells, 500 permille fills 15 of them.
        const int filled = permille * kWidth / 1000;
        for (int i = 0; i < kWidth; ++i)
            bar[i] = i < filled ? '#' : '-';
        bar[kWidth] = '\0';
        // The leading carriage return redraws the same terminal line in place.
        std::fprintf(stderr, "\r%s [%s] %5.1f%%", label_.c_str(), bar, permille / 10.0);
        std::fflush(stderr);
    }
    void Clear() {
        // Nothing to erase if Update never drew.
        if (shown_ < 0)
            return;
        // Blanks out the label plus the bar, brackets, spaces and percentage, then returns to the
        // line start so the summary begins on a clean line.
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 42, "");
        std::fflush(stderr);
    }

private:
    std::string label_;
    int shown_ = -1;
};

std::string Decibels(double linear) {
    // Zero, negative and NaN levels print -inf instead of being passed to log10.
    if (!(linear > 0.0))
        return "-inf";
    char text[32];
    // Amplitude ratio to dB: 0.5 gives -6.0 and 1.0 gives 0.0.
    std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(linear));
    return text;
}

void PrintSummary(const std::string& path, const RenderResult& r) {
    // Length from frames and rate: 132300 frames at 44100 Hz is 3.000 s.
    const double seconds = static_cast<double>(r.frames) / r.sampleRate;
    std::string peak, rms;
    for (size_t c = 0; c < r.peak.size(); ++c) {
        // Channel figures are joined with " / " in output order, one per channel.
        peak += (c ? " / " : "") + Decibels(r.peak[c]);
        rms += (c ? " / " : "") + Decibels(r.rms[c]);
    }
    char speed[64];
    // The factor is audio seconds over plug-in seconds. A zero measured time would divide by zero,
    // so that case is reported in words.
    if (r.pluginSeconds > 0.0)
        std::snprintf(speed, sizeof speed, "%.1fx", seconds / r.pluginSeconds);
    else
        std::snprintf(speed, sizeof speed, "unmeasurably fast");
    std::printf("%s: %.3f s, %zu ch, %u Hz; peak %s dBFS; RMS %s dBFS; real-time factor %s "
                "(audio time / wall-clock time inside the plug-in)\n",
                path.c_str(), seconds, r.peak.size(), static_cast<unsigned>(r.sampleRate),
                peak.c_str(), rms.c_str(), speed);
    // Flushed so each summary appears before a later program's progress bar or error on stderr.
    std::fflush(stdout);
}

// Names in files: letters, digits, '-', '_' and '.'; runs of anything else become one '_'.
std::string SanitisedName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // The < 0x80 test keeps non-ASCII letters out of file names whatever the locale.
        const bool keep = std::isalnum(c) && c < 0x80;
        if (keep || c == '-' || c == '.')
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    // Drops trailing separators and dots, then leading dots. For example, "..Lead  Bass!" becomes
    // "..Lead_Bass_", then "..Lead_Bass", then "Lead_Bass".
    while (!out.empty() && (out.back() == '_' || out.back() == '.'))
        out.pop_back();
    while (!out.empty() && out.front() == '.')
        out.erase(out.begin());
    // A cap of 60 characters keeps the file name, with its number prefix and .wav, short.
    if (out.size() > 60)
        out.resize(60);
    // A name with no usable characters still yields a file name.
    return out.empty() ? "program" : out;
}

bool RenderOne(const harness::PluginLibrary& library, const MidiSong& song,
               const RenderSettings& settings, const std::string& output, std::string& error) {
    // Each call opens a new instance, so nothing from an earlier render carries over.
    auto plugin = OpenInstrument(library, settings, error);
    if (!plugin)
        return false;
    RenderResult result;
    ProgressFn progress;
    std::optional<ProgressBar> bar;
    if (StderrIsTerminal()) {
        bar.emplace(std::filesystem::path(output).filename().string());
        // The lambda refers to `bar`, which lives in this function and so outlives RenderSong.
        progress = [&bar](uint64_t done, uint64_t total) { bar->Update(done, total); };
    }
    const bool ok = RenderSong(*plugin, song, settings, output, result, error, progress);
    if (bar)
        bar->Clear();
    if (ok)
        PrintSummary(output, result);
    return ok;
}

int Run(const Options& o) {
    std::string error;
    MidiSong song;
    if (!ReadMidiFile(o.input, song, error)) {
        std::fprintf(stderr, "tarvo-render: %s\n", error.c_str());
        return 1;
    }
    PresetFile preset;
    // A copy, because per-program mode rewrites its program for each file.
    RenderSettings settings = o.settings;
    if (!o.load.empty()) {
        if (!ReadPresetFile(o.load, preset, error)) {
            std::fprintf(stderr, "tarvo-render: %s\n", error.c_str());
            return 1;
        }
        // Points at the local `preset`, which stays alive for every render done in this function.
        settings.preset = &preset;
        // Per-program mode needs a bank, because each program index is selected after the bank has
        // been applied.
        if (!o.allProgramsDir.empty() && !preset.IsBank()) {
            std::fprintf(stderr, "tarvo-render: --all-programs takes a bank file (.fxb) with "
                                 "--load, not a program file\n");
            return 1;
        }
    }
    auto library = harness::PluginLibrary::Open(o.plugin, error);
    if (!library) {
        std::fprintf(stderr, "tarvo-render: %s\n", error.c_str());
        return 1;
    }
    if (o.allProgramsDir.empty()) {
        if (!RenderOne(*library, song, settings, o.output, error)) {
            std::fprintf(stderr, "tarvo-render: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    // Every program gets a fresh instance, so no voice or modulator carries over.
    std::vector<std::string> names;
    {
        // This instance only supplies the program names and is destroyed at the end of the block.
        // As in every render, any --load file is applied when it opens.
        auto plugin = OpenInstrument(*library, settings, error);
        if (!plugin) {
            std::fprintf(stderr, "tarvo-render: %s\n", error.c_str());
            return 1;
        }
        names = plugin->ProgramNames();
    }
    if (names.empty()) {
        std::fprintf(stderr, "tarvo-render: %s has no programs\n", o.plugin.c_str());
        return 1;
    }
    std::error_code ec;
    // The error code is ignored and the is_directory test decides, which also accepts a folder
    // that already exists.
    std::filesystem::create_directories(o.allProgramsDir, ec);
    if (!std::filesystem::is_directory(o.allProgramsDir)) {
        std::fprintf(stderr, "tarvo-render: cannot create the folder %s\n",
                     o.allProgramsDir.c_str());
        return 1;
    }
    // Two digits for up to 100 programs; beyond that, as many as the highest index needs: 128
    // programs give 000 to 127.
    const int digits =
        names.size() > 100 ? static_cast<int>(std::to_string(names.size() - 1).size()) : 2;
    for (size_t i = 0; i < names.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%0*zu", digits, i);
        const std::string file = std::string(number) + "-" + SanitisedName(names[i]) + ".wav";
        const std::string output = (std::filesystem::path(o.allProgramsDir) / file).string();
        // Program i is selected in each fresh instance, after any bank has been loaded.
        settings.program = static_cast<int32_t>(i);
        if (!RenderOne(*library, song, settings, output, error)) {
            std::fprintf(stderr, "tarvo-render: program %zu: %s\n", i, error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bool stop = false;
    // Exits on a usage error, or with status 0 after --help has printed.
    if (const int status = ParseOptions(argc, argv, options, stop); status != 0 || stop)
        return status;
    return Run(options);
}

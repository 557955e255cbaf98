/*
 * Shared support for the fuzz targets. PrivateHome, on its first call, points the home and
 * configuration folders at a fresh temporary folder, keeps the rate tables alive for the process,
 * and names an eight-program startup bank there. Bytes turns the input into numbers and returns
 * zeros once the input is exhausted. Host drives an instance through its VST2 entry points, with
 * the plugin's callbacks routed back to the right Host through a map keyed by effect record. The
 * checks call Fail, which prints the broken invariant and aborts the process.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "core/ProgramSlot.h"
#include "engine/FilterTables.h"
#include "engine/PhaseIncrementTable.h"
#include "host/PluginFactory.h"
#include "host/VstPlugin.h"
#include "instrument/Configuration.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace tarvo::fuzz {

// Never returns: abort ends the process, so the fuzzer records the input together with the
// message.
void Fail(const char* format, ...) {
    std::fprintf(stderr, "\n== fuzz invariant broken: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    std::abort();
}

namespace {
// Empty until the first PrivateHome call; being non-empty also marks the setup as done.
std::string privateHome;

// Runs at exit and removes the whole folder; any error is ignored.
void RemovePrivateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(privateHome, ignored);
}

// Instances start with a bank of eight programs (factory programs 0, 8, ..., 56) named as their
// startup bank instead of the 64 factory programs: reading a program updates every parameter of
// all 64 voices, and 64 of them would take most of each input's time.
void PrepareStartupBank() {
    const std::string bank = privateHome + "/startup.fxb";
    {
        // The inner scope closes this instance before the bank is named. It is built before the
        // configuration names any bank, so it starts with the factory programs.
        Host factory;
        PluginCore& core = factory.Core();
        for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
            ProgramSlot& slot = *core.ProgramAt(i);
            // Copying in rising order is sound because the source slot i * 8 lies above slot i and
            // has not been overwritten yet; for example, slot 1 takes 8 and slot 7 takes 56.
            if (i < 8) {
                slot = *core.ProgramAt(i * 8);
            } else {
                slot.defined = false;
                slot.name.clear();
            }
        }
        FUZZ_CHECK(core.SaveBankFile(bank), "cannot write the startup bank");
    }
    SynthSettings settings;
    FUZZ_CHECK(SetStartupBank(*platform::OpenProfile(BuildConfigurationPath()), settings, bank),
               "cannot name the startup bank");
}

// The rate tables live only while an instance holds them. Every input makes a new instance, so
// without these they would be built again for every input at every rate it uses.
void KeepRateTables() {
    // Static so the tables outlive every instance; entries are appended, so this runs only once,
    // from PrivateHome's first call.
    static std::vector<std::shared_ptr<const void>> held;
    for (double rate : {44100.0, 48000.0, 96000.0, 22050.0, 8000.0, 192000.0, 11025.0, 1000.0}) {
        held.push_back(FilterTables::ForRate(rate));
        held.push_back(PhaseIncrementTable::ForRate(rate));
    }
}
} // namespace

const std::string& PrivateHome() {
    if (privateHome.empty()) {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is held in a
        // writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-fuzz-XXXXXX");
        FUZZ_CHECK(::mkdtemp(pattern.data()), "cannot make a temporary folder");
        // Set before the setup below, so the Host built inside PrepareStartupBank finds
        // privateHome non-empty and does not run this branch again.
        privateHome = pattern;
        ::setenv("HOME", privateHome.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (privateHome + "/config").c_str(), 1);
        // Registered once, and only after the folder exists.
        std::atexit(RemovePrivateHome);
        KeepRateTables();
        // Must follow the environment changes, so the bank and the configuration file land inside
        // the private folder.
        PrepareStartupBank();
    }
    return privateHome;
}

// ---- Bytes -------------------------------------------------------------------------------------

uint8_t Bytes::U8() { return pos_ < size_ ? data_[pos_++] : 0; }

// Little-endian. Each byte is taken in its own statement: the operands of one expression may be
// evaluated in any order, and every compiler must read a seed alike.
uint16_t Bytes::U16() {
    const uint16_t low = U8();
    // Low byte first: bytes 0x34 then 0x12 give 0x1234.
    return static_cast<uint16_t>(low | U8() << 8);
}

uint32_t Bytes::U32() {
    const uint32_t low = U16();
    // Low half first: the first two bytes form bits 0..15 and the next two bits 16..31.
    return low | static_cast<uint32_t>(U16()) << 16;
}

float Bytes::F32() {
    // Any bit pattern becomes a float, infinities and NaNs included.
    const uint32_t bits = U32();
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double Bytes::F64() {
    const uint64_t low = U32();
    // Two 32-bit halves with the low half first, so eight input bytes make the double's bits.
    const uint64_t bits = low | static_cast<uint64_t>(U32()) << 32;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::vector<uint8_t> Bytes::Take(size_t n) {
    // Clamped to what is left, so the result can be shorter than n, or empty.
    n = std::min(n, Left());
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
}

// ---- Host --------------------------------------------------------------------------------------

namespace {
// Maps each live instance's record to its Host, so callbacks reach the Host that made the
// instance.
std::map<vst2::EffectRecord*, Host*> hosts;
Host* creating = nullptr; // the instance being constructed has no record yet

// A record missing from the map means the instance is still being constructed, so the callback
// goes to creating. With neither, the answer is 0.
vst2::IntPtr TARVO_VST_CALL HostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t,
                                         vst2::IntPtr value, void* ptr, float) {
    const auto it = hosts.find(effect);
    Host* host = it != hosts.end() ? it->second : creating;
    return host ? host->Callback(opcode, value, ptr) : 0;
}
} // namespace

Host::Host(const char* vendor) : vendor_(vendor) {
    PrivateHome();
    // Callbacks made during CreatePluginInstance have no record in the map yet, so creating
    // catches them; it is cleared straight after.
    creating = this;
    effect_ = CreatePluginInstance(HostCallback);
    creating = nullptr;
    FUZZ_CHECK(effect_ && effect_->magic == vst2::kEffectMagic, "no instance was created");
    hosts[effect_] = this;
}

Host::~Host() {
    // Closes the instance before removing its map entry.
    Dispatch(vst2::effClose);
    hosts.erase(effect_);
}

// Treats the instance's object as a VstPlugin and returns it as its PluginCore.
PluginCore& Host::Core() const { return *static_cast<VstPlugin*>(effect_->object); }

vst2::IntPtr Host::Dispatch(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr,
                            float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

vst2::IntPtr Host::Callback(int32_t opcode, vst2::IntPtr, void* ptr) {
    switch (opcode) {
    case vst2::hostVersion:
        return 2400;
    case vst2::hostGetVendorString:
        // Writes at most 256 bytes including the terminator, so a longer vendor name is cut short.
        std::snprintf(static_cast<char*>(ptr), 256, "%s", vendor_.c_str());
        return 1;
    case vst2::hostGetProductString:
        std::snprintf(static_cast<char*>(ptr), 256, "tarvo-fuzz");
        return 1;
    case vst2::hostGetTime:
        // Returns the address of time only while timeAvailable is set; otherwise 0, meaning no
        // time information.
        return timeAvailable ? reinterpret_cast<vst2::IntPtr>(&time) : 0;
    case vst2::hostProcessEvents:
        return 1;
    default:
        return 0;
    }
}

// Opens the instance, sets the rate and block size, and only then switches it on.
void Host::Start(double sampleRate, int32_t blockSize) {
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(vst2::effSetBlockSize, 0, blockSize);
    Dispatch(vst2::effMainsChanged, 0, 1);
}

void Host::SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
    vst2::MidiEvent event{};
    event.type = vst2::kEventMidi;
    event.byteSize = sizeof event;
    event.deltaFrames = offset;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    // The event and its one-entry list live on the stack and are valid only for the duration of
    // the dispatch.
    vst2::EventList list{};
    list.count = 1;
    list.events[0] = reinterpret_cast<vst2::Event*>(&event);
    Dispatch(vst2::effProcessEvents, 0, 0, &list);
}

bool Host::Process(int32_t frames) {
    // A negative frame count gives empty buffers, but frames itself is passed unchanged to
    // processReplacing.
    const size_t n = static_cast<size_t>(std::max(frames, 0));
    left_.assign(n, 0.0f);
    right_.assign(n, 0.0f);
    float* outputs[2] = {left_.data(), right_.data()};
    effect_->processReplacing(effect_, nullptr, outputs, frames);
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(left_[i]) || !std::isfinite(right_[i]))
            return false;
    }
    return true;
}

// ---- invariants --------------------------------------------------------------------------------

void CheckParametersSane(const PluginCore& core, const char* after) {
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        const Parameter* p = core.ParamAt(i);
        // A NaN value fails isfinite before any range comparison is made.
        FUZZ_CHECK(std::isfinite(p->value) && p->value >= p->min && p->value <= p->max,
                   "after %s: parameter %d (%s) holds %g, outside %g..%g", after, i, p->name,
                   p->value, p->min, p->max);
    }
}

// Snapshot of every parameter value, plus each program's name, state bytes and defined flag, plus
// the current program index.
CoreState CoreState::Of(PluginCore& core) {
    CoreState state;
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        state.values.push_back(core.ParamAt(i)->value);
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        const ProgramSlot* slot = core.ProgramAt(i);
        state.names.push_back(slot->name);
        state.states.emplace_back(slot->state.Data(), slot->state.Data() + slot->state.Size());
        state.defined.push_back(slot->defined);
    }
    state.current = core.CurrentProgram();
    return state;
}

void CoreState::CheckUnchanged(PluginCore& core, const char* after) const {
    const CoreState now = Of(core);
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        // Compares bits, so an unchanged NaN counts as equal, while a 0.0 that became -0.0 counts
        // as changed.
        FUZZ_CHECK(std::memcmp(&values[i], &now.values[i], sizeof(double)) == 0,
                   "after %s: parameter %d changed from %g to %g", after, i, values[i],
                   now.values[i]);
    }
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        FUZZ_CHECK(names[i] == now.names[i], "after %s: program %d renamed from '%s' to '%s'",
                   after, i, names[i].c_str(), now.names[i].c_str());
        FUZZ_CHECK(states[i] == now.states[i] && defined[i] == now.defined[i],
                   "after %s: program %d changed", after, i);
    }
    FUZZ_CHECK(current == now.current, "after %s: current program moved from %d to %d", after,
               current, now.current);
}

namespace {
// The values of a stored current-format state record ("Tarvo_2.3.1", program index, name, then
// one double per parameter), read as a host would find them on activating the program. False
// when the record has another format.
bool StoredValues(const StateChunk& state, std::vector<double>& values) {
    int32_t nameBytes = 0;
    // Tag at offset 0 (11 bytes), name length as int32 at 15, name from 19. A negative GetInt32
    // result or a negative length rejects the record.
    if (!state.Matches(0, "Tarvo_2.3.1", 11) || state.GetInt32(15, nameBytes) < 0 || nameBytes < 0)
        return false;
    values.assign(PluginCore::kNumParams, 0.0);
    // The parameter values start right after the name; for example, a 5-byte name puts them at 24.
    int32_t pos = 19 + nameBytes;
    for (double& v : values)
        pos = state.GetDouble(pos, v);
    // The record must end exactly after the last parameter value, so trailing bytes reject it.
    return pos == state.Size();
}
} // namespace

void CheckLoadedProgramsSane(Host& host, const char* after) {
    PluginCore& core = host.Core();
    CheckParametersSane(core, after);
    // Activating each program would cost a full engine update per program; the records say the
    // same, and every record a load keeps is stored again in the current format.
    std::vector<double> values;
    // Undefined slots are skipped; every defined slot must decode, and each stored value must be
    // finite and inside its parameter's range.
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        const ProgramSlot& slot = *core.ProgramAt(i);
        if (!slot.defined)
            continue;
        FUZZ_CHECK(StoredValues(slot.state, values),
                   "after %s: program %d is not stored as a current-format record", after, i);
        for (int k = 0; k < PluginCore::kNumParams; ++k) {
            const Parameter* p = core.ParamAt(k);
            FUZZ_CHECK(std::isfinite(values[k]) && values[k] >= p->min && values[k] <= p->max,
                       "after %s: program %d stores %g for parameter %d (%s)", after, i, values[k],
                       k, p->name);
        }
    }
    // Note 60 at full velocity over four blocks of 512 must stay finite; controller 123 on channel
    // 1 ends it.
    host.SendMidi(0x90, 60, 127);
    for (int block = 0; block < 4; ++block)
        FUZZ_CHECK(host.Process(512), "after %s: a note renders samples that are not finite",
                   after);
    host.SendMidi(0xB0, 123, 0);
}

namespace {
// Plays one note and reports whether it sounds within about half a second. A block or two go
// first, as a host goes on rendering: what it sent before the reset plays out.
bool NoteSounds(Host& host, uint8_t note, const char* after) {
    const int32_t block = 512;
    for (int i = 0; i < 2; ++i)
        FUZZ_CHECK(host.Process(block), "after %s: samples that are not finite", after);
    host.SendMidi(0x90, note, 127);
    // Two blocks plus up to 44 blocks of 512 frames, the 44 alone being 22528 frames, about 0.51 s
    // at 44100 Hz. The note counts as sounding once |left| + |right| exceeds 1e-4, and is then
    // released.
    for (int i = 0; i < 44; ++i) {
        FUZZ_CHECK(host.Process(block), "after %s: samples that are not finite", after);
        for (int32_t s = 0; s < block; ++s) {
            if (std::fabs(host.Left()[s]) + std::fabs(host.Right()[s]) > 1e-4f) {
                host.SendMidi(0x80, note, 0);
                return true;
            }
        }
    }
    return false;
}

void Reset(Host& host) {
    // Switches the instance off, sets 44100 Hz and blocks of 512, then switches it on again.
    host.Dispatch(vst2::effMainsChanged, 0, 0);
    host.Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(vst2::effSetBlockSize, 0, 512);
    host.Dispatch(vst2::effMainsChanged, 0, 1);
}
} // namespace

void CheckStillPlays(Host& host, const char* after) {
    // While this runs, hostGetTime answers 0, so the instance gets no time information.
    host.timeAvailable = false;
    Reset(host);
    FUZZ_CHECK(NoteSounds(host, 60, after), "after %s and a reset: a new note stays silent", after);
    // All notes off (controller 123) on each of the 16 channels, 0xB0 to 0xBF.
    for (uint8_t channel = 0; channel < 16; ++channel)
        host.SendMidi(static_cast<uint8_t>(0xB0 | channel), 123, 0);
    FUZZ_CHECK(NoteSounds(host, 64, after),
               "after %s and all notes off on every channel: a new note stays silent", after);
}

} // namespace tarvo::fuzz

#pragma once
// What the fuzz targets share: a reader that turns fuzz bytes into values, an in-process host
// that drives an instance through its effect record as a host does, and the invariants every
// target checks. A broken invariant prints what broke and aborts, which both libFuzzer and the
// corpus runner report as a failure.
//
// Single-threaded: a fuzz target runs one input at a time.

#include "core/PluginCore.h"
#include "host/Vst2Abi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::fuzz {

[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::tarvo::fuzz::Fail(__VA_ARGS__);                                                      \
    } while (0)

// Once per process, before the first instance: HOME and XDG_CONFIG_HOME point into a private
// temporary folder (removed at exit), so no input ever reads or writes the user's configuration.
// Its configuration names a startup bank of eight factory programs, which instances load quicker
// than the whole factory bank. Returns that folder.
const std::string& PrivateHome();

// Takes values from the front of the input; an exhausted input yields zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }
    size_t Left() const { return size_ - pos_; }
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    double F64();
    // Up to n bytes (fewer when the input runs out).
    std::vector<uint8_t> Take(size_t n);
    std::vector<uint8_t> Rest() { return Take(Left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// One instance created through the library's entry point and driven through its effect record.
class Host {
public:
    // `vendor` is what the instance is told when it asks for the host's vendor string.
    explicit Host(const char* vendor = "Fuzz Host");
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    vst2::EffectRecord* Effect() const { return effect_; }
    // The object behind the record, for checks no host could make (plain parameter values).
    PluginCore& Core() const;

    vst2::IntPtr Dispatch(int32_t opcode, int32_t index = 0, vst2::IntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f);
    // Open, sample rate, block size, resume: the usual start.
    void Start(double sampleRate = 44100.0, int32_t blockSize = 512);
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0);

    // Renders `frames` frames through processReplacing into the host's buffers; false when any
    // sample is not finite.
    bool Process(int32_t frames);
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

    // Answered to the plug-in's time requests; null when `timeAvailable` is false.
    vst2::TimeRecord time{};
    bool timeAvailable = false;

    vst2::IntPtr Callback(int32_t opcode, vst2::IntPtr value, void* ptr);

private:
    vst2::EffectRecord* effect_ = nullptr;
    std::string vendor_;
    std::vector<float> left_, right_;
};

// Every parameter holds a finite value inside [min, max].
void CheckParametersSane(const PluginCore& core, const char* after);

// What a load may touch: live values, program names and states, and the current program.
struct CoreState {
    std::vector<double> values;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> states;
    std::vector<bool> defined;
    int current = 0;

    static CoreState Of(PluginCore& core);
    // Values compare bit for bit, so a NaN that came back compares equal to itself.
    void CheckUnchanged(PluginCore& core, const char* after) const;
};

// After a successful load: every parameter holds a sane value, every program is stored as a
// current-format record of sane values, and a note played renders finite samples.
void CheckLoadedProgramsSane(Host& host, const char* after);

// The instrument is not wedged: after the host's reset (suspend, sample rate and block size set
// again, resume) a note-on sounds within half a second, and again after all-notes-off on every
// channel. Only meaningful while the current program's parameters are those of a factory program
// (inputs that set parameters cannot expect sound).
void CheckStillPlays(Host& host, const char* after);

} // namespace tarvo::fuzz

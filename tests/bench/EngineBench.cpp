// Cost of the whole sound engine as a host sees it: a Tarvo instance rendering 512-sample blocks
// at 44.1 kHz with 1, 8 and 64 sounding voices of a busy patch (both filters fed and modulated by
// an envelope, ring modulator and noise in the mix, filter 1 into filter 2). Printed per voice
// and sample, as the real-time factor (audio seconds per CPU second) and as the share of one core.
//
// The notes are struck again every quarter second so that envelope 2 keeps sweeping both cutoffs:
// the filters then recompute their coefficients at almost every sample, the expensive case.
//
// Also the creation of instances: the first one in a process builds the process-wide tables and
// is timed once by "FirstInstance", which only means something in a process of its own
// (scripts/bench.sh runs it so); "FurtherInstance" times instances after that.

#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace tarvo;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kBlocksPerRestrike = 22; // about a quarter second

class BenchInstrument {
public:
    explicit BenchInstrument(int voiceSetting) : synth_(nullptr) {
        synth_.ChangeSampleRate(kRate);
        synth_.ChangeBlockSize(kBlock);
        synth_.ResetProcessing();
        synth_.SetActive(true);
        Set(kVoices, voiceSetting);
        Set(kUnison, 0);
        left_.resize(kBlock);
        right_.resize(kBlock);
    }

    void Set(int index, double value) {
        synth_.ParamAt(index)->value = value;
        synth_.ParameterChanged(index);
    }

    void ResetToDefaults() {
        for (int i = 0; i < kParameterCount; ++i) {
            if (i != kVoices)
                Set(i, synth_.ParamAt(i)->defaultValue);
        }
    }

    void Midi(uint8_t status, uint8_t d1, uint8_t d2) {
        MidiMessage m;
        m.offset = 0;
        m.status = status;
        m.data1 = d1;
        m.data2 = d2;
        synth_.HandleMidi(m);
    }

    void Block() {
        double* outs[2] = {left_.data(), right_.data()};
        synth_.RenderBlock(nullptr, outs, kBlock);
    }

    int Sounding() const {
        int n = 0;
        for (int v = 0; v < SynthEngine::kVoices; ++v)
            n += synth_.Engine().VoiceAt(v).Active() ? 1 : 0;
        return n;
    }

    const std::vector<double>& Left() const { return left_; }

    // The benchmark owns this instance; the engine's voice loop is chosen here for comparison.
    SynthEngine& Engine() { return const_cast<SynthEngine&>(synth_.Engine()); }

private:
    Tarvo synth_;
    std::vector<double> left_, right_;
};

// Everything the per-sample path can be asked to do at once, from the parameters' defaults (not
// whatever the bank's first program holds).
void BusyPatch(BenchInstrument& inst) {
    inst.ResetToDefaults();
    inst.Set(kFreeRun, 1);
    inst.Set(kPortamento, 0);
    inst.Set(kOsc1Wave, 0); // sawtooth
    inst.Set(kOsc2Wave, 1); // pulse
    inst.Set(kOsc2Shape, 0.3);
    inst.Set(kOsc2Pitch, 7);
    inst.Set(kOsc1ToFilter1, 0.6);
    inst.Set(kOsc2ToFilter1, 0.4);
    inst.Set(kRingToFilter1, 0.3);
    inst.Set(kNoiseToFilter1, 0.1);
    inst.Set(kOsc1ToFilter2, 0.3);
    inst.Set(kOsc2ToFilter2, 0.5);
    inst.Set(kRingToFilter2, 0.2);
    inst.Set(kNoiseToFilter2, 0.05);
    inst.Set(kFilter1ToFilter2, 0.5);

    inst.Set(kFilter1Mode, 2); // lowpass
    inst.Set(kFilter1Cutoff, 0.45);
    inst.Set(kFilter1Resonance, 0.6);
    inst.Set(kFilter1CutoffMod1Amount, 3.0);
    inst.Set(kFilter1CutoffMod1Source, 6); // envelope 2
    inst.Set(kFilter1CutoffMod2Amount, 0.2);
    inst.Set(kFilter1CutoffMod2Source, 14); // LFO 3
    inst.Set(kFilter1CutoffMod3Amount, 0.5);
    inst.Set(kFilter1CutoffMod3Source, 15); // note
    inst.Set(kFilter2Mode, 4);              // bandpass
    inst.Set(kFilter2Cutoff, 0.55);
    inst.Set(kFilter2Resonance, 0.4);
    inst.Set(kFilter2CutoffMod1Amount, 2.0);
    inst.Set(kFilter2CutoffMod1Source, 6);
    inst.Set(kFilter2CutoffMod2Amount, 0.0);
    inst.Set(kFilter2CutoffMod3Amount, 0.0);

    inst.Set(kFilter1Level, 0.8);
    inst.Set(kFilter1AmpMod1Amount, 0.0);
    inst.Set(kFilter1AmpMod2Amount, 0.0);
    inst.Set(kFilter1Pan, 0.3);
    inst.Set(kFilter1PanModAmount, 0.0);
    inst.Set(kFilter2Level, 0.8);
    inst.Set(kFilter2AmpMod1Amount, 0.0);
    inst.Set(kFilter2AmpMod2Amount, 0.0);
    inst.Set(kFilter2Pan, 0.7);
    inst.Set(kFilter2PanModAmount, 0.0);

    inst.Set(kEnv1Attack, 0.05);
    inst.Set(kEnv1Decay, 0.3);
    inst.Set(kEnv1Sustain, 1.0);
    inst.Set(kEnv1Release, 0.4);
    inst.Set(kEnv2Attack, 0.25);
    inst.Set(kEnv2Decay, 0.35);
    inst.Set(kEnv2Sustain, 0.2);
    inst.Set(kEnv2Release, 0.4);
    inst.Set(kVolume, 0.1);
}

void Strike(BenchInstrument& inst, int voices) {
    for (int v = 0; v < voices; ++v)
        inst.Midi(0x90, static_cast<uint8_t>(30 + v), 100);
}

// Counters shared by the voice benchmarks: with `voices` sounding, per block of kBlock samples.
void ReportEngineCounters(benchmark::State& state, int voices) {
    using benchmark::Counter;
    const double audioSeconds = kBlock / kRate;
    state.counters["ns_per_voice_sample"] =
        Counter(kBlock * voices * 1e-9, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["realtime_factor"] = Counter(audioSeconds, Counter::kIsIterationInvariantRate);
    state.counters["core_percent"] =
        Counter(audioSeconds / 100.0, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// The voice loop: the voice batch with its best kernel (-1), another kernel, or the serial loop.
constexpr int kBestKernel = -1;
constexpr int kSerialLoop = -2;

void Play(benchmark::State& state, int voiceSetting, int voices, int loop = kBestKernel) {
    BenchInstrument inst(voiceSetting);
    if (loop == kSerialLoop)
        inst.Engine().UseReferenceVoiceLoop(true);
    else if (loop != kBestKernel)
        inst.Engine().Batch().SelectKernel(static_cast<VoiceBatch::Kernel>(loop));
    if (loop >= 0 &&
        inst.Engine().Batch().CurrentKernel() != static_cast<VoiceBatch::Kernel>(loop)) {
        state.SkipWithError("kernel not supported here");
        return;
    }
    BusyPatch(inst);
    Strike(inst, voices);
    for (int b = 0; b < 8; ++b)
        inst.Block();
    if (inst.Sounding() != voices) {
        state.SkipWithError("the patch does not keep the voices sounding");
        return;
    }
    int blocks = 0;
    for (auto _ : state) {
        if (++blocks == kBlocksPerRestrike) {
            blocks = 0;
            Strike(inst, voices);
        }
        inst.Block();
        benchmark::DoNotOptimize(inst.Left().data());
    }
    ReportEngineCounters(state, voices);
}

// Polyphony set to the number of sounding voices: voice settings 0, 7 and 31 give 1, 8 and 64.
void EngineVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Play(state, voices == 1 ? 0 : (voices == 8 ? 7 : 31), voices);
}
BENCHMARK(EngineVoices)->Arg(1)->Arg(8)->Arg(64)->MinTime(2.0);

// The serial loop, the reference the batch is tested against, at 1, 8 and 64 voices.
void EngineSerial(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Play(state, voices == 1 ? 0 : (voices == 8 ? 7 : 31), voices, kSerialLoop);
}
BENCHMARK(EngineSerial)->Arg(1)->Arg(8)->Arg(64)->MinTime(1.0);

// Each kernel of the batch this processor runs, at 64 voices.
void EngineKernels(benchmark::State& state) {
    const int kernel = static_cast<int>(state.range(0));
    state.SetLabel(VoiceBatch::KernelName(static_cast<VoiceBatch::Kernel>(kernel)));
    Play(state, 31, 64, kernel);
}
BENCHMARK(EngineKernels)
    ->Arg(static_cast<int>(VoiceBatch::Kernel::kPortable))
    ->Arg(static_cast<int>(VoiceBatch::Kernel::kSse2))
    ->Arg(static_cast<int>(VoiceBatch::Kernel::kAvx2))
    ->MinTime(1.0);

// One sounding voice among 64 available: the other 63 still advance their oscillator phases.
void EngineOneOfSixtyFour(benchmark::State& state) { Play(state, 31, 1); }
BENCHMARK(EngineOneOfSixtyFour)->MinTime(2.0);

double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Construction, then what a host does before the first block: rate, block size, reset.
std::unique_ptr<Tarvo> CreateReady() {
    auto synth = std::make_unique<Tarvo>(nullptr);
    synth->ChangeSampleRate(kRate);
    synth->ChangeBlockSize(kBlock);
    synth->ResetProcessing();
    synth->SetActive(true);
    return synth;
}

// Timed once, at its first run: meaningful only as the first instance of its process.
void FirstInstance(benchmark::State& state) {
    static bool measured = false;
    static double wallMs = 0.0, cpuMs = 0.0;
    if (!measured) {
        measured = true;
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        auto synth = CreateReady();
        const auto wall1 = std::chrono::steady_clock::now();
        const double cpu1 = ProcessCpuSeconds();
        benchmark::DoNotOptimize(synth.get());
        wallMs = std::chrono::duration<double, std::milli>(wall1 - wall0).count();
        cpuMs = (cpu1 - cpu0) * 1e3;
    }
    for (auto _ : state)
        state.SetIterationTime(wallMs * 1e-3);
    state.counters["first_wall_ms"] = wallMs;
    state.counters["first_cpu_ms"] = cpuMs;
}
BENCHMARK(FirstInstance)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void FurtherInstance(benchmark::State& state) {
    auto first = CreateReady(); // the process-wide tables exist from here on
    for (auto _ : state) {
        auto synth = CreateReady();
        benchmark::DoNotOptimize(synth.get());
    }
}
BENCHMARK(FurtherInstance)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

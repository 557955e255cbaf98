// Oscillator costs: building the process-wide wave tables (the bulk of creating the first
// instance), against the plain per-table evaluation of the formula with the C library's sine as
// baseline; building one phase-increment table; the oscillators of one further instance; and the
// per-sample and per-tick paths.

#include "engine/Oscillator.h"
#include "engine/PhaseIncrementTable.h"
#include "engine/WaveTableBank.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using tarvo::Oscillator;
using tarvo::PhaseIncrementTable;
using tarvo::WaveTableBank;

void BM_WaveTableBankBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto bank = std::make_unique<WaveTableBank>();
        benchmark::DoNotOptimize(bank->Saw(3)[7]);
    }
}
BENCHMARK(BM_WaveTableBankBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each table summed on its own, one library sine per term.
void BM_WaveTableBankPlainBaseline(benchmark::State& state) {
    std::vector<double> saw(WaveTableBank::kLength);
    std::vector<double> triangle(WaveTableBank::kLength);
    for (auto _ : state) {
        for (int i = 0; i < WaveTableBank::kTables; ++i) {
            const int n = WaveTableBank::kHarmonics[i];
            for (int j = 1; j <= n; ++j) {
                const double w =
                    j == 1 ? 1.0 : 0.54 + 0.46 * std::cos((j - 1) * 1.5707963267948966 / (n - 1));
                const double g = w * 0.5 / j;
                for (int k = 0; k < WaveTableBank::kLength; ++k) {
                    const double x = k * j * 6.283185307179586 / 4096;
                    if (j == 1) {
                        saw[k] = 0.5 * std::sin(x);
                        triangle[k] = 0.7071067811865476 * std::cos(x);
                    } else {
                        saw[k] += g * std::sin(x);
                        if (j & 1) {
                            triangle[k] += (g * std::sqrt(2.0) / j) * std::cos(x);
                        }
                    }
                }
            }
            benchmark::DoNotOptimize(saw.data());
            benchmark::DoNotOptimize(triangle.data());
        }
    }
}
BENCHMARK(BM_WaveTableBankPlainBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PhaseIncrementTableBuild(benchmark::State& state) {
    double rate = 44100.0;
    for (auto _ : state) {
        auto table = std::make_unique<PhaseIncrementTable>(rate);
        benchmark::DoNotOptimize(table->At(8832));
        rate += 1.0;
    }
}
BENCHMARK(BM_PhaseIncrementTableBuild)->Unit(benchmark::kMicrosecond);

// The 128 oscillators of a further instance, once the bank exists.
void BM_OscillatorsOfOneInstance(benchmark::State& state) {
    WaveTableBank::Instance();
    for (auto _ : state) {
        auto oscillators = std::make_unique<Oscillator[]>(128);
        benchmark::DoNotOptimize(oscillators[127].Phase1());
    }
}
BENCHMARK(BM_OscillatorsOfOneInstance)->Unit(benchmark::kMicrosecond);

// One voice's pair per sample: oscillator 2 hard-synced to oscillator 1, with a tick every
// 44 samples as at 44.1 kHz.
void BM_RenderOscillatorPair(benchmark::State& state) {
    double bend = 0.0;
    Oscillator one;
    Oscillator two;
    const auto table = PhaseIncrementTable::ForRate(44100.0);
    one.Reset(table, &bend);
    two.Reset(table, &bend);
    two.SetWave(Oscillator::kPulse);
    two.SetShape(0.3);
    two.SetSyncMode(Oscillator::kSyncHard);
    constexpr int kBlock = 4400;
    double sum = 0.0;
    for (auto _ : state) {
        for (int n = 0; n < kBlock; ++n) {
            if (n % 44 == 0) {
                one.UpdatePitchAndShape(60 * 128);
                two.UpdatePitchAndShape(67 * 128);
            }
            double m1, r1, m2, r2;
            const bool wrapped = one.RenderOscSample(m1, r1, false);
            two.RenderOscSample(m2, r2, wrapped);
            sum += m1 + r1 * r2 + m2;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_RenderOscillatorPair);

} // namespace

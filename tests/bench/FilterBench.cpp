// Voice filter cost per sample: with a fixed cutoff (coefficients computed once) and with a
// cutoff that reaches another index at every sample, as under an envelope sweep. The baseline
// derives the coefficients with their divisions at every index change instead of reading them
// from the per-rate table, which is what the table saves.

#include "engine/FilterTables.h"
#include "engine/VoiceFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using tarvo::FilterTables;
using tarvo::VoiceFilter;

constexpr int kBlock = 4096;

std::vector<double> Noise() {
    std::vector<double> x(kBlock);
    uint32_t seed = 1;
    for (double& v : x) {
        seed *= 16807u;
        v = static_cast<int32_t>(seed) * 4.6566129e-10;
    }
    return x;
}

void Run(benchmark::State& state, bool sweep) {
    const int mode = static_cast<int>(state.range(0));
    VoiceFilter filter;
    filter.Reset(44100);
    filter.SetMode(mode);
    filter.SetResonance(0.7);
    filter.SetBase(6000);
    double envelope = 0.0;
    filter.SetCutoffModSource(0, &envelope);
    filter.SetCutoffModAmount(0, sweep ? 5 * 1536.2 : 0.0);
    const std::vector<double> x = Noise();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            envelope = i * (1.0 / kBlock); // about 1.9 index steps per sample
            sum += filter.FilterSample(x[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void FixedCutoff(benchmark::State& state) {
    Run(state, false);
}
void SweptCutoff(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(FixedCutoff)->DenseRange(VoiceFilter::kLowpass, VoiceFilter::kPhaser);
BENCHMARK(SweptCutoff)->DenseRange(VoiceFilter::kLowpass, VoiceFilter::kPhaser);

// Sixteen filters (eight voices) per sample, as the voice loop runs them: independent filters
// overlap in the processor, so this is the per-filter cost a full instrument sees.
void EightVoices(benchmark::State& state) {
    constexpr int kFilters = 16;
    VoiceFilter filters[kFilters];
    double envelope = 0.0;
    for (int f = 0; f < kFilters; ++f) {
        filters[f].Reset(44100);
        filters[f].SetMode(f % 2 ? VoiceFilter::kLowpass : VoiceFilter::kBandpass);
        filters[f].SetResonance(0.5);
        filters[f].SetBase(3000 + 500 * f);
        filters[f].SetCutoffModSource(0, &envelope);
        filters[f].SetCutoffModAmount(0, 1536.2);
    }
    const std::vector<double> x = Noise();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            envelope = i * (1.0 / kBlock);
            for (VoiceFilter& f : filters) {
                sum += f.FilterSample(x[i]);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock * kFilters);
}
BENCHMARK(EightVoices);

// Baseline: the low-pass coefficient work of a sweep done with divisions from omega and the
// resonance scale, as the table entries would otherwise be computed in the audio path.
void SweptCoefficientsByDivision(benchmark::State& state) {
    std::vector<double> omega(FilterTables::kEntries), scale(FilterTables::kEntries);
    for (int i = 0; i < FilterTables::kEntries; ++i) {
        omega[i] = FilterTables::Omega(i, 44100);
        scale[i] = FilterTables::ResoScale(i);
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            const int j = 6000 + static_cast<int>(i * (5 * 1536.2 / kBlock));
            const double t = omega[j];
            const double r = (t - 2) / (t + 2), g = t / (t + 2), h = 2 / (t + 2);
            const double k = scale[j] * 0.7, w = g * g * g * g;
            sum += r + g + h + 1 / (1 + k * w);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(SweptCoefficientsByDivision);

void SweptCoefficientsFromTable(benchmark::State& state) {
    const auto tables = FilterTables::ForRate(44100);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            const FilterTables::Entry& e =
                tables->At(6000 + static_cast<int>(i * (5 * 1536.2 / kBlock)));
            const double k = e.resoScale * 0.7;
            sum += e.r + e.lowGain + e.highGain + 1 / (1 + k * e.chainLow);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(SweptCoefficientsFromTable);

} // namespace

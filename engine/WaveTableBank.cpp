#include "engine/WaveTableBank.h"

#include "engine/PreciseTrig.h"

#include <vector>

namespace tarvo {

namespace {

constexpr int kMaxHarmonic = WaveTableBank::kHarmonics[0];
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSqrt2 = 1.4142135623730951;        // sqrt(2), correctly rounded
constexpr double kTriangleBase = 0.7071067811865476; // first-harmonic amplitude of the triangles

} // namespace

const WaveTableBank& WaveTableBank::Instance() {
    static const WaveTableBank bank;
    return bank;
}

// Each table is 0.5 * sum w_j sin(jx)/j (sawtooth) or 0.7071 * sum over odd j of w_j cos(jx)/j^2
// (triangle), w_j a half-Hamming taper over the table's N harmonics, summed in harmonic order.
// Harmonic j has the same sines in every table that contains it, so instead of one pass per
// table, each harmonic is evaluated once and added to all tables holding it; every table entry
// still receives its terms one by one in harmonic order, which keeps the sums bit-identical.
// The table length is cut into blocks so the partial sums stay in cache across harmonics.
WaveTableBank::WaveTableBank() {
    const PreciseTrig trig;

    // Tables 0..holders[j]-1 contain harmonic j (the harmonic counts fall with the index).
    std::vector<int> holders(kMaxHarmonic + 1, 0);
    for (int j = 1; j <= kMaxHarmonic; ++j) {
        while (holders[j] < kTables && kHarmonics[static_cast<std::size_t>(holders[j])] >= j) {
            ++holders[j];
        }
    }
    // Gains of harmonic j >= 2 in each table holding it, harmonic after harmonic.
    std::vector<int> firstGain(kMaxHarmonic + 2, 0);
    for (int j = 2; j <= kMaxHarmonic; ++j) {
        firstGain[j + 1] = firstGain[j] + holders[j];
    }
    std::vector<double> sawGain(static_cast<std::size_t>(firstGain[kMaxHarmonic + 1]));
    std::vector<double> triangleGain(sawGain.size());
    for (int j = 2; j <= kMaxHarmonic; ++j) {
        for (int i = 0; i < holders[j]; ++i) {
            const int n = kHarmonics[static_cast<std::size_t>(i)];
            const double w = 0.54 + 0.46 * trig.Cos((j - 1) * kHalfPi / (n - 1));
            const double g = w * 0.5 / j;
            const std::size_t at = static_cast<std::size_t>(firstGain[j] + i);
            sawGain[at] = g;
            triangleGain[at] = g * kSqrt2 / j;
        }
    }

    constexpr int kBlock = 256;
    double sines[kBlock];
    double cosines[kBlock];
    for (int k0 = 0; k0 < kLength; k0 += kBlock) {
        trig.SinesAndCosinesOfProducts(k0, 1, kBlock, sines, cosines);
        for (int i = 0; i < kTables; ++i) {
            double* saw = saw_[static_cast<std::size_t>(i)].data() + k0;
            double* triangle = triangle_[static_cast<std::size_t>(i)].data() + k0;
            for (int k = 0; k < kBlock; ++k) {
                saw[k] = 0.5 * sines[k];
                triangle[k] = kTriangleBase * cosines[k];
            }
        }
        for (int j = 2; j <= kMaxHarmonic; ++j) {
            if (j & 1) {
                trig.SinesAndCosinesOfProducts(k0 * j, j, kBlock, sines, cosines);
            } else {
                trig.SinesOfProducts(k0 * j, j, kBlock, sines);
            }
            const double* gains = sawGain.data() + firstGain[j];
            for (int i = 0; i < holders[j]; ++i) {
                double* saw = saw_[static_cast<std::size_t>(i)].data() + k0;
                const double g = gains[i];
                for (int k = 0; k < kBlock; ++k) {
                    saw[k] += g * sines[k];
                }
            }
            if ((j & 1) == 0) {
                continue;
            }
            gains = triangleGain.data() + firstGain[j];
            for (int i = 0; i < holders[j]; ++i) {
                double* triangle = triangle_[static_cast<std::size_t>(i)].data() + k0;
                const double g = gains[i];
                for (int k = 0; k < kBlock; ++k) {
                    triangle[k] += g * cosines[k];
                }
            }
        }
    }
}

} // namespace tarvo

#include "engine/WaveTableBank.h"

#include "engine/PreciseTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tarvo::PreciseTrig;
using tarvo::WaveTableBank;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// Amplitude of harmonic j in a table, by projection onto sin(jx) or cos(jx).
double Projection(const WaveTableBank::Table& t, int j, bool cosine) {
    double sum = 0.0;
    for (int k = 0; k < WaveTableBank::kLength; ++k) {
        const double x = kTwoPi * j * k / WaveTableBank::kLength;
        sum += t[k] * (cosine ? std::cos(x) : std::sin(x));
    }
    return sum * 2.0 / WaveTableBank::kLength;
}

double Taper(int j, int n) {
    return n == 1 ? 1.0 : 0.54 + 0.46 * std::cos((j - 1) * kHalfPi / (n - 1));
}

// The double nearest to a long double result, or nothing when the long double lies too close to
// a midpoint between two doubles to tell.
bool NearestDouble(long double v, double& out) {
    out = static_cast<double>(v);
    const long double up = std::nextafter(out, HUGE_VAL);
    const long double down = std::nextafter(out, -HUGE_VAL);
    const long double margin = std::fabs(v) * 0x1p-61L;
    return std::fabs(v - (out + up) / 2) > margin && std::fabs(v - (out + down) / 2) > margin;
}

} // namespace

TEST(WaveTableBank, EveryTableHoldsExactlyItsHarmonicsWithTheTaper) {
    const WaveTableBank& bank = WaveTableBank::Instance();
    for (int i = 0; i < WaveTableBank::kTables; ++i) {
        const int n = WaveTableBank::kHarmonics[i];
        const auto& saw = bank.Saw(i);
        const auto& triangle = bank.Triangle(i);
        EXPECT_NEAR(Projection(saw, 1, false), 0.5, 1e-12) << i;
        EXPECT_NEAR(Projection(saw, 1, true), 0.0, 1e-12) << i;
        EXPECT_NEAR(Projection(triangle, 1, true), 0.7071067811865476, 1e-12) << i;
        EXPECT_NEAR(Projection(triangle, 2, true), 0.0, 1e-12) << i;
        if (i == 0) {
            continue; // 4096 samples cannot tell harmonic 2048 and beyond apart
        }
        EXPECT_NEAR(Projection(saw, n, false), 0.5 * Taper(n, n) / n, 1e-12) << i;
        EXPECT_NEAR(Projection(saw, n + 1, false), 0.0, 1e-12) << i;
        const int topOdd = (n & 1) ? n : n - 1;
        EXPECT_NEAR(Projection(triangle, topOdd, true),
                    0.7071067811865476 * Taper(topOdd, n) / (topOdd * topOdd), 1e-12)
            << i;
        EXPECT_NEAR(Projection(triangle, topOdd + 2, true), 0.0, 1e-12) << i;
    }
    EXPECT_EQ(bank.Saw(21)[1024], 0.5); // table 21 is a pure sine of amplitude 0.5
    EXPECT_EQ(&WaveTableBank::Instance(), &bank);
}

// The bank is summed harmonic by harmonic across all tables in blocks; the plain per-table,
// per-sample sum of the formula must give the same doubles.
TEST(WaveTableBank, SumsMatchThePlainPerTableFormulaBitForBit) {
    const WaveTableBank& bank = WaveTableBank::Instance();
    const PreciseTrig trig;
    for (int k : {0, 1, 5, 1000, 1024, 2047, 3071, 4095}) {
        for (int i = 0; i < WaveTableBank::kTables; ++i) {
            const int n = WaveTableBank::kHarmonics[i];
            double saw = 0.5 * trig.SinOfProduct(k);
            double triangle = 0.7071067811865476 * trig.CosOfProduct(k);
            for (int j = 2; j <= n; ++j) {
                const double w = 0.54 + 0.46 * trig.Cos((j - 1) * kHalfPi / (n - 1));
                const double g = w * 0.5 / j;
                saw += g * trig.SinOfProduct(k * j);
                if (j & 1) {
                    triangle += (g * std::sqrt(2.0) / j) * trig.CosOfProduct(k * j);
                }
            }
            ASSERT_EQ(bank.Saw(i)[k], saw) << i << " " << k;
            ASSERT_EQ(bank.Triangle(i)[k], triangle) << i << " " << k;
        }
    }
}

// Correct rounding, checked against the platform's extended precision where it has one (a
// value too close to a rounding midpoint for that precision to decide is skipped).
TEST(PreciseTrig, RoundsToTheNearestDouble) {
    if (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "needs a long double wider than double";
    }
    const PreciseTrig trig;
    int checked = 0;
    for (int j : {1, 2, 3, 7, 255, 512, 1023, 1024, 1447, 2047, 2048}) {
        double sines[WaveTableBank::kLength];
        double pairedSines[WaveTableBank::kLength];
        double pairedCosines[WaveTableBank::kLength];
        trig.SinesOfProducts(0, j, WaveTableBank::kLength, sines);
        trig.SinesAndCosinesOfProducts(0, j, WaveTableBank::kLength, pairedSines, pairedCosines);
        for (int k = 0; k < WaveTableBank::kLength; ++k) {
            const int p = k * j;
            const long double x = static_cast<double>(p) * kTwoPi / 4096.0;
            double expected;
            if (NearestDouble(std::sin(x), expected)) {
                ASSERT_EQ(trig.SinOfProduct(p), expected) << p;
                ++checked;
            }
            ASSERT_EQ(sines[k], trig.SinOfProduct(p));
            ASSERT_EQ(pairedSines[k], trig.SinOfProduct(p));
            ASSERT_EQ(pairedCosines[k], trig.CosOfProduct(p));
            if ((j & 1) && NearestDouble(std::cos(x), expected)) {
                ASSERT_EQ(trig.CosOfProduct(p), expected) << p;
            }
        }
    }
    for (int n : {2, 3, 91, 2048}) {
        for (int j = 2; j <= n; ++j) {
            const double y = (j - 1) * kHalfPi / (n - 1);
            double expected;
            if (NearestDouble(std::cos(static_cast<long double>(y)), expected)) {
                ASSERT_EQ(trig.Cos(y), expected) << y;
            }
        }
    }
    EXPECT_GT(checked, 40000);
}

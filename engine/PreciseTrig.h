#pragma once
// Sines and cosines for building the wave tables, rounded to the nearest double.
//
// Every wave-table sample sums sin(x) and cos(x) for x = k*j*2pi/4096 evaluated in doubles,
// that is x = fl(p * 6.283185307179586) / 4096 for the integer p = k*j, and the harmonic taper
// needs cos(y) for y in 0..pi/2. C libraries disagree in the last bit on a good share of these
// arguments (one of our toolchains is far off near multiples of pi), so tables built with the
// library's sin would differ between our builds. Here every value is computed in double-double
// arithmetic and rounded once, giving the correctly rounded result on every build. The products
// p share one table of the 4096 angles m*2pi/4096, so no call needs a full argument reduction.
//
// Used while building the wave tables, on whichever thread builds them; never on the audio path.

#include <cstddef>
#include <vector>

namespace tarvo {

class PreciseTrig {
public:
    static constexpr int kSteps = 4096;         // table angles m * 2pi / 4096
    static constexpr int kMaxProduct = 1 << 26; // products beyond this lose exactness

    PreciseTrig(); // builds the angle table (a fraction of a millisecond)

    // sin and cos of x = fl(p * 6.283185307179586) / 4096, for 0 <= p <= kMaxProduct.
    double SinOfProduct(int p) const noexcept;
    double CosOfProduct(int p) const noexcept;

    // The same for the products p = first + n * step, n = 0..count-1, into sines[n] and
    // cosines[n]: the form the table build needs, faster than one call per value.
    void SinesOfProducts(int first, int step, int count, double* sines) const noexcept;
    void SinesAndCosinesOfProducts(int first, int step, int count, double* sines,
                                   double* cosines) const noexcept;

    // cos(y), for 0 <= y <= 2pi.
    double Cos(double y) const noexcept;

private:
    // sin and cos of m * 2pi / 4096 as unevaluated sums hi + lo.
    struct Angle {
        double sinHi, sinLo, cosHi, cosLo;
    };

    // Offset of x from p * 2pi / 4096 (true 2pi): about 1e-12 at most, with an absolute error
    // near 1e-29, which is all the rounding needs unless the table value is 0.
    static double Offset(double p) noexcept;
    // sin of that offset to full relative precision, for the products where it is the result.
    static double SinOfOffset(double p) noexcept;

    std::vector<Angle> angles_; // kSteps entries
};

} // namespace tarvo

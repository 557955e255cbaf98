#include "engine/PreciseTrig.h"

namespace tarvo {

namespace {

// Double-double arithmetic (Dekker, Knuth): a value is the unevaluated sum hi + lo with
// |lo| <= ulp(hi)/2. It relies on plain IEEE doubles with no fused multiply-add contraction,
// which the build guarantees.
struct Dd {
    double hi;
    double lo;
};

Dd TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Dd QuickTwoSum(double a, double b) { // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

void Split(double a, double& hi, double& lo) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double t = kSplitter * a;
    hi = t - (t - a);
    lo = a - hi;
}

Dd TwoProduct(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd Add(Dd a, Dd b) {
    const Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    const Dd u = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(u.hi, u.lo + t.lo);
}

Dd Neg(Dd a) { return {-a.hi, -a.lo}; }
Dd Sub(Dd a, Dd b) { return Add(a, Neg(b)); }

Dd Mul(Dd a, Dd b) {
    const Dd p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Dd Div(Dd a, double b) {
    const double q1 = a.hi / b;
    const Dd p = TwoProduct(q1, b);
    const Dd s = TwoSum(a.hi, -p.hi);
    const double q2 = ((s.lo - p.lo) + a.lo + s.hi) / b;
    return QuickTwoSum(q1, q2);
}

Dd Scale(Dd a, double powerOfTwo) { return {a.hi * powerOfTwo, a.lo * powerOfTwo}; }

// pi = kPi1 + kPi2 + kPi3 to about 160 bits; kPi1 is the double nearest to pi.
constexpr double kPi1 = 0x1.921fb54442d18p+1;
constexpr double kPi2 = 0x1.1a62633145c07p-53;
constexpr double kPi3 = -0x1.f1976b7ed8fbcp-109;

// The 2pi of the wave-table formula (the double 6.283185307179586 = 2 * kPi1), split so that a
// product with an integer below 2^26 is exact in each half, and what it lacks of the true 2pi.
constexpr double kTwoPi = 2.0 * kPi1;
constexpr double kTwoPiHead = 0x1.921fb54p+2; // 26 significant bits
constexpr double kTwoPiTail = kTwoPi - kTwoPiHead;
constexpr double kTwoPiRest1 = 2.0 * kPi2;
constexpr double kTwoPiRest2 = 2.0 * kPi3;
static_assert(kTwoPi == 6.283185307179586);

// Taylor series in double-double, nested. For |t| <= pi/4, 15 terms reach below 1e-33; for the
// offsets from the nearest table angle (|t| <= pi/4096), 5 terms do.
constexpr int kWideTerms = 15;
constexpr int kNarrowTerms = 5;

Dd SinSeries(Dd t, int terms) {
    const Dd t2 = Mul(t, t);
    Dd s{1.0, 0.0};
    for (int n = terms; n >= 1; --n) {
        s = Sub({1.0, 0.0}, Div(Mul(s, t2), static_cast<double>((2 * n) * (2 * n + 1))));
    }
    return Mul(t, s);
}

Dd CosSeries(Dd t, int terms) {
    const Dd t2 = Mul(t, t);
    Dd c{1.0, 0.0};
    for (int n = terms; n >= 1; --n) {
        c = Sub({1.0, 0.0}, Div(Mul(c, t2), static_cast<double>((2 * n - 1) * (2 * n))));
    }
    return c;
}

// m * pi / 2048 (the table angle m * 2pi / 4096) in double-double.
Dd StepAngle(int m) {
    const double md = m;
    const Dd angle = Add(Add(TwoProduct(md, kPi1), TwoProduct(md, kPi2)), {md * kPi3, 0.0});
    return Scale(angle, 1.0 / 2048.0);
}

} // namespace

PreciseTrig::PreciseTrig() : angles_(kSteps) {
    // sin over the first quadrant: steps 0..1024 cover 0..pi/2, the upper half as cosines of
    // the lower half so that every series argument stays within pi/4.
    constexpr int kQuarter = kSteps / 4;
    std::vector<Dd> quarter(kQuarter + 1);
    for (int r = 0; r <= kQuarter / 2; ++r) {
        quarter[static_cast<std::size_t>(r)] = SinSeries(StepAngle(r), kWideTerms);
        quarter[static_cast<std::size_t>(kQuarter - r)] = CosSeries(StepAngle(r), kWideTerms);
    }
    auto sinOfStep = [&](int m) {
        const int r = m & (kQuarter - 1);
        switch (m / kQuarter) {
        case 0:
            return quarter[static_cast<std::size_t>(r)];
        case 1:
            return quarter[static_cast<std::size_t>(kQuarter - r)];
        case 2:
            return Neg(quarter[static_cast<std::size_t>(r)]);
        default:
            return Neg(quarter[static_cast<std::size_t>(kQuarter - r)]);
        }
    };
    for (int m = 0; m < kSteps; ++m) {
        const Dd s = sinOfStep(m);
        const Dd c = sinOfStep((m + kQuarter) & (kSteps - 1));
        angles_[static_cast<std::size_t>(m)] = {s.hi, s.lo, c.hi, c.lo};
    }
}

double PreciseTrig::Offset(double p) noexcept {
    const double scaled = p * kTwoPi;
    const double roundingError = (scaled - p * kTwoPiHead) - p * kTwoPiTail; // exact
    return ((roundingError - p * kTwoPiRest1) - p * kTwoPiRest2) * (1.0 / kSteps);
}

double PreciseTrig::SinOfOffset(double p) noexcept {
    const double scaled = p * kTwoPi;
    const double roundingError = (scaled - p * kTwoPiHead) - p * kTwoPiTail;
    Dd offset = Sub({roundingError, 0.0}, TwoProduct(p, kTwoPiRest1));
    offset = Scale(Sub(offset, {p * kTwoPiRest2, 0.0}), 1.0 / kSteps);
    // sin(d) = d - d^3/6; the next term is below 1e-60 here.
    return offset.hi + (offset.lo - offset.hi * offset.hi * offset.hi / 6.0);
}

namespace {

// Near a table angle a, with d the offset: sin(a + d) = sin a + cos a * d - sin a * d^2/2 and
// cos(a + d) = cos a - sin a * d - cos a * d^2/2 (the d^3 terms are below 1e-36), added to the
// table's hi + lo with one final rounding.
double SinNear(double sinHi, double sinLo, double cosHi, double d, double halfSquare) {
    return sinHi + ((sinLo + cosHi * d) - sinHi * halfSquare);
}

double CosNear(double sinHi, double cosHi, double cosLo, double d, double halfSquare) {
    return cosHi + ((cosLo - sinHi * d) - cosHi * halfSquare);
}

} // namespace

// Where the table's value is 0 (sin at m = 0 or 2048, cos at 1024 or 3072), only the tiny offset
// is left, and it needs full relative precision.
double PreciseTrig::SinOfProduct(int p) const noexcept {
    const int m = p & (kSteps - 1);
    if ((m & (kSteps / 2 - 1)) == 0) {
        const double s = SinOfOffset(p);
        return m == 0 ? s : -s;
    }
    const Angle& a = angles_[static_cast<std::size_t>(m)];
    const double d = Offset(p);
    return SinNear(a.sinHi, a.sinLo, a.cosHi, d, d * d * 0.5);
}

double PreciseTrig::CosOfProduct(int p) const noexcept {
    const int m = p & (kSteps - 1);
    if ((m & (kSteps / 2 - 1)) == kSteps / 4) {
        const double s = SinOfOffset(p);
        return m == kSteps / 4 ? -s : s;
    }
    const Angle& a = angles_[static_cast<std::size_t>(m)];
    const double d = Offset(p);
    return CosNear(a.sinHi, a.cosHi, a.cosLo, d, d * d * 0.5);
}

void PreciseTrig::SinesOfProducts(int first, int step, int count, double* sines) const noexcept {
    for (int n = 0, p = first; n < count; ++n, p += step) {
        const int m = p & (kSteps - 1);
        if ((m & (kSteps / 2 - 1)) == 0) {
            sines[n] = SinOfProduct(p);
            continue;
        }
        const Angle& a = angles_[static_cast<std::size_t>(m)];
        const double d = Offset(p);
        sines[n] = SinNear(a.sinHi, a.sinLo, a.cosHi, d, d * d * 0.5);
    }
}

// Both from one offset: half the work of the two separate calls.
void PreciseTrig::SinesAndCosinesOfProducts(int first, int step, int count, double* sines,
                                            double* cosines) const noexcept {
    for (int n = 0, p = first; n < count; ++n, p += step) {
        const int m = p & (kSteps - 1);
        if ((m & (kSteps / 4 - 1)) == 0) {
            sines[n] = SinOfProduct(p);
            cosines[n] = CosOfProduct(p);
            continue;
        }
        const Angle& a = angles_[static_cast<std::size_t>(m)];
        const double d = Offset(p);
        const double halfSquare = d * d * 0.5;
        sines[n] = SinNear(a.sinHi, a.sinLo, a.cosHi, d, halfSquare);
        cosines[n] = CosNear(a.sinHi, a.cosHi, a.cosLo, d, halfSquare);
    }
}

double PreciseTrig::Cos(double y) const noexcept {
    // Nearest table angle, then cos(a + d) = cos a cos d - sin a sin d with |d| <= pi/4096.
    const int m = static_cast<int>(y * (2048.0 / kPi1) + 0.5);
    const Dd d = Sub({y, 0.0}, StepAngle(m));
    const Angle& a = angles_[static_cast<std::size_t>(m & (kSteps - 1))];
    const Dd result = Sub(Mul({a.cosHi, a.cosLo}, CosSeries(d, kNarrowTerms)),
                          Mul({a.sinHi, a.sinLo}, SinSeries(d, kNarrowTerms)));
    return result.hi + result.lo;
}

} // namespace tarvo

#include "engine/GainSmoother.h"

#include <cmath>

namespace tarvo {

namespace {
const double kPi = 3.14159265358979323846;
const double kW = kPi / 20.0;
const double kQ = std::sin(kW) / std::sqrt(2.0);
const double kN = 1.0 / (1.0 + kQ);
} // namespace

const double GainSmoother::kB0 = (1.0 - std::cos(kW)) / 2.0 * kN;
const double GainSmoother::kB1 = (1.0 - std::cos(kW)) * kN;
const double GainSmoother::kF1 = 2.0 * std::cos(kW) * kN;
const double GainSmoother::kF2 = (kQ - 1.0) * kN;

GainSmoother::GainSmoother() { Reset(); }

void GainSmoother::Reset() {
    left_ = Side{};
    right_ = Side{};
    offset_ = 1e-13;
}

double GainSmoother::Filter(Side& s, double x) const noexcept {
    // The feedback coefficients already carry their sign, so both feedback terms are added.
    const double y = kB0 * (x + s.x2) + kB1 * s.x1 + kF1 * s.y1 + kF2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

StereoGain GainSmoother::Step(double xl, double xr) noexcept {
    xl += offset_;
    left_.x1 += offset_;
    left_.x2 += offset_;
    left_.y1 += offset_;
    left_.y2 += offset_;
    // Flipping the sign each step makes successive offsets cancel instead of accumulating.
    offset_ = -offset_;
    StereoGain out;
    out.left = Filter(left_, xl);
    out.right = Filter(right_, xr);
    return out;
}

} // namespace tarvo

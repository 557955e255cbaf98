#pragma once
// Smooths a voice path's (left, right) gain once per control tick: a second-order Butterworth
// low-pass with its corner at a twentieth of the tick rate (25 Hz at the nominal 1 kHz tick).

namespace tarvo {

struct StereoGain {
    double left = 0.0;
    double right = 0.0;
};

class GainSmoother {
public:
    GainSmoother();
    void Reset();
    StereoGain Step(double left, double right) noexcept;

private:
    struct Side {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    double Filter(Side& side, double x) const noexcept;

    static const double kB0, kB1, kF1, kF2;
    Side left_, right_;
    // The alternating ±1e-13 keeps the histories out of the denormal range.
    double offset_ = 1e-13;
};

} // namespace tarvo

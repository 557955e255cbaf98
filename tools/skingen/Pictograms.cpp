#include "tools/skingen/Pictograms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

namespace skingen {

namespace {

// Samples finely enough that a jump between two samples draws as a vertical edge.
constexpr int kSamplesPerCycle = 600;

void TraceLevels(cairo_t* cr, const Box& box, double cycles,
                 const std::function<double(double)>& level) {
    const int samples = static_cast<int>(kSamplesPerCycle * cycles);
    for (int i = 0; i <= samples; ++i) {
        const double t = cycles * i / samples;
        const double v = std::clamp(level(t - std::floor(t)), -1.0, 1.0);
        const double x = box.x + box.w * i / samples;
        const double y = box.y + box.h * (1.0 - (v + 1.0) / 2.0);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

// One cycle of each oscillator wave at its default shape, as the tables make it: the sawtooth
// falls, the pulse is a sawtooth minus its copy half a cycle on, the saw-pulse subtracts half of
// that copy. The sawtooth and triangle start at their zero crossing, as the sine does, so their
// sharp edges and corners fall inside the little picture.
double OscLevel(int wave, double t) {
    auto saw = [](double p) { return 1.0 - 2.0 * (p - std::floor(p)); };
    auto triangle = [](double p) {
        p -= std::floor(p);
        return p < 0.5 ? 1.0 - 4.0 * p : -3.0 + 4.0 * p;
    };
    switch (wave) {
    case 0:
        return saw(t + 0.5);
    case 1:
        return t < 0.5 ? 1.0 : -1.0;
    case 2:
        return saw(t) - 0.5 * saw(t + 0.5);
    case 3:
        return std::sin(2.0 * M_PI * t);
    default:
        return triangle(t + 0.75);
    }
}

// One LFO cycle; the ramp b rises from -1 to 1 over the cycle.
double LfoLevel(int wave, double t) {
    // Fixed "random" levels so the sample-and-hold picture never changes.
    static constexpr double kHeld[] = {0.55, -0.35, 0.9, -0.8, 0.15, -0.6};
    const double b = 2.0 * t - 1.0;
    switch (wave) {
    case 0:
        return std::sin((b + 1.0) * M_PI);
    case 1:
        return b < 0.0 ? 1.0 : -1.0;
    case 2:
        return -b;
    case 3:
        return b;
    case 4:
        return kHeld[std::min(5, static_cast<int>(t * 6.0))];
    default:
        return b > 1.0 / 3.0 ? -1.0 : (b > -1.0 / 3.0 ? 0.0 : 1.0);
    }
}

constexpr double kTopDb = 12.0, kBottomDb = -54.0;
// The cutoff's resonance, about a 7 dB peak: enough to tell a filter picture from a plain slope.
constexpr double kFeedback = 3.0;

double ResponseDb(int mode, double u) {
    using C = std::complex<double>;
    const C s(0.0, std::pow(10.0, 3.0 * (u - 0.5)));
    const C ladder = std::pow(1.0 + s, 4.0) + kFeedback;
    const C allpass = std::pow((1.0 - s) / (1.0 + s), 4.0);
    C h;
    switch (mode) {
    case 2:
        h = (1.0 + kFeedback) / ladder;
        break;
    case 3:
        h = std::pow(s, 4.0) * (1.0 + kFeedback) / ladder;
        break;
    case 4:
        h = 4.0 * s * s * (1.0 + kFeedback) / ladder / 2.0;
        break;
    case 6:
        h = (1.0 + allpass) / 2.0;
        break;
    default:
        h = 1.0;
        break;
    }
    return 20.0 * std::log10(std::max(std::abs(h), 1e-6));
}

} // namespace

void TraceOscWave(cairo_t* cr, int wave, const Box& box, double cycles) {
    TraceLevels(cr, box, cycles, [wave](double t) { return OscLevel(wave, t); });
}

void TraceLfoWave(cairo_t* cr, int wave, const Box& box, double cycles) {
    TraceLevels(cr, box, cycles, [wave](double t) { return LfoLevel(wave, t); });
}

bool TraceResponse(cairo_t* cr, int mode, const Box& box) {
    if (mode == kFilterOff)
        return false;
    constexpr int kSamples = 240;
    for (int i = 0; i <= kSamples; ++i) {
        const double u = double(i) / kSamples;
        const double db = std::clamp(ResponseDb(mode, u), kBottomDb, kTopDb);
        const double x = box.x + box.w * u;
        const double y = ResponseY(box, db);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    return true;
}

double ResponseY(const Box& box, double db) {
    return box.y + box.h * (kTopDb - db) / (kTopDb - kBottomDb);
}

void TraceAllpassPhase(cairo_t* cr, const Box& box) {
    constexpr int kSamples = 240;
    for (int i = 0; i <= kSamples; ++i) {
        const double u = double(i) / kSamples;
        const double w = std::pow(10.0, 3.0 * (u - 0.5));
        const double phase = 8.0 * std::atan(w); // four first-order stages, 0 .. 4 pi
        const double x = box.x + box.w * u;
        const double y = box.y + box.h * phase / (4.0 * M_PI);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

} // namespace skingen

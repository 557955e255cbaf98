#pragma once
// The weight factor of the blend formulas. UI thread only (pure function).

namespace tarvo {

// k = int(w × 256) for weights inside (0, 1). Weights above 1 act as 1: the formulas would leave
// the byte range. Zero, negative and NaN weights give 0 (nothing to draw).
inline int BlendFactor(float weight) {
    if (!(weight > 0.0f))
        return 0;
    if (weight >= 1.0f)
        return 256;
    return static_cast<int>(weight * 256.0f);
}

} // namespace tarvo

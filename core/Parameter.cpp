/*
 * Defines parameters by type, maps plain values to and from the host's 0..1 range through a power
 * curve, and turns values into display text. Each Define function sets the type only while it is
 * still undefined, so DefineInteger and DefineEnumeration keep their own type when they go on to
 * call DefineNumber.
 */
#include "core/Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvo {

namespace {
// snprintf always terminates the text, so a long source is cut to 31 characters and a null source
// gives an empty name.
void CopyText(char (&dest)[32], const char* src) {
    std::snprintf(dest, sizeof dest, "%s", src ? src : "");
}

// C's (int) cast, but defined for values outside int's range and for NaN.
int TruncateToInt(double x) {
    // NaN is the only value unequal to itself.
    if (!(x == x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}
} // namespace

void Parameter::DefineNumber(const char* newName, double def, double newMin, double newMax,
                             double newStep, double newShape) {
    if (type == kParamUndefined)
        type = kParamContinuous;
    CopyText(name, newName);
    CopyText(label, "");
    min = newMin;
    value = def;
    step = newStep;
    defaultValue = def;

    // Decimals is the count of digits the step needs: step 0.25 becomes 2.5, then 25, so two
    // decimals. The loop stops at six for steps whose scaled value never becomes a whole number in
    // binary.
    int32_t d = 0;
    double s = newStep;
    while (s != std::floor(s)) {
        ++d;
        if (d >= 6)
            break;
        s *= 10.0;
    }
    decimals = d;

    // With a positive step, max lies at least one step above min, so the range never has zero
    // width, which would divide by zero in ValueToNormalized.
    max = std::max(newMin + newStep, newMax);
    // A zero shape keeps the previous curve, since 1/shape would be infinite.
    if (newShape != 0.0)
        shape = newShape;
}

void Parameter::DefineInteger(const char* newName, double def, double newMin, double newMax) {
    if (type == kParamUndefined)
        type = kParamInteger;
    DefineNumber(newName, def, newMin, newMax, 1.0, 1.0);
}

void Parameter::DefineEnumeration(const char* newName, int defaultIndex, int count,
                                  const char* const* texts) {
    if (type == kParamUndefined)
        type = kParamEnumeration;
    // Indices run 0..count-1 with one display text each, so texts must hold count entries.
    DefineNumber(newName, defaultIndex, 0.0, count - 1, 1.0, 1.0);
    for (int i = 0; i < count; ++i)
        AddDisplayText(i, texts[i]);
}

void Parameter::AddDisplayText(int32_t v, const char* text) {
    DisplayText entry{};
    entry.value = v;
    CopyText(entry.text, text);
    displayTexts.push_back(entry);
}

double Parameter::ValueToNormalized(double x) const {
    const double c = x < min ? min : (x > max ? max : x);
    // With shape 2, a value halfway through the range gives sqrt(0.5), about 0.707; FromNormalized
    // undoes this with pow(x, shape).
    return std::pow((c - min) / (max - min), 1.0 / shape);
}

double Parameter::FromNormalized(double x) {
    double v = min + std::pow(x, shape) * (max - min);
    if (type != kParamContinuous)
        v = std::floor(v / step + 0.5) * step;
    v = std::min(v, max);
    value = v;
    return v;
}

void Parameter::SetClamped(double x) {
    if (std::isnan(x))
        x = defaultValue;
    value = x < min ? min : (x > max ? max : x);
}

std::string Parameter::FormatValue(double x, bool normalized, bool useDisplayTexts) const {
    if (normalized)
        x = min + std::pow(x, shape) * (max - min);
    if (displayFunction)
        return displayFunction(x);
    if (useDisplayTexts) {
        // The first entry matching the truncated value wins, and an empty text falls through to
        // the numeric format.
        const int i = TruncateToInt(x);
        for (const DisplayText& entry : displayTexts) {
            if (entry.value != i)
                continue;
            if (entry.text[0])
                return entry.text;
            break;
        }
    }
    if (negateDisplay)
        x = -x;
    char text[64];
    if (decimals > 0)
        std::snprintf(text, sizeof text, "%.*f", decimals, x);
    else
        std::snprintf(text, sizeof text, "%d", TruncateToInt(x));
    return text;
}

std::string Parameter::LabelText() const {
    if (!displayTexts.empty()) {
        const int i = TruncateToInt(value);
        for (const DisplayText& entry : displayTexts) {
            if (entry.value == i) {
                // The unit label is hidden while a non-empty display text stands for the current
                // value.
                if (entry.text[0])
                    return "";
                break;
            }
        }
    }
    return label;
}

bool Parameter::FindDisplayText(const char* text, int32_t& valueOut) const {
    for (const DisplayText& entry : displayTexts) {
        if (std::strcmp(entry.text, text) == 0) {
            valueOut = entry.value;
            return true;
        }
    }
    return false;
}

} // namespace tarvo

#pragma once
// One automatable parameter: plain value, range, step and the power curve that maps it to the
// host's normalised 0..1 value. The arithmetic here is shared by the host binding, program files
// and the editor, so it must stay bit-exact.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

enum ParamType : int32_t {
    kParamUndefined = 0,
    kParamInteger = 2,
    kParamEnumeration = 3,
    kParamContinuous = 4,
};

struct DisplayText {
    int32_t value;
    char text[32]; // up to 31 characters
};

// When set, it alone produces the display text for a plain value.
using DisplayFunction = std::string (*)(double plainValue);

class Parameter {
public:
    static constexpr int kNameChars = 31;

    void DefineNumber(const char* name, double defaultValue, double min, double max, double step,
                      double shape);
    void DefineInteger(const char* name, double defaultValue, double min, double max);
    void DefineEnumeration(const char* name, int defaultIndex, int count, const char* const* texts);
    void AddDisplayText(int32_t value, const char* text);

    double ToNormalized() const { return ValueToNormalized(value); }
    double ValueToNormalized(double x) const;
    double FromNormalized(double x);
    std::string FormatValue(double x, bool normalized, bool useDisplayTexts) const;
    std::string LabelText() const;

    // Value clamped into [min, max] without step rounding (state reads, typed-in text). A NaN
    // has no place in the range and gives the default; infinities clamp like any other value.
    void SetClamped(double x);
    // Exact-text lookup among the display texts; false when none matches.
    bool FindDisplayText(const char* text, int32_t& valueOut) const;

    DisplayFunction displayFunction = nullptr;
    ParamType type = kParamUndefined;
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    double shape = 1.0;
    double defaultValue = 0.0;
    int32_t decimals = 0;
    char name[32] = {};
    char label[32] = {};
    bool negateDisplay = false;
    std::vector<DisplayText> displayTexts;
};

} // namespace tarvo

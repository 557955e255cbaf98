/*
 * Tests how a Parameter maps values to normalised 0..1 positions and back, how integer and
 * enumeration parameters round to their step, how the number of decimals follows from the step,
 * and how values become text. Continuous builds a number parameter whose default is its minimum,
 * so each test starts at the low end of the range.
 */
#include "core/Parameter.h"

#include <gtest/gtest.h>

using tarvo::Parameter;

namespace {
// The name is fixed to "P" and the default is min, the second argument of DefineNumber.
Parameter Continuous(double min, double max, double step, double shape) {
    Parameter p;
    p.DefineNumber("P", min, min, max, step, shape);
    return p;
}
} // namespace

TEST(Parameter, PowerCurveMapsBothWaysWithoutRoundingContinuousValues) {
    Parameter p = Continuous(0, 5, 0.01, 4);
    // With shape 4 on 0..5, position 0.5 gives 0.5^4 = 0.0625 of the range, 0.0625 * 5 = 0.3125.
    // The value is exact and not rounded to the 0.01 step.
    EXPECT_DOUBLE_EQ(p.ValueToNormalized(0.3125), 0.5);
    EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 0.3125);
    EXPECT_EQ(p.decimals, 2);
    // Out-of-range values clamp before the power.
    EXPECT_EQ(p.ValueToNormalized(-3), 0.0);
    EXPECT_EQ(p.ValueToNormalized(9), 1.0);
}

TEST(Parameter, IntegerAndEnumerationRoundHalfUpToTheStep) {
    Parameter integer;
    integer.DefineInteger("Pitch", 0, -24, 24);
    // -24 + 48 * 0.51 = 0.48, which rounds to the step value 0.
    EXPECT_EQ(integer.FromNormalized(0.51), 0.0);

    const char* texts[] = {"A", "B", "C"};
    Parameter e;
    e.DefineEnumeration("E", 0, 3, texts);
    // Three texts give the range 0..2, one step per text.
    EXPECT_EQ(e.min, 0.0);
    EXPECT_EQ(e.max, 2.0);
    // 0.74 * 2 = 1.48 rounds down to 1, while 0.75 * 2 = 1.5 rounds half up to 2.
    EXPECT_EQ(e.FromNormalized(0.74), 1.0);
    EXPECT_EQ(e.FromNormalized(0.75), 2.0);
    EXPECT_EQ(e.type, tarvo::kParamEnumeration);
}

TEST(Parameter, DecimalsFollowTheStepAndMaxIsRaisedToMinPlusStep) {
    struct Case {
        double step;
        int decimals;
    } cases[] = {{1, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {1e-9, 6}};
    for (const Case& c : cases) {
        Parameter p = Continuous(0, 1, c.step, 1);
        // The last case, step 1e-9, shows that decimals stop at six.
        EXPECT_EQ(p.decimals, c.decimals) << c.step;
    }
    // A max of 1 below the min of 3 is raised to min + step, 3 + 0.5.
    Parameter p = Continuous(3, 1, 0.5, 1);
    EXPECT_EQ(p.max, 3.5);
}

TEST(Parameter, FormatValueUsesTextsThenNumbers) {
    Parameter p = Continuous(0, 10, 0.01, 1);
    EXPECT_EQ(p.FormatValue(3, false, true), "3.00");
    p.negateDisplay = true;
    // On 0..10, 0.5 comes out as 5, so the second argument takes the value as a normalised
    // position. The sign is flipped only for display.
    EXPECT_EQ(p.FormatValue(0.5, true, false), "-5.00");

    const char* texts[] = {"Off", "", "Fast"};
    Parameter e;
    e.DefineEnumeration("E", 0, 3, texts);
    EXPECT_EQ(e.FormatValue(2, false, true), "Fast");
    // With the third argument false, the number is shown even though a text exists.
    EXPECT_EQ(e.FormatValue(2, false, false), "2");
    EXPECT_EQ(e.FormatValue(1, false, true), "1"); // an empty text falls back to the number
    e.value = 0;
    EXPECT_EQ(e.LabelText(), "");
}

TEST(Parameter, DisplayFunctionDecidesAlone) {
    Parameter p = Continuous(0, 2, 0.01, 1);
    p.displayFunction = [](double v) { return std::string(v > 1 ? "loud" : "soft"); };
    // The function's text wins over the numeric formatting that the two flags would otherwise
    // pick.
    EXPECT_EQ(p.FormatValue(1.0, true, true), "loud");
}

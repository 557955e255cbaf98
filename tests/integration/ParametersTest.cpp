#include "PluginFixture.h"

#include <cmath>

using namespace vst2;
using tarvo_test::PluginTest;

TEST_F(PluginTest, EveryParameterHasANameAndADisplay) {
    for (int32_t i = 0; i < 104; ++i) {
        EXPECT_FALSE(plugin->GetText(effGetParamName, i).empty()) << i;
        EXPECT_FALSE(plugin->GetText(effGetParamDisplay, i).empty()) << i;
    }
}

TEST_F(PluginTest, SetAndGetParameterAgreeAndStayInRange) {
    for (int32_t i = 0; i < 104; ++i) {
        for (float x : {0.0f, 1.0f, 0.5f}) {
            plugin->SetParameter(i, x);
            const float back = plugin->GetParameter(i);
            EXPECT_GE(back, 0.0f) << i;
            EXPECT_LE(back, 1.0f) << i;
            if (x == 0.0f || x == 1.0f) {
                EXPECT_FLOAT_EQ(back, x) << i;
            }
        }
        // Out-of-range and NaN values from a host are clamped, never stored as they come.
        plugin->SetParameter(i, std::nanf(""));
        EXPECT_FALSE(std::isnan(plugin->GetParameter(i))) << i;
        plugin->SetParameter(i, 7.0f);
        EXPECT_EQ(plugin->GetParameter(i), 1.0f) << i;
    }
    EXPECT_TRUE(plugin->automation.empty()); // the host is not told back its own changes
}

TEST_F(PluginTest, TextToParameterReadsNumbersAndTexts) {
    // Parameter 4 is numeric; typed text sets it clamped and the display follows.
    char number[] = "0.5 and more";
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, 4, 0, number), 1);
    const std::string shown = plugin->GetText(effGetParamDisplay, 4);
    char huge[] = "1e300";
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, 4, 0, huge), 1);
    EXPECT_EQ(plugin->GetParameter(4), 1.0f);
    EXPECT_NE(plugin->GetText(effGetParamDisplay, 4), shown);
}

TEST_F(PluginTest, TextToParameterMatchesEnumerationTextsExactly) {
    // Parameter 1 ("Free Run") is an Off/On enumeration.
    char off[] = "Off";
    ASSERT_EQ(plugin->Dispatch(effString2Parameter, 1, 0, off), 1);
    EXPECT_EQ(plugin->GetText(effGetParamDisplay, 1), "Off");
    char wrongCase[] = "on";
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, 1, 0, wrongCase), 0);
    EXPECT_EQ(plugin->GetText(effGetParamDisplay, 1), "Off");
}

// Text a host reads as no finite number names no value: refused, and the parameter keeps its own.
TEST_F(PluginTest, TextThatIsNoFiniteNumberChangesNothing) {
    char half[] = "0.5";
    ASSERT_EQ(plugin->Dispatch(effString2Parameter, 4, 0, half), 1);
    const float before = plugin->GetParameter(4);
    const std::string shown = plugin->GetText(effGetParamDisplay, 4);
    for (const char* text : {"nan", "-NaN", "NAN(7)", "inf", "-Infinity", "1e999", "-1e400"}) {
        std::string copy = text;
        EXPECT_EQ(plugin->Dispatch(effString2Parameter, 4, 0, copy.data()), 0) << text;
        EXPECT_EQ(plugin->GetParameter(4), before) << text;
        EXPECT_EQ(plugin->GetText(effGetParamDisplay, 4), shown) << text;
    }
}

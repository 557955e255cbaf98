/*
 * Checks LayoutForSetting, which turns a voice setting and a unison flag into a unison width, a
 * polyphony and a gain: against a table of rows, for the voice count of every setting staying
 * between 1 and the number of voice objects, and for settings outside the table.
 */
#include "instrument/VoiceLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvo;

TEST(VoiceLayout, SettingsMapToUnisonPolyphonyAndGain) {
    // Without unison, polyphony grows by one up to setting 15 and then in larger steps to 64; with
    // unison the width rises at settings 7, 13, 18, 23 and 28, and polyphony restarts at 1 each
    // time.
    const struct {
        int setting;
        bool unison;
        int unisonVoices;
        int polyphony;
    } cases[] = {
        {0, false, 1, 1},
        {7, false, 1, 8},
        {15, false, 1, 16},
        {16, false, 1, 18},
        {23, false, 1, 32},
        {24, false, 1, 36},
        {31, false, 1, 64},
        // Unison rows at each change of width.
        {0, true, 2, 1},
        {6, true, 2, 32},
        {7, true, 3, 1},
        {12, true, 3, 21},
        {13, true, 4, 1},
        {17, true, 4, 16},
        {18, true, 5, 1},
        {22, true, 5, 12},
        {23, true, 6, 1},
        {27, true, 6, 10},
        {28, true, 8, 1},
        {31, true, 8, 8},
    };
    for (const auto& c : cases) {
        const VoiceLayout layout = LayoutForSetting(c.setting, c.unison);
        EXPECT_EQ(layout.unisonVoices, c.unisonVoices) << c.setting << " " << c.unison;
        EXPECT_EQ(layout.polyphony, c.polyphony) << c.setting << " " << c.unison;
        // Unison gain is one over the square root of the width, so a width of 4 gives 0.5.
        EXPECT_EQ(layout.unisonGain, c.unison ? 1.0 / std::sqrt(double(c.unisonVoices)) : 1.0)
            << c.setting;
    }
    // Three voices for each of 21 notes give 63.
    const VoiceLayout twelve = LayoutForSetting(12, true);
    EXPECT_EQ(twelve.ActiveVoices(), 63);
}

TEST(VoiceLayout, NoSettingAsksForMoreVoicesThanExist) {
    for (bool unison : {false, true}) {
        int previousPolyphony = 0;
        for (int n = 0; n < kNumVoiceSettings; ++n) {
            const VoiceLayout layout = LayoutForSetting(n, unison);
            EXPECT_GE(layout.ActiveVoices(), 1) << n;
            EXPECT_LE(layout.ActiveVoices(), kNumVoiceObjects) << n << " " << unison;
            if (!unison) {
                EXPECT_GT(layout.polyphony, previousPolyphony) << n;
                previousPolyphony = layout.polyphony;
            }
        }
    }
}

// Out-of-range settings take the nearest end of the table.
TEST(VoiceLayout, SettingsOutsideTheTableAreLimited) {
    EXPECT_EQ(LayoutForSetting(-5, false).polyphony, 1);
    EXPECT_EQ(LayoutForSetting(32, false).polyphony, 64);
    EXPECT_EQ(LayoutForSetting(1000, true).unisonVoices, 8);
    EXPECT_EQ(LayoutForSetting(1000, true).polyphony, 8);
}

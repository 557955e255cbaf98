/*
 * Tests MidiLearn, which pairs a captured controller with a captured parameter once its switch is
 * on, and in unlearn mode removes bindings by either side. Step applies a pending pair and reports
 * whether it did.
 */
#include "instrument/MidiLearn.h"

#include <gtest/gtest.h>

using tarvo::MidiLearn;

TEST(MidiLearn, AssignsInEitherOrderAndKeepsOneControllerPerParameter) {
    MidiLearn learn;
    learn.SwitchClicked(true, false);
    learn.CaptureParameter(32);
    // A parameter alone is not enough; Step waits for a controller as well.
    EXPECT_FALSE(learn.Step());
    learn.CaptureController(74);
    EXPECT_TRUE(learn.Step());
    EXPECT_EQ(learn.Target(74), 32);
    EXPECT_FALSE(learn.Armed());

    learn.SwitchClicked(true, false);
    learn.CaptureController(74);
    learn.CaptureController(75); // the last captured controller wins
    learn.CaptureParameter(32);
    EXPECT_TRUE(learn.Step());
    EXPECT_EQ(learn.Target(75), 32);
    // Binding CC75 to parameter 32 removed the earlier CC74 binding, since a parameter keeps one
    // controller.
    EXPECT_EQ(learn.Target(74), -1);
}

TEST(MidiLearn, UnlearnRemovesByControllerOrByParameter) {
    MidiLearn learn;
    learn.SetTarget(74, 32);
    learn.SetTarget(75, 32);
    learn.SetTarget(76, 33);

    learn.SwitchClicked(true, true);
    learn.CaptureController(76);
    EXPECT_TRUE(learn.Step());
    EXPECT_EQ(learn.Target(76), -1);
    // One completed unlearn ends unlearn mode, so each removal needs another click.
    EXPECT_FALSE(learn.UnlearnMode());

    learn.SwitchClicked(true, true);
    learn.CaptureParameter(32);
    EXPECT_TRUE(learn.Step());
    EXPECT_EQ(learn.Target(74), -1);
    EXPECT_EQ(learn.Target(75), -1);
}

TEST(MidiLearn, SwitchingOffClearsWhatWasCaptured) {
    MidiLearn learn;
    learn.SwitchClicked(true, false);
    learn.CaptureController(10);
    learn.SwitchClicked(false, false);
    EXPECT_FALSE(learn.Step());
    learn.SwitchClicked(true, false);
    learn.CaptureParameter(5);
    EXPECT_FALSE(learn.Step()); // the controller from before was cleared
    EXPECT_EQ(learn.Target(10), -1);
    // Numbers outside the controller range also report -1, the unassigned value.
    EXPECT_EQ(learn.Target(-3), -1);
    EXPECT_EQ(learn.Target(120), -1);
}

/*
 * Tests the engine's small real-time MIDI containers and the gain smoother. MidiQueue holds
 * messages ordered by sample offset, hands out the ones due in a control tick and then shifts the
 * rest down by the tick length. NoteEventList is a plain first-in, first-out list, and HeldNoteMap
 * tracks pressed keys with their velocities. Each test drives one type only through its public
 * calls.
 */
#include "engine/GainSmoother.h"
#include "engine/HeldNoteMap.h"
#include "engine/MidiQueue.h"
#include "engine/NoteEventList.h"

#include <gtest/gtest.h>

using tarvo::MidiMessage;

namespace {
// Only offset and data1 are set; the tests use data1 as a tag to tell which message comes out.
MidiMessage At(int32_t offset, uint8_t data1) {
    MidiMessage m;
    m.offset = offset;
    m.status = 0x90;
    m.data1 = data1;
    return m;
}
} // namespace

TEST(MidiQueue, KeepsArrivalOrderAmongEqualOffsetsAndMovesOnPerTick) {
    tarvo::MidiQueue q;
    q.Reset(512);
    // Even a 512-sample block gets the minimum capacity.
    EXPECT_EQ(q.Capacity(), tarvo::MidiQueue::kMinCapacity);
    q.Insert(At(70, 1));
    q.Insert(At(10, 2));
    q.Insert(At(10, 3));
    q.Insert(At(0, 4));

    std::vector<int> firstTick;
    // Offsets 0 and 10 fall inside a 44-sample tick but 70 does not; the two at 10 must come out
    // in the order they were inserted.
    while (q.HasDue(44)) {
        firstTick.push_back(q.Next().data1);
        q.Pop();
    }
    EXPECT_EQ(firstTick, (std::vector<int>{4, 2, 3}));
    // Ending the tick moves the remaining message 44 samples closer: 70 - 44 = 26.
    q.EndTick(44);
    ASSERT_EQ(q.Count(), 1);
    EXPECT_EQ(q.Next().offset, 26);
}

TEST(MidiQueue, DropsInsteadOfGrowingWhenFull) {
    tarvo::MidiQueue q;
    q.Reset(1);
    for (int i = 0; i < q.Capacity(); ++i)
        ASSERT_TRUE(q.Insert(At(i, 0)));
    // A full queue refuses the message and returns false instead of allocating.
    EXPECT_FALSE(q.Insert(At(0, 1)));
    q.Pop(); // a consumed message makes room again
    EXPECT_TRUE(q.Insert(At(5, 1)));
    // A reset with a larger block grows outside the audio path and keeps what is queued.
    q.Reset(9000);
    // A 9000-sample block raises the capacity to 9216, and the kMinCapacity messages from the
    // filled, popped and refilled queue are all still there.
    EXPECT_EQ(q.Capacity(), 9216);
    EXPECT_EQ(q.Count(), tarvo::MidiQueue::kMinCapacity);
}

TEST(NoteEventList, FirstInFirstOut) {
    tarvo::NoteEventList list;
    for (uint8_t i = 0; i < 3; ++i)
        list.PushBack(At(i, i));
    EXPECT_EQ(list.Front().data1, 0);
    list.PopFront();
    EXPECT_EQ(list.Front().data1, 1);
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(HeldNoteMap, HighestHeldNoteAndItsVelocity) {
    tarvo::HeldNoteMap held;
    // With no key held, Highest returns -1.
    EXPECT_EQ(held.Highest(), -1);
    held.Press(60, 90);
    held.Press(64, 80);
    held.Press(64, 70); // overwrite
    held.Press(200, 1); // ignored
    EXPECT_EQ(held.Highest(), 64);
    EXPECT_EQ(held.Velocity(64), 70);
    // Releasing the top key falls back to the next highest one still held.
    held.Release(64);
    EXPECT_EQ(held.Highest(), 60);
}

TEST(GainSmoother, SettlesOnItsTargetWithoutOvershootingMuch) {
    tarvo::GainSmoother smoother;
    tarvo::StereoGain g;
    double peak = 0;
    // Each Step is one tick toward constant targets; the peak tracks the largest left gain seen on
    // the way.
    for (int tick = 0; tick < 200; ++tick) {
        g = smoother.Step(0.8, 0.2);
        peak = std::max(peak, g.left);
    }
    EXPECT_NEAR(g.left, 0.8, 1e-9);
    EXPECT_NEAR(g.right, 0.2, 1e-9);
    EXPECT_LT(peak, 0.8 * 1.05); // Butterworth: under 5 % overshoot
}

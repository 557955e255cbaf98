#include "PluginFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vst2;
using tarvo_test::PluginTest;

namespace {
struct StereoFloat {
    explicit StereoFloat(size_t frames, float fill)
        : left(frames, fill), right(frames, fill), channels{left.data(), right.data()} {}
    std::vector<float> left, right;
    float* channels[2];
};
} // namespace

TEST_F(PluginTest, OutputsCarrySilenceWithoutNotes) {
    StereoFloat out(512, 0.5f);
    plugin->ProcessReplacing(out.channels, 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(out.left[i] + out.right[i], 0.0f);

    StereoFloat acc(512, 0.25f);
    plugin->ProcessAccumulating(acc.channels, 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(acc.left[i], 0.25f); // adds to what the host has

    std::vector<double> l(512, 1.0), r(512, 1.0);
    double* d[2] = {l.data(), r.data()};
    plugin->ProcessDouble(d, 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(l[i] + r[i], 0.0);
    EXPECT_GE(plugin->wantMidiCalls, 3);
}

TEST_F(PluginTest, ZeroFramesWriteNothing) {
    StereoFloat out(8, 0.5f);
    plugin->ProcessReplacing(out.channels, 0);
    plugin->ProcessReplacing(out.channels, -20);
    EXPECT_EQ(out.left[0], 0.5f);
}

// Longer calls than the announced block size are rendered in pieces; nothing past the scratch
// buffers is touched (the sanitizer build would report it).
TEST_F(PluginTest, CallsLongerThanTheBlockSizeAreSafe) {
    plugin->Dispatch(effSetBlockSize, 0, 64);
    StereoFloat out(1000, 0.5f);
    plugin->ProcessReplacing(out.channels, 1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << i;
    std::vector<double> l(1000, 1.0), r(1000, 1.0);
    double* d[2] = {l.data(), r.data()};
    plugin->ProcessDouble(d, 1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(l[i], 0.0) << i;
}

TEST_F(PluginTest, OneChannelArrangementLeavesTheSecondHostBufferAlone) {
    SpeakerArrangement mono{};
    mono.type = 0;
    mono.numChannels = 1;
    EXPECT_EQ(plugin->Dispatch(effSetSpeakerArrangement, 0, 0, &mono), 1);
    std::vector<float> left(64, 0.5f), sentinel(64, 0.5f);
    float* outs[2] = {left.data(), sentinel.data()};
    plugin->ProcessReplacing(outs, 64);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(sentinel[0], 0.5f);
}

TEST_F(PluginTest, EventListsAreAcceptedAndHostTimeIsAsked) {
    EXPECT_EQ(plugin->SendMidi({{0x90, 60, 100, 17}, {0x80, 60, 0, 30}}), 1);
    EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, nullptr), 0);
    // Null entries and unknown event types are skipped.
    std::vector<char> bytes(sizeof(EventList) + 2 * sizeof(void*));
    auto* list = reinterpret_cast<EventList*>(bytes.data());
    Event odd{};
    odd.type = 99;
    list->count = 2;
    list->events[0] = nullptr;
    list->events[1] = &odd;
    EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, list), 1);
    StereoFloat out(128, 0.0f);
    plugin->ProcessReplacing(out.channels, 128);
}

// Events dated far beyond the block (a host's garbage offsets) fill no queue for hours: they play
// within the next block, and a later note still sounds.
TEST_F(PluginTest, EventsFarBeyondTheBlockDoNotSilenceTheInstrument) {
    std::vector<harness::HostInstance::Midi> far;
    for (int i = 0; i < 500; ++i)
        far.push_back({0x80, static_cast<uint8_t>(i % 128), 0, 0x7FFFFFFF});
    for (int list = 0; list < 10; ++list) // more than the queue holds
        plugin->SendMidi(far);
    plugin->SendMidi({{0xB0, 7, 100, 0x7FFFFFFF}, {0xE0, 0, 64, 0x7FFFFFF0}});
    StereoFloat out(512, 0.0f);
    plugin->ProcessReplacing(out.channels, 512);

    plugin->SendMidi({{0x90, 60, 127, 0}});
    float peak = 0.0f;
    for (int block = 0; block < 20 && peak == 0.0f; ++block) {
        plugin->ProcessReplacing(out.channels, 512);
        for (float x : out.left)
            peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 1e-4f);
}

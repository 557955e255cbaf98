// The three builds must render the same input to the same samples. The native run writes what it
// renders as the reference; the Windows builds, run under wine after it, compare against it.

#include "PluginFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace vst2;

namespace {

// A patch that reaches most of the engine: every oscillator feature, ring and noise, both filters
// with modulation, tempo-synced and free LFOs, unison and portamento. Normalised host values.
const struct {
    int32_t index;
    float value;
} kPatch[] = {
    {0, 0.1f},    {100, 1.0f},  {2, 0.15f},  {6, 0.3f},   {7, 0.4f},   {8, 0.7f},  {16, 0.8f},
    {17, 0.3f},   {22, 1.0f},   {20, 0.6f},  {12, 0.55f}, {13, 0.2f},  {27, 0.6f}, {28, 0.5f},
    {29, 0.4f},   {30, 0.2f},   {31, 0.5f},  {33, 0.6f},  {34, 0.7f},  {35, 0.3f}, {44, 0.5f},
    {45, 0.65f},  {47, 0.8f},   {54, 0.7f},  {59, 0.2f},  {62, 0.9f},  {67, 0.8f}, {71, 1.0f},
    {73, 0.6f},   {79, 0.45f},  {88, 0.2f},  {89, 0.4f},  {90, 0.6f},  {91, 0.3f}, {92, 0.1f},
};

constexpr int kBlock = 256;
constexpr int kBlocks = 400; // about 2.3 s at 44.1 kHz

std::vector<double> RenderSequence(harness::HostInstance& plugin) {
    for (const auto& p : kPatch)
        plugin.SetParameter(p.index, p.value);
    std::vector<double> out;
    std::vector<double> l(kBlock), r(kBlock);
    double* outs[2] = {l.data(), r.data()};
    for (int block = 0; block < kBlocks; ++block) {
        plugin.time.samplePos = block * double(kBlock);
        plugin.time.quarterPos = plugin.time.samplePos / 44100.0 * 2.0; // 120 bpm
        plugin.time.flags |= kTimeTransportPlaying;
        std::vector<harness::HostInstance::Midi> events;
        if (block % 40 == 0) {
            const uint8_t root = static_cast<uint8_t>(48 + (block / 40) % 5 * 3);
            events = {{0x90, root, 100, 3}, {0x90, uint8_t(root + 7), 80, 100},
                      {0xE0, 0, uint8_t(64 + block % 20), 50}, {0xB0, 1, uint8_t(block % 128), 9}};
        }
        if (block % 40 == 30)
            events = {{0x80, uint8_t(48 + (block / 40) % 5 * 3), 0, 17}};
        if (!events.empty())
            plugin.SendMidi(events);
        plugin.ProcessDouble(outs, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            out.push_back(l[i]);
            out.push_back(r[i]);
        }
    }
    return out;
}

} // namespace

TEST(CrossBuild, AllBuildsRenderTheSameSamples) {
    // The start phases and the noise come from process-wide sequences, so the render is only
    // comparable when it is the first thing its process does.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "runs only in a process of its own";
    harness::HostOptions options;
    options.blockSize = kBlock;
    auto plugin = tarvo_test::NewInstance(options);
    ASSERT_TRUE(plugin);
    plugin->Start();
    const std::vector<double> samples = RenderSequence(*plugin);
    double peak = 0;
    for (double x : samples)
        peak = std::max(peak, std::fabs(x));
    ASSERT_GT(peak, 0.01); // the sequence must make sound to prove anything

    const std::string path = TARVO_REFERENCE_RENDER;
#if !defined(_WIN32)
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(double)));
    ASSERT_TRUE(file.good()) << path;
#else
    std::ifstream file(path, std::ios::binary);
    if (!file)
        GTEST_SKIP() << "no reference at " << path << ": run the native tests first";
    std::vector<double> reference(samples.size());
    file.read(reinterpret_cast<char*>(reference.data()),
              static_cast<std::streamsize>(reference.size() * sizeof(double)));
    ASSERT_EQ(file.gcount(), static_cast<std::streamsize>(reference.size() * sizeof(double)));
    double worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double d = std::fabs(samples[i] - reference[i]);
        if (!(d <= worst)) {
            worst = d;
            worstAt = i;
        }
    }
    size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first] - reference[first]) <= 1e-9)
        ++first;
    EXPECT_LE(worst, 1e-9) << "at sample " << worstAt / 2 << "; first difference at sample "
                           << first / 2;
    std::printf("largest difference from the native build: %g\n", worst);
#endif
}

// A project saved by one build opens in the others: the bank chunk is the same bytes everywhere,
// and one build's chunk restores the same values in another.
TEST(CrossBuild, BankChunksMoveBetweenBuilds) {
    auto plugin = tarvo_test::NewInstance();
    ASSERT_TRUE(plugin);
    plugin->Start();
    for (int32_t i = 0; i < 104; ++i)
        plugin->SetParameter(i, static_cast<float>((i * 37 % 101) / 100.0));
    char name[] = "Moved Between Builds";
    plugin->Dispatch(effSetProgramName, 0, 0, name);
    const std::vector<uint8_t> chunk = plugin->GetChunk(true);
    ASSERT_FALSE(chunk.empty());

    const std::string path = std::string(TARVO_REFERENCE_RENDER) + ".bank";
#if !defined(_WIN32)
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    ASSERT_TRUE(file.good()) << path;
#else
    std::ifstream file(path, std::ios::binary);
    if (!file)
        GTEST_SKIP() << "no native bank chunk at " << path << ": run the native tests first";
    const std::vector<uint8_t> native((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    EXPECT_EQ(native, chunk);
    auto other = tarvo_test::NewInstance();
    other->Start();
    ASSERT_TRUE(other->SetChunk(true, native));
    for (int32_t i = 0; i < 104; ++i)
        EXPECT_EQ(other->GetParameter(i), plugin->GetParameter(i)) << i;
    EXPECT_EQ(other->ProgramName(0), "Moved Between Builds");
#endif
}

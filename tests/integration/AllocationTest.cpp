// The process callbacks and event delivery must never allocate: an allocation on the audio thread
// can block on the allocator's lock and cause a dropout. Counted on the calling thread through
// the sanitizer's allocation hooks (debug build) or by wrapping malloc (plain build). Native only:
// the Windows libraries carry their own allocator.
#if !defined(_WIN32)

#include "PluginFixture.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVO_COUNT_WITH_SANITIZER_HOOKS 1
// Part of every sanitizer runtime; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, size_t), void (*onFree)(const volatile void*));
#endif

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

#if defined(TARVO_COUNT_WITH_SANITIZER_HOOKS)
void OnMalloc(const volatile void*, size_t) {
    if (counting)
        ++allocations;
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif

class AllocationCounter {
public:
    AllocationCounter() {
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    long Count() const { return allocations; }
};
} // namespace

#if !defined(TARVO_COUNT_WITH_SANITIZER_HOOKS)
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
    if (counting)
        ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting)
        ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting)
        ++allocations;
    return __libc_realloc(p, n);
}
#endif

using namespace vst2;

TEST(AudioPath, ProcessingAndEventsAllocateNothing) {
    auto plugin = tarvo_test::NewInstance();
    ASSERT_TRUE(plugin);
    plugin->Start();

    // Events built before counting, as a host does.
    MidiEvent events[4]{};
    const uint8_t bytes[4][3] = {{0x90, 60, 100}, {0x90, 64, 90}, {0xB0, 1, 64}, {0x80, 60, 0}};
    std::vector<char> listBytes(sizeof(EventList) + 4 * sizeof(void*));
    auto* list = reinterpret_cast<EventList*>(listBytes.data());
    list->count = 4;
    for (int i = 0; i < 4; ++i) {
        events[i].type = kEventMidi;
        events[i].byteSize = sizeof(MidiEvent);
        events[i].deltaFrames = i * 50;
        for (int b = 0; b < 3; ++b)
            events[i].midiData[b] = static_cast<char>(bytes[i][b]);
        list->events[i] = reinterpret_cast<Event*>(&events[i]);
    }
    std::vector<float> l(2048), r(2048);
    float* outs[2] = {l.data(), r.data()};
    std::vector<double> dl(512), dr(512);
    double* douts[2] = {dl.data(), dr.data()};

    // One warm-up round lets anything lazy happen outside the measurement.
    plugin->Dispatch(effProcessEvents, 0, 0, list);
    plugin->ProcessReplacing(outs, 512);

    AllocationCounter counter;
    for (int block = 0; block < 50; ++block) {
        plugin->Dispatch(effProcessEvents, 0, 0, list);
        plugin->ProcessReplacing(outs, 512);
        plugin->ProcessAccumulating(outs, 512);
        plugin->ProcessDouble(douts, 512);
        plugin->ProcessReplacing(outs, 2048); // longer than the block size
        plugin->SetParameter(block % 104, 0.3f);
        plugin->GetParameter(block % 104);
    }
    EXPECT_EQ(counter.Count(), 0);
}

#endif

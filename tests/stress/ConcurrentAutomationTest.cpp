// One thread automates, switches programs and saves chunks while another processes audio, as
// hosts do from their UI and audio threads. Run under ThreadSanitizer to find unguarded state.

#include "../integration/PluginFixture.h"

#include <atomic>
#include <thread>

using namespace vst2;

TEST(Concurrency, AutomationAndProgramChangesWhileProcessing) {
    auto plugin = tarvo_test::NewInstance();
    ASSERT_TRUE(plugin);
    plugin->Start();
    std::atomic<bool> stop{false};

    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        MidiEvent note{};
        note.type = kEventMidi;
        note.byteSize = sizeof note;
        // The list is built in raw bytes large enough for the EventList plus one more pointer
        // slot, and its single entry points at `note`.
        std::vector<char> listBytes(sizeof(EventList) + sizeof(void*));
        auto* list = reinterpret_cast<EventList*>(listBytes.data());
        list->count = 1;
        list->events[0] = reinterpret_cast<Event*>(&note);
        // The loop runs until the other thread sets stop, or for at most 4000 blocks. Notes
        // alternate between on and off over keys 48 to 71, so every block sends an event.
        for (int block = 0; !stop.load() && block < 4000; ++block) {
            note.midiData[0] = static_cast<char>(block % 2 ? 0x80 : 0x90);
            note.midiData[1] = static_cast<char>(48 + block % 24);
            note.midiData[2] = 100;
            plugin->Dispatch(effProcessEvents, 0, 0, list);
            plugin->ProcessReplacing(outs, 256);
        }
    });

    for (int i = 0; i < 3000; ++i) {
        // This cycles through all 104 parameters with values from 0 to 0.99, reading each one's
        // display text back while audio runs.
        plugin->SetParameter(i % 104, static_cast<float>((i * 37) % 100) / 100.0f);
        plugin->GetText(effGetParamDisplay, i % 104);
        if (i % 100 == 0)
            plugin->Dispatch(effSetProgram, 0, (i / 100) % 64);
        if (i % 500 == 0) {
            // Every 500 iterations it saves a chunk and loads it straight back into the running
            // plug-in.
            ASSERT_TRUE(plugin->SetChunk(true, plugin->GetChunk(true)));
        }
    }
    // Setting stop ends the audio loop early if it is still running. The join is needed before
    // `plugin` and the buffers go out of scope.
    stop = true;
    audio.join();
}

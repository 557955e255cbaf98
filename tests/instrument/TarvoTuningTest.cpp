// The instrument under a tuning master: notes retuned and filtered as the master says, through
// our stand-in library.

#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"
#include "platform/DynamicLibrary.h"
#include "tuning/TuningLibraryForTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Opens the library named by TARVO_MTS_DOUBLE_PATH, points the tuning code at the same path, and
// calls the library's functions by symbol name.
class StandInMaster {
public:
    StandInMaster() {
        EXPECT_TRUE(tarvo::tuning::SetLibraryPathForTesting(TARVO_MTS_DOUBLE_PATH));
        EXPECT_TRUE(library_.Open(TARVO_MTS_DOUBLE_PATH));
        // Resets the library's state so the test starts from a known point.
        Call<void (*)()>("MtsDouble_Reset")();
    }
    ~StandInMaster() { tarvo::tuning::SetLibraryPathForTesting(""); }
    template <typename Fn> Fn Call(const char* name) {
        auto fn = reinterpret_cast<Fn>(library_.FindSymbol(name));
        EXPECT_TRUE(fn) << name;
        return fn;
    }

private:
    tarvo::platform::DynamicLibrary library_;
};

// Plays the note at velocity 100, renders one second at 44.1 kHz in a single block, and counts
// rising zero crossings only in the second half, past the onset.
double SineFrequency(tarvo::Tarvo& synth, uint8_t note) {
    tarvo::MidiMessage on;
    on.status = 0x90;
    on.data1 = note;
    on.data2 = 100;
    synth.HandleMidi(on);
    std::vector<double> l(44100), r(44100);
    double* outs[2] = {l.data(), r.data()};
    synth.RenderBlock(nullptr, outs, 44100);
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 22051; i < l.size(); ++i) {
        if (l[i - 1] < 0.0 && l[i] >= 0.0) {
            // Linear interpolation of the crossing: l[i-1] = -0.2 and l[i] = 0.6 place it a
            // quarter of the way past i-1.
            const double at = (i - 1) + l[i - 1] / (l[i - 1] - l[i]);
            first = first < 0 ? at : first;
            last = at;
            ++crossings;
        }
    }
    // Full periods between the first and last crossing over their span: 11 crossings spanning 1000
    // samples give 10 * 44100 / 1000 = 441 Hz; fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

} // namespace

TEST(TarvoTuning, TheMasterRetunesAndFiltersNotes) {
    StandInMaster master;
    {
        tarvo::Tarvo synth(nullptr);
        // Constructing the synth registers it as one client; the count is back to 0 once it is
        // destroyed below.
        EXPECT_EQ(master.Call<int (*)()>("MtsDouble_ClientCount")(), 1);
        synth.ChangeSampleRate(44100);
        synth.ChangeBlockSize(44100);
        synth.ResetProcessing();
        synth.SetActive(true);
        for (int i = 0; i < tarvo::PluginCore::kNumParams; ++i) {
            synth.ParamAt(i)->value = synth.ParamAt(i)->defaultValue;
            synth.ParameterChanged(i);
        }
        // The test's own settings over the defaults, each followed by ParameterChanged as in the
        // loop above.
        for (auto [index, value] : {std::pair{tarvo::kOsc1Wave, 3.0}, {tarvo::kOsc2ToFilter2, 0.0},
                                    {tarvo::kVoices, 3.0}}) {
            synth.ParamAt(index)->value = value;
            synth.ParameterChanged(index);
        }
        // Note 69 is retuned to about 466.16 Hz and note 61 is marked filtered.
        master.Call<void (*)(bool)>("MtsDouble_SetMasterPresent")(true);
        master.Call<void (*)(int, double)>("MtsDouble_SetFrequency")(69, 466.1637615);
        master.Call<void (*)(int, bool)>("MtsDouble_SetFiltered")(61, true);

        EXPECT_NEAR(SineFrequency(synth, 69), 466.16, 0.5);
        SineFrequency(synth, 61);
        // Playing the filtered note must leave no active voice holding note 61.
        for (int v = 0; v < synth.Engine().ActiveVoices(); ++v)
            EXPECT_FALSE(synth.Engine().VoiceAt(v).Note() == 61 && synth.Engine().VoiceAt(v).Active());
    }
    EXPECT_EQ(master.Call<int (*)()>("MtsDouble_ClientCount")(), 0);
}

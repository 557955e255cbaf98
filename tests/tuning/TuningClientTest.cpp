#include "tuning/TuningClient.h"
#include "platform/DynamicLibrary.h"
#include "tuning/PitchIndexForNote.h"
#include "tuning/TuningLibraryForTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;
using tarvo::PitchIndex;
using tarvo::platform::DynamicLibrary;
using tarvo::tuning::PitchIndexForFrequency;
using tarvo::tuning::PitchIndexForNote;
using tarvo::tuning::SetLibraryPathForTesting;
using tarvo::tuning::TuningClient;

namespace {

// The scripting side of a stand-in library. Opening the same file as the client shares its state.
class MtsDouble {
    // Defined first: the members below deduce their results from it.
    template <typename Fn, typename... Args> auto Call(const char* name, Args... args) {
        // The function pointer type Fn must match the export's real signature, because the symbol
        // is cast to it blindly.
        const auto fn = reinterpret_cast<Fn>(library_.FindSymbol(name));
        if (fn == nullptr) {
            ADD_FAILURE() << "missing " << name;
            // A value-initialised result of the deduced type (nothing for void, 0 for int) lets
            // the test go on after recording the missing export.
            return decltype(fn(args...))();
        }
        return fn(args...);
    }

public:
    explicit MtsDouble(const fs::path& path) {
        EXPECT_TRUE(library_.Open(path)) << path;
        // The library's state lives as long as the file stays loaded in the process, so each
        // helper resets it: no master, equal temperament, nothing filtered, all counts 0.
        Call<void (*)()>("MtsDouble_Reset");
    }
    void SetMasterPresent(bool present) {
        Call<void (*)(bool)>("MtsDouble_SetMasterPresent", present);
    }
    void SetFrequency(int note, double hz) {
        Call<void (*)(int, double)>("MtsDouble_SetFrequency", note, hz);
    }
    void SetFiltered(int note, bool filtered) {
        Call<void (*)(int, bool)>("MtsDouble_SetFiltered", note, filtered);
    }
    int ClientCount() { return Call<int (*)()>("MtsDouble_ClientCount"); }
    int TuningTableRequests() { return Call<int (*)()>("MtsDouble_TuningTableRequests"); }
    int MultiChannelTableRequests() {
        return Call<int (*)()>("MtsDouble_MultiChannelTableRequests");
    }
    int LastFilterChannel() { return Call<int (*)()>("MtsDouble_LastFilterChannel"); }

private:
    DynamicLibrary library_;
};

class TuningClientTest : public ::testing::Test {
protected:
    void Bind(const fs::path& path) { ASSERT_TRUE(SetLibraryPathForTesting(path)); }
    // Clearing the binding fails while any client is alive (see the nested-instance test), so this
    // expectation also checks that the test left no instance behind.
    void TearDown() override { EXPECT_TRUE(SetLibraryPathForTesting({})); }
};

// With the low seven bits kept, these become notes 127, 0, 127, 0, 0 and 127. None of them is the
// filtered note 61.
const int kHostileNotes[] = {-1, 128, 255, 256, INT_MIN, INT_MAX};

} // namespace

TEST_F(TuningClientTest, WithoutTheLibraryThereIsNoMasterAndItIsNotLookedForAgain) {
    // The fixed folder is wiped first, so no library from an earlier run sits at the bound path.
    const fs::path folder = fs::temp_directory_path() / "tarvo-tuning-missing";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "libMTS.so";
    // The bound path does not exist yet, so the first instance's attempt to load the library
    // fails.
    Bind(path);

    TuningClient first;
    EXPECT_FALSE(first.IsMasterPresent());
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE(first.ShouldFilterNote(note)) << note;
    for (int note : kHostileNotes)
        EXPECT_FALSE(first.ShouldFilterNote(note)) << note;

    // A library installed while the plug-in is loaded is not seen by later instances.
    fs::copy_file(TARVO_MTS_DOUBLE_PATH, path);
    {
        MtsDouble installed(path);
        installed.SetMasterPresent(true);
        // The failed attempt is remembered, so this instance never loads the now-present file. The
        // client count of 0 shows it never registered.
        TuningClient second;
        EXPECT_FALSE(second.IsMasterPresent());
        EXPECT_EQ(installed.ClientCount(), 0);
    }
    std::error_code ignored;
    // Cleanup ignores errors so a leftover file cannot throw out of the test.
    fs::remove_all(folder, ignored);
}

TEST_F(TuningClientTest, EachInstanceRegistersOnceAndAllShareOneBinding) {
    Bind(TARVO_MTS_DOUBLE_PATH);
    MtsDouble master(TARVO_MTS_DOUBLE_PATH);
    {
        TuningClient a;
        EXPECT_EQ(master.ClientCount(), 1);
        {
            TuningClient b;
            EXPECT_EQ(master.ClientCount(), 2);
            // The tables were asked for once, when the first instance bound the library.
            EXPECT_EQ(master.TuningTableRequests(), 1);
            EXPECT_EQ(master.MultiChannelTableRequests(), 16);
            // Rebinding under live instances would strand their registrations.
            EXPECT_FALSE(SetLibraryPathForTesting({}));
        }
        EXPECT_EQ(master.ClientCount(), 1);
    }
    EXPECT_EQ(master.ClientCount(), 0);
    // Destroying every instance neither fetches the tables again nor leaves registrations behind.
    EXPECT_EQ(master.TuningTableRequests(), 1);
}

TEST_F(TuningClientTest, FilterAndFrequenciesFollowTheMasterAtEveryCall) {
    Bind(TARVO_MTS_DOUBLE_PATH);
    MtsDouble master(TARVO_MTS_DOUBLE_PATH);
    TuningClient client;
    // The note is marked before any master appears, to show that presence alone gates filtering.
    master.SetFiltered(61, true);

    // The library is there but no master: nothing is filtered.
    EXPECT_FALSE(client.IsMasterPresent());
    EXPECT_FALSE(client.ShouldFilterNote(61));

    master.SetMasterPresent(true);
    EXPECT_TRUE(client.IsMasterPresent());
    EXPECT_TRUE(client.ShouldFilterNote(61));
    EXPECT_EQ(master.LastFilterChannel(), 0xFF); // "no channel"
    EXPECT_FALSE(client.ShouldFilterNote(60));
    // Out-of-range MIDI values only ever name notes 0..127.
    EXPECT_TRUE(client.ShouldFilterNote(61 + 128));
    for (int note : kHostileNotes)
        EXPECT_FALSE(client.ShouldFilterNote(note)) << note;

    // Retuning reaches us through the table fetched at binding.
    master.SetFrequency(69, 432.0);
    // No table is fetched again here. The client reads through the pointer it got at binding, so
    // the new value is visible at once.
    EXPECT_EQ(client.MasterFrequency(69), 432.0);
    EXPECT_EQ(client.MasterFrequency(69 + 128), 432.0);
    EXPECT_EQ(client.MasterFrequency(-59), 432.0); // low seven bits of -59 are 69

    master.SetMasterPresent(false);
    EXPECT_FALSE(client.IsMasterPresent());
    EXPECT_FALSE(client.ShouldFilterNote(61));
}

TEST_F(TuningClientTest, LibraryWithoutTheFilterExportStillTunes) {
    Bind(TARVO_MTS_DOUBLE_WITHOUT_FILTER_PATH);
    MtsDouble master(TARVO_MTS_DOUBLE_WITHOUT_FILTER_PATH);
    TuningClient client;
    master.SetMasterPresent(true);
    master.SetFiltered(61, true);
    master.SetFrequency(61, 300.0);

    EXPECT_TRUE(client.IsMasterPresent());
    EXPECT_FALSE(client.ShouldFilterNote(61));
    EXPECT_EQ(client.MasterFrequency(61), 300.0);
    EXPECT_EQ(master.ClientCount(), 1);
}

TEST_F(TuningClientTest, NotesStartAtTheMastersPitchWhileItIsPresent) {
    Bind(TARVO_MTS_DOUBLE_PATH);
    MtsDouble master(TARVO_MTS_DOUBLE_PATH);
    TuningClient client;
    // Note 69 at 440 Hz keeps its equal-tempered index, while notes 61, 62 and 63 get NaN, a
    // negative value and infinity.
    master.SetFrequency(69, 440.0);
    master.SetFrequency(60, 250.0);
    master.SetFrequency(61, std::numeric_limits<double>::quiet_NaN());
    master.SetFrequency(62, -1.0);
    master.SetFrequency(63, std::numeric_limits<double>::infinity());

    // No master yet: the instrument's own table.
    EXPECT_EQ(PitchIndexForNote(&client, 60), 7680);

    master.SetMasterPresent(true);
    EXPECT_EQ(PitchIndexForNote(&client, 69), 8832);
    EXPECT_EQ(PitchIndexForNote(&client, 60), PitchIndexForFrequency(250.0));
    EXPECT_EQ(PitchIndexForNote(&client, 60 + 128), PitchIndexForFrequency(250.0));
    // 250 Hz is well away from note 60's equal-tempered pitch, so the index must move.
    EXPECT_NE(PitchIndexForNote(&client, 60), 7680);
    // A master publishing nonsense still yields indices inside the tables.
    for (int note : {61, 62, 63}) {
        const PitchIndex index = PitchIndexForNote(&client, note);
        EXPECT_GE(index, tarvo::tuning::kLowestSearchIndex) << note;
        EXPECT_LE(index, tarvo::tuning::kHighestSearchIndex) << note;
    }

    master.SetMasterPresent(false);
    // Once the master goes away, notes fall back to the instrument's own table at the next call.
    EXPECT_EQ(PitchIndexForNote(&client, 60), 7680);
}

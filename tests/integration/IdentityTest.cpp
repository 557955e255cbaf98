/*
 * Checks, through a fresh started host instance from PluginTest::SetUp, what the instrument
 * reports about itself: its effect record, editor rectangle and open or close answers, name and
 * number requests, canDo strings, pin and speaker layouts, and the vendor-specific value display.
 * The last test sends null pointers, out-of-range parameter and program indices and bad block
 * sizes. It expects zero answers, untouched buffers and an unchanged program.
 */
#include "PluginFixture.h"

#include <cstring>

using namespace vst2;
using tarvo_test::PluginTest;

// The record is read directly from the instance without dispatching; its version must match the
// effGetVendorVersion answer below (20305).
TEST_F(PluginTest, EffectRecordShowsTheInstrument) {
    const EffectRecord* e = plugin->Effect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 64);
    EXPECT_EQ(e->numParams, 104);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    // has-editor, can-replace, program chunks, synth, double replacing
    EXPECT_EQ(e->flags, 0x1131);
    EXPECT_EQ(e->uniqueId, 0x31723736);
    EXPECT_EQ(e->version, 20305);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    // All three process callbacks must be non-null, including the accumulating one that the flags
    // do not announce.
    EXPECT_TRUE(e->processReplacing && e->processDoubleReplacing && e->process);
}

TEST_F(PluginTest, EditorRectangleAndOpenRequests) {
    EditorRect* rect = nullptr;
    // The plug-in writes a pointer to its own rectangle into rect and answers 1; the test never
    // frees it.
    ASSERT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    // Top and left are 0, so bottom and right are the height 586 and width 1096.
    EXPECT_EQ(rect->bottom, 586);
    EXPECT_EQ(rect->right, 1096);
    // No host window to embed in: the request fails cleanly, and closing and idling stay
    // harmless.
    EXPECT_EQ(plugin->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(plugin->Dispatch(effEditIdle), 0);
    // Close answers 1 even though the open failed, and idling after the close still answers 0.
    EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
    EXPECT_EQ(plugin->Dispatch(effEditIdle), 0);
}

TEST_F(PluginTest, IdentityRequests) {
    EXPECT_EQ(plugin->GetText(effGetEffectName), "Tarvo");
    EXPECT_EQ(plugin->GetText(effGetVendorString), "Haskow Music");
    EXPECT_EQ(plugin->GetText(effGetProductString), "");
    // Each row pairs an opcode with the exact answer Dispatch must give; the streamed opcode
    // identifies a failing row.
    const struct {
        int32_t opcode;
        IntPtr result;
    } numbers[] = {
        {effGetVendorVersion, 20305},
        {effGetVstVersion, 2400},
        {effGetPlugCategory, 2},
        {effIdentify, 0x4E764566},
        {effCanBeAutomated, 1},
        {effGetTailSize, 0},
        {effProcessVarIo, 0},
        {9, 0},
        {70, 0},
        {-1, 0},
    };
    // The raw opcodes 9, 70 and -1 have no named meaning here and must each answer 0.
    for (const auto& n : numbers)
        EXPECT_EQ(plugin->Dispatch(n.opcode), n.result) << n.opcode;
}

TEST_F(PluginTest, CanDoAnswers) {
    // Questions are matched exactly: the one-letter case change in receiveVstMidiEvenT answers 0,
    // while the two extension queries answer a value other than 1.
    const struct {
        const char* question;
        IntPtr answer;
    } cases[] = {
        {"receiveVstTimeInfo", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstEvents", 1},
        {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1},
        {"hasCockosExtensions", static_cast<IntPtr>(0xBEEF0000u)},
        {"hasCockosViewAsConfig", static_cast<IntPtr>(0xBEEF0000u)},
        {"receiveVstMidiEvenT", 0},
        {"offline", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, const_cast<char*>(c.question)), c.answer)
            << c.question;
    // A null question pointer must answer 0.
    EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(PluginTest, PinsAndSpeakerArrangements) {
    PinProperties pin{};
    // The instrument has no inputs, so a request for input pin properties answers 0.
    EXPECT_EQ(plugin->Dispatch(effGetInputProperties, 0, 0, &pin), 0);
    ASSERT_EQ(plugin->Dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    // Output 0 carries the stereo flag as the first of the pair; output 1 carries only the active
    // flag.
    EXPECT_EQ(pin.flags, kPinIsActive | kPinIsStereo);
    EXPECT_STREQ(pin.label, "Output 1");
    ASSERT_EQ(plugin->Dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_EQ(pin.flags, kPinIsActive);
    EXPECT_STREQ(pin.label, "Output 2");
    // An index past the two outputs, a negative index or a null buffer each answers 0.
    EXPECT_EQ(plugin->Dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(plugin->Dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(plugin->Dispatch(effGetOutputProperties, 0, 0, nullptr), 0);

    SpeakerArrangement* in = nullptr;
    SpeakerArrangement* out = nullptr;
    // The input arrangement comes back through value, as the address of a pointer, and the output
    // arrangement comes back through ptr; the input has type -1 and no channels because numInputs
    // is 0.
    EXPECT_EQ(plugin->Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<IntPtr>(&in), &out),
              1);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->type, -1);
    EXPECT_EQ(in->numChannels, 0);
    EXPECT_EQ(out->type, 1);
    EXPECT_EQ(out->numChannels, 2);
    // Null destinations still answer 1, so the plug-in must check them before writing.
    EXPECT_EQ(plugin->Dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 1);
}

TEST_F(PluginTest, VendorSpecificValueDisplay) {
    char text[64] = "untouched";
    // With index 7, text is filled only when value is a valid parameter index: 500 answers 0xBEEF
    // and leaves the buffer as it was, while 4 writes a display of 0.5.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, 500, text, 0.5f), 0xBEEF);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, 4, text, 0.5f), 0xBEEF);
    EXPECT_STRNE(text, "untouched");
    // A null buffer answers 0, and indices 8 and 9 answer 0 even when value holds a parameter
    // count or index.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, 4, nullptr, 0.5f), 0);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 8, 104), 0);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 9, 1), 0);
}

// Hosts send nonsense now and then; none of it may crash or write anywhere.
TEST_F(PluginTest, NullPointersAndBadIndicesAreHarmless) {
    // Each of these opcodes reads or writes through ptr and must answer 0 when ptr is null.
    const int32_t textOpcodes[] = {
        effGetProgramName, effGetParamLabel,   effGetParamDisplay,  effGetParamName,
        effGetEffectName,  effGetVendorString, effGetProductString, effGetProgramNameIndexed,
        effSetProgramName, effEditGetRect,     effGetChunk,         effSetChunk,
        effProcessEvents,  effGetMidiKeyName};
    for (int32_t opcode : textOpcodes)
        EXPECT_EQ(plugin->Dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, 0, 0, nullptr), 1);

    // -1, 104 (one past the last parameter) and 2^30 all lie outside 0..103. Text requests must
    // leave the buffer untouched, text-to-parameter must answer 0 and reading must give 0; setting
    // only has to return.
    for (int32_t index : {-1, 104, 1 << 30}) {
        char text[64] = "same";
        for (int32_t opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName}) {
            plugin->Dispatch(opcode, index, 0, text);
            EXPECT_STREQ(text, "same") << opcode << " " << index;
        }
        EXPECT_EQ(plugin->Dispatch(effString2Parameter, index, 0, text), 0);
        EXPECT_EQ(plugin->GetParameter(index), 0.0f);
        plugin->SetParameter(index, 0.5f);
    }
    // Wider than 32 bits where pointers are 64 bits wide; on 32-bit builds the largest power of
    // two that still fits.
    const IntPtr huge =
        sizeof(IntPtr) > 4 ? static_cast<IntPtr>(int64_t{1} << 40) : static_cast<IntPtr>(1) << 30;
    // Program 3 is set first so that effGetProgram still answering 3 shows each bad change was
    // refused.
    plugin->Dispatch(effSetProgram, 0, 3);
    // -1, 64 (one past the last of 64 programs) and huge are all out of range.
    for (IntPtr program : {IntPtr(-1), IntPtr(64), huge}) {
        plugin->Dispatch(effSetProgram, 0, program);
        EXPECT_EQ(plugin->Dispatch(effGetProgram), 3) << program;
    }
    EXPECT_EQ(plugin->Dispatch(effSetBlockSize, 0, -5), 0);
    EXPECT_EQ(plugin->Dispatch(effSetBlockSize, 0, huge), 0);
    // A chunk with a negative size, pointing at the effect record, must answer 0.
    EXPECT_EQ(plugin->Dispatch(effSetChunk, 0, -1, plugin->Effect()), 0);
}

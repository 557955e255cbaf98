/*
 * Implements the plug-in behind VSTPluginMain. Each call allocates a Fake and returns its embedded
 * effect record, whose object points back at the Fake so every callback finds its state through
 * Self. Dispatch, SetParameter and ProcessReplacing append to the FakeLog, and effVendorSpecific
 * with kFakeLogRequest hands out the log's address. Each processed block asks the host for the
 * time, logs the answer with the block, then advances position, and position dates the events of
 * later effProcessEvents calls.
 */
#include "FakeInstrument.h"

#include <cstdio>
#include <cstring>

namespace {

struct Fake {
    vst2::EffectRecord effect{};
    vst2::HostCallback host = nullptr;
    fake::FakeLog log;
    int64_t position = 0;
    int32_t program = 0;
    float params[fake::kFakeParams] = {};
    // effGetChunk returns a pointer into this vector, so the data stays valid only while the Fake
    // exists and the vector is not resized.
    std::vector<uint8_t> chunk = {1, 2, 3};
};

Fake* Self(vst2::EffectRecord* e) { return static_cast<Fake*>(e->object); }

vst2::IntPtr TARVO_VST_CALL Dispatch(vst2::EffectRecord* e, int32_t opcode, int32_t index,
                                     vst2::IntPtr value, void* ptr, float opt) {
    Fake* f = Self(e);
    switch (opcode) {
    case vst2::effClose:
        // Frees the Fake along with its embedded record, so the record must not be used after
        // effClose.
        delete f;
        return 1;
    case vst2::effSetSampleRate:
        f->log.sampleRate = opt;
        return 0;
    case vst2::effSetBlockSize:
        f->log.blockSize = static_cast<int32_t>(value);
        return 0;
    case vst2::effSetProgram:
        f->program = static_cast<int32_t>(value);
        f->log.calls.push_back("program " + std::to_string(value));
        return 0;
    case vst2::effGetProgram:
        return f->program;
    case vst2::effSetProgramName:
        f->log.calls.push_back(std::string("name ") + static_cast<const char*>(ptr));
        return 0;
    case vst2::effGetProgramNameIndexed:
        // At most 24 bytes are written including the terminator, for example "Fake: 2/4" for index
        // 2.
        std::snprintf(static_cast<char*>(ptr), 24, "Fake: %d/%d", index, fake::kFakePrograms);
        return 1;
    case vst2::effGetChunk:
        *static_cast<void**>(ptr) = f->chunk.data();
        return static_cast<vst2::IntPtr>(f->chunk.size());
    case vst2::effSetChunk:
        f->log.calls.push_back("chunk " + std::to_string(index) + " " + std::to_string(value));
        return 1;
    case vst2::effProcessEvents: {
        const auto* list = static_cast<const vst2::EventList*>(ptr);
        // Each entry is read as a MIDI event, and its sample is position plus offset: after two
        // 512-frame blocks, an offset of 17 gives 1041.
        for (int32_t i = 0; i < list->count; ++i) {
            const auto* m = reinterpret_cast<const vst2::MidiEvent*>(list->events[i]);
            f->log.events.push_back(
                {f->position + m->deltaFrames, m->deltaFrames, static_cast<uint8_t>(m->midiData[0]),
                 static_cast<uint8_t>(m->midiData[1]), static_cast<uint8_t>(m->midiData[2])});
        }
        return 1;
    }
    case vst2::effVendorSpecific:
        return index == fake::kFakeLogRequest ? reinterpret_cast<vst2::IntPtr>(&f->log) : 0;
    default:
        return 0;
    }
}

void TARVO_VST_CALL ProcessReplacing(vst2::EffectRecord* e, float**, float** outputs,
                                     int32_t frames) {
    Fake* f = Self(e);
    fake::ProcessedBlock block{f->position, frames, {}, false};
    const auto answer = f->host(e, vst2::hostGetTime, 0, 0x3E00, nullptr, 0.0f);
    // A non-null answer is copied into the block, so the log keeps the transport as it stood when
    // the block started.
    if (answer) {
        block.time = *reinterpret_cast<const vst2::TimeRecord*>(answer);
        block.timeAnswered = true;
    }
    f->log.blocks.push_back(block);
    for (int32_t i = 0; i < frames; ++i) {
        outputs[0][i] = 0.5f;
        outputs[1][i] = -0.25f;
    }
    // Position is advanced only after the block is logged, so the block's start stays at the value
    // recorded.
    f->position += frames;
}

void TARVO_VST_CALL SetParameter(vst2::EffectRecord* e, int32_t index, float value) {
    Fake* f = Self(e);
    // Out-of-range indices are not stored but are still logged, using %g, for example "parameter 0
    // 0.5".
    if (index >= 0 && index < fake::kFakeParams)
        f->params[index] = value;
    char text[64];
    std::snprintf(text, sizeof text, "parameter %d %g", index, value);
    f->log.calls.push_back(text);
}

float TARVO_VST_CALL GetParameter(vst2::EffectRecord* e, int32_t index) {
    return index >= 0 && index < fake::kFakeParams ? Self(e)->params[index] : 0.0f;
}

} // namespace

extern "C" {
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    vst2::EffectRecord* TARVO_VST_CALL VSTPluginMain(vst2::HostCallback host) {
    auto* f = new Fake;
    f->host = host;
    vst2::EffectRecord& e = f->effect;
    e.magic = vst2::kEffectMagic;
    e.dispatcher = Dispatch;
    e.setParameter = SetParameter;
    e.getParameter = GetParameter;
    e.processReplacing = ProcessReplacing;
    e.numPrograms = fake::kFakePrograms;
    e.numParams = fake::kFakeParams;
    e.numOutputs = 2;
    // The record is zero-initialised, so no editor or double-replacing flag is set and the
    // accumulating and double process callbacks stay null.
    e.flags = vst2::kFlagCanReplace | vst2::kFlagProgramChunks;
#if !defined(TARVO_FAKE_EFFECT)
    e.flags |= vst2::kFlagIsSynth;
#endif
    e.uniqueId = fake::kFakeId;
    e.object = f;
    return &e;
}
}

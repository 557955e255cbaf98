/*
 * Adapts PluginCore to the VST 2 interface. The constructor fills an EffectRecord whose function
 * pointers are static trampolines; each one recovers the VstPlugin from the record's object field
 * and forwards to Dispatch, the process methods or the parameter accessors. Dispatch takes mutex_
 * for every opcode and hands only effEditIdle to the editor before locking. The process, event and
 * parameter entry points lock it as well, so host threads take turns. State chunks pass through
 * member buffers, and requests to the host (automation, time, MIDI, identification) go through
 * CallHost.
 */
#include "host/VstPlugin.h"

#include "core/CoreSnapshot.h"
#include "editor/Editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvo {

namespace {

// Host buffers come with no size. These caps follow the lengths hosts are known to provide, so
// we never write past a reasonable buffer however long our own text is.
constexpr size_t kParamTextBytes = 64;
constexpr size_t kProgramNameBytes = 256;
constexpr size_t kNameBytes = 64;
constexpr size_t kMaxIncomingNameChars = 255;

// Copies at most capacity - 1 bytes and always writes a terminator, so a 70-character name sent
// with capacity 64 arrives as its first 63 characters. capacity must be at least 1, since 0 would
// wrap capacity - 1.
void CopyOut(void* dest, const std::string& text, size_t capacity) {
    auto* out = static_cast<char*>(dest);
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Reads a host text that may lack a terminator within `limit` characters.
std::string ReadHostText(const void* ptr, size_t limit) {
    const auto* text = static_cast<const char*>(ptr);
    // Stops at the first NUL or after limit characters, whichever comes first, so an unterminated
    // 300-byte text read with limit 255 yields 255 characters.
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return std::string(text, n);
}

// Each char goes through unsigned char first, since std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Maps a channel count to the arrangement type reported in inputArrangement_ and
// outputArrangement_; three or more channels fall to the user-defined type.
int32_t ArrangementType(int ports) {
    switch (ports) {
    case 0: return -1; // empty
    case 1: return 0;  // mono
    case 2: return 1;  // stereo
    default: return -2; // user defined
    }
}

// Static trampolines the effect record points at; they find the object through the record.
vst2::IntPtr TARVO_VST_CALL DispatcherEntry(vst2::EffectRecord* e, int32_t opcode, int32_t index,
                                            vst2::IntPtr value, void* ptr, float opt) {
    // FromEffect yields null for a null record or a cleared object field, and each trampoline then
    // answers 0 or does nothing.
    VstPlugin* plugin = VstPlugin::FromEffect(e);
    return plugin ? plugin->Dispatch(opcode, index, value, ptr, opt) : 0;
}
// The accumulating entry adds into the host's output buffers; ProcessReplacingEntry below
// overwrites them.
void TARVO_VST_CALL ProcessEntry(vst2::EffectRecord* e, float** in, float** out, int32_t n) {
    if (VstPlugin* plugin = VstPlugin::FromEffect(e))
        plugin->ProcessFloat(in, out, n, true);
}
void TARVO_VST_CALL ProcessReplacingEntry(vst2::EffectRecord* e, float** in, float** out,
                                          int32_t n) {
    if (VstPlugin* plugin = VstPlugin::FromEffect(e))
        plugin->ProcessFloat(in, out, n, false);
}
void TARVO_VST_CALL ProcessDoubleEntry(vst2::EffectRecord* e, double** in, double** out,
                                       int32_t n) {
    if (VstPlugin* plugin = VstPlugin::FromEffect(e))
        plugin->ProcessDouble(in, out, n);
}
void TARVO_VST_CALL SetParameterEntry(vst2::EffectRecord* e, int32_t index, float value) {
    if (VstPlugin* plugin = VstPlugin::FromEffect(e))
        plugin->SetParameterFromHost(index, value);
}
float TARVO_VST_CALL GetParameterEntry(vst2::EffectRecord* e, int32_t index) {
    VstPlugin* plugin = VstPlugin::FromEffect(e);
    return plugin ? plugin->GetParameterForHost(index) : 0.0f;
}

struct HostKindEntry {
    const char* text;
    int kind;
};
// HostKindFromProduct scans these in order, and the first text found anywhere in the lowered
// product string wins, so order decides when two texts both occur.
constexpr HostKindEntry kHostKinds[] = {
    {"cubase", 3},     {"reaper", 1},     {"nuendo", 4},     {"cakewalk", 5},
    {"samplitude", 8}, {"fruity", 7},     {"live", 9},       {"melodyne", 12},
    {"vstmanlib", 13}, {"aulab", 14},     {"garageband", 22}, {"forte", 15},
    {"chainer", 16},   {"audition", 17},  {"orion", 18},     {"sawstudio", 20},
    {"logic", 21},     {"digital", 23},   {"audiomulch", 25}, {"presonus", 26},
    {"vst3plugintesthost", 27}, {"protools", 2}, {"ardour", 28}, {"openmpt", 30},
    {"renoise", 29},   {"standalone", 24},
};

} // namespace

// A null product is treated as empty, and a product matching no entry gives kind 0.
int HostKindFromProduct(const char* product) {
    const std::string text = Lower(product ? product : "");
    for (const HostKindEntry& entry : kHostKinds) {
        if (text.find(entry.text) != std::string::npos)
            return entry.kind;
    }
    return 0;
}

// The flags read usesChunks_, isInstrument_ and LegalIO from the already constructed PluginCore
// base; object = this is what every trampoline follows back to this instance.
VstPlugin::VstPlugin(vst2::HostCallback host, const char* channelConfigurations)
    : PluginCore(channelConfigurations), host_(host) {
    effect_.magic = vst2::kEffectMagic;
    effect_.dispatcher = DispatcherEntry;
    effect_.process = ProcessEntry;
    effect_.setParameter = SetParameterEntry;
    effect_.getParameter = GetParameterEntry;
    effect_.numPrograms = kNumPrograms;
    effect_.numParams = kNumParams;
    effect_.flags = vst2::kFlagCanReplace | vst2::kFlagCanDoubleReplace;
    if (usesChunks_)
        effect_.flags |= vst2::kFlagProgramChunks;
    if (isInstrument_)
        effect_.flags |= vst2::kFlagIsSynth;
    if (LegalIO(1, -1))
        effect_.flags |= vst2::kFlagMono;
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.uniqueId = uniqueId_;
    effect_.version = DecimalVersion(version_);
    effect_.processReplacing = ProcessReplacingEntry;
    effect_.processDoubleReplacing = ProcessDoubleEntry;
    // Fills numInputs, numOutputs and both speaker arrangements from the current port counts.
    UpdateIoCounts();
    // Gives a starting block size of 1024 frames before any effSetBlockSize; the process methods
    // cut longer calls into pieces of blockSize_.
    ChangeBlockSize(1024);
}

// Clears the record's object field so that FromEffect on this record yields null from here on.
VstPlugin::~VstPlugin() { effect_.object = nullptr; }

VstPlugin* VstPlugin::FromEffect(vst2::EffectRecord* effect) {
    return effect ? static_cast<VstPlugin*>(effect->object) : nullptr;
}

// Every request passes this plug-in's own record. With no host callback each request answers 0, so
// IsOfflineRendering reports false and the Send methods report failure.
vst2::IntPtr VstPlugin::CallHost(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr,
                                 float opt) {
    return host_ ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}

// Must run again whenever ports are connected or disconnected, as HostSpecificSetup does, so the
// record and both arrangements report the same counts.
void VstPlugin::UpdateIoCounts() {
    effect_.numInputs = NumInputs();
    effect_.numOutputs = NumOutputs();
    inputArrangement_.numChannels = NumInputs();
    inputArrangement_.type = ArrangementType(NumInputs());
    outputArrangement_.numChannels = NumOutputs();
    outputArrangement_.type = ArrangementType(NumOutputs());
}

// Out-of-range indices are ignored; the port's entry slot is also pointed back at its own scratch
// buffer.
void VstPlugin::SetPortConnected(bool output, int index, bool connected) {
    auto& ports = output ? outputPorts_ : inputPorts_;
    if (index < 0 || index >= static_cast<int>(ports.size()))
        return;
    ports[index].connected = connected;
    *ports[index].entry = ports[index].scratch.data();
}

// ---- dispatcher --------------------------------------------------------------------------------

vst2::IntPtr VstPlugin::Dispatch(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr,
                                 float opt) {
    using namespace vst2;
    if (opcode == effEditIdle && editor_) {
        // Outside the mutex: the editor's own event handling may run a modal menu or dialog for
        // seconds, and takes the mutex itself only while it paints or changes a parameter.
        editor_->IdleFromHost();
    }
    // Every opcode from here on, effEditIdle's IdleTick included, runs with the mutex held.
    mutex_.lock();
    if (opcode == effClose) {
        // The object is gone after this; the mutex must be released before it dies.
        mutex_.unlock();
        // Nothing after the delete may touch a member, so the return follows at once.
        delete this;
        return 0;
    }
    // Releases the mutex on every return from the switch below.
    struct Unlock {
        PlugMutex& m;
        ~Unlock() { m.unlock(); }
    } unlock{mutex_};

    // Looked up once for the parameter cases, each of which checks it for null before use.
    Parameter* param = ParamAt(index);
    switch (opcode) {
    case effOpen:
        HostSpecificSetup();
        NotifyAllParamsChanged();
        return 0;
    case effSetProgram:
        ModifyCurrentPreset();
        // A pointer-sized number must not wrap into a valid index.
        ActivateProgram(value >= 0 && value < kNumPrograms ? static_cast<int>(value) : -1);
        return 0;
    case effGetProgram:
        return currentProgram_;
    // The new name is read up to 255 characters even if the host left it unterminated.
    case effSetProgramName:
        if (ptr) {
            const std::string name = ReadHostText(ptr, kMaxIncomingNameChars);
            ModifyCurrentPreset(name.c_str());
            ProgramChanged();
        }
        return 0;
    case effGetProgramName:
        if (ptr)
            CopyOut(ptr, ProgramName(currentProgram_), kProgramNameBytes);
        return 0;
    case effGetParamLabel:
        if (ptr && param)
            CopyOut(ptr, param->LabelText(), kParamTextBytes);
        return 0;
    case effGetParamDisplay:
        if (ptr && param)
            CopyOut(ptr, param->FormatValue(param->value, false, true), kParamTextBytes);
        return 0;
    case effGetParamName:
        if (ptr && param)
            CopyOut(ptr, param->name, kParamTextBytes);
        return 0;
    // The rate arrives in the float argument, not in value.
    case effSetSampleRate:
        ChangeSampleRate(opt);
        ResetProcessing();
        return 0;
    case effSetBlockSize:
        // A negative value becomes 0, and anything above kMaxBlockFrames becomes kMaxBlockFrames,
        // before narrowing to int.
        ChangeBlockSize(static_cast<int>(std::clamp<IntPtr>(value, 0, kMaxBlockFrames)));
        ResetProcessing();
        return 0;
    case effMainsChanged:
        // A value of 0 switches processing off and also resets it; any other value switches it on
        // without a reset.
        SetActive(value != 0);
        if (value == 0)
            ResetProcessing();
        return 0;
    // The host receives a pointer to editorRect_, which EditorSizeChanged keeps in step with the
    // editor's size.
    case effEditGetRect:
        if (ptr && editor_) {
            *static_cast<EditorRect**>(ptr) = &editorRect_;
            return 1;
        }
        return 0;
    case effEditOpen:
        if (editor_ && editor_->AttachWindow(ptr)) {
            EditorOpened();
            return 1;
        }
        return 0;
    case effEditClose:
        if (editor_) {
            EditorClosed();
            editor_->DetachWindow();
            return 1;
        }
        return 0;
    case effEditIdle:
    case effIdle:
        IdleTick();
        return 0;
    case effIdentify:
        return 0x4E764566; // 'NvEf'
    case effGetChunk:
        return GetChunk(index, ptr);
    case effSetChunk:
        return SetChunk(index, value, ptr);
    case effProcessEvents:
        return ProcessEvents(static_cast<const EventList*>(ptr));
    case effCanBeAutomated:
        return 1;
    case effString2Parameter:
        return StringToParameter(index, static_cast<const char*>(ptr));
    // The name is written even when empty, but the answer is 1 only when a buffer was given and
    // the name is non-empty.
    case effGetProgramNameIndexed: {
        const std::string name = ProgramName(index);
        if (ptr)
            CopyOut(ptr, name, kProgramNameBytes);
        return ptr && !name.empty() ? 1 : 0;
    }
    case effGetInputProperties:
        return PinProperties(false, index, ptr);
    case effGetOutputProperties:
        return PinProperties(true, index, ptr);
    case effGetPlugCategory:
        return isInstrument_ ? 2 : 1;
    case effProcessVarIo:
        return 0;
    // The input arrangement arrives as a pointer packed into value and the output one in ptr.
    // Ports beyond each channel count are disconnected, and the call always answers 1.
    case effSetSpeakerArrangement:
        SetSpeakerArrangement(false, reinterpret_cast<const SpeakerArrangement*>(value));
        SetSpeakerArrangement(true, static_cast<const SpeakerArrangement*>(ptr));
        return 1;
    case effGetEffectName:
        if (!ptr)
            return 0;
        CopyOut(ptr, effectName_, kNameBytes);
        return 1;
    case effGetVendorString:
        if (!ptr)
            return 0;
        CopyOut(ptr, vendorName_, kNameBytes);
        return 1;
    case effGetProductString:
        if (!ptr)
            return 0;
        CopyOut(ptr, productName_, kNameBytes);
        return 1;
    case effGetVendorVersion:
        return DecimalVersion(version_);
    case effVendorSpecific:
        // Index 7 formats the number in opt as the parameter named by value would show it, and
        // answers 0 with no buffer. Index 8 reports whether that parameter is anything but
        // continuous. A positive answer is 0xBEEF; other indices get 0.
        if (index == 7) {
            if (!ptr)
                return 0;
            if (Parameter* p = ParamAt(static_cast<int>(value)); p && value < kNumParams)
                CopyOut(ptr, p->FormatValue(opt, true, true), kParamTextBytes);
            return 0xBEEF;
        }
        if (index == 8) {
            const Parameter* p = value >= 0 && value < kNumParams ? ParamAt(int(value)) : nullptr;
            return p && p->type != kParamContinuous ? 0xBEEF : 0;
        }
        return 0;
    case effCanDo: {
        if (!ptr)
            return 0;
        // Only the exact question texts below get a non-zero answer; the MIDI questions depend on
        // handlesMidi_.
        const std::string question = ReadHostText(ptr, 256);
        if (question == "receiveVstTimeInfo")
            return 1;
        if (question == "sendVstEvents" || question == "sendVstMidiEvent" ||
            question == "receiveVstEvents" || question == "receiveVstMidiEvent")
            return handlesMidi_ ? 1 : 0;
        if (question == "hasCockosExtensions" || question == "hasCockosViewAsConfig")
            return static_cast<IntPtr>(0xBEEF0000u);
        return 0;
    }
    case effGetTailSize:
        return tailSize_;
    case effGetVstVersion:
        return 2400;
    case effGetMidiKeyName: {
        if (!ptr)
            return 0;
        auto* record = static_cast<MidiKeyName*>(ptr);
        // Cleared first, so a key without a name leaves the host an empty string.
        record->keyName[0] = '\0';
        std::string text;
        const bool named = GetNoteName(record->thisKeyNumber, text);
        if (named)
            CopyOut(record->keyName, text, sizeof record->keyName);
        return named ? 1 : 0;
    }
    case effGetSpeakerArrangement:
        // Each given slot receives a pointer to a member arrangement, which UpdateIoCounts keeps
        // current.
        if (value)
            *reinterpret_cast<SpeakerArrangement**>(value) = &inputArrangement_;
        if (ptr)
            *static_cast<SpeakerArrangement**>(ptr) = &outputArrangement_;
        return 1;
    default:
        return 0;
    }
}

// Index 0 asks for the whole bank, unless IsJuceOrNiHost matches; those hosts always get a program
// chunk of header, current state and program name. The host receives a pointer into bankChunk_ or
// programChunk_, so the bytes stay owned here and are rewritten by the next request of the same
// kind.
vst2::IntPtr VstPlugin::GetChunk(int32_t index, void* ptr) {
    if (!ptr)
        return 0;
    const bool bank = index == 0 && !IsJuceOrNiHost();
    StateChunk& chunk = bank ? bankChunk_ : programChunk_;
    WriteChunkHeader(chunk);
    bool ok;
    if (bank) {
        ModifyCurrentPreset();
        ok = SerializePresets(chunk);
    } else {
        WriteState(chunk);
        chunk.PutStr(ProgramName(currentProgram_));
        ok = !chunk.Empty();
    }
    // An empty chunk is reported as size 0 even when serialising succeeded.
    if (!ok || chunk.Empty())
        return 0;
    *static_cast<void**>(ptr) = chunk.Data();
    return chunk.Size();
}

vst2::IntPtr VstPlugin::SetChunk(int32_t index, vst2::IntPtr size, const void* ptr) {
    // Missing, negative or oversized data is refused before anything is copied.
    if (!ptr || size < 0 || static_cast<uint64_t>(size) > StateChunk::kMaxBytes)
        return 0;
    const bool juceOrNi = IsJuceOrNiHost();
    const bool bank = index == 0 && !juceOrNi;
    StateChunk& chunk = bank ? bankChunk_ : programChunk_;
    // The host's bytes are copied into a member chunk first, so parsing never reads the host
    // buffer; size 0 skips the copy.
    if (!chunk.Resize(static_cast<size_t>(size)))
        return 0;
    if (size)
        std::memcpy(chunk.Data(), ptr, static_cast<size_t>(size));

    // A damaged chunk must leave no trace: loads are all or nothing.
    CoreSnapshot before;
    before.Capture(*this);

    int32_t pos = 0;
    int32_t end;
    bool failed;
    // Only a bank whose header version reaches kChunkHeaderVersion is read as presets. Every other
    // chunk, bank index or not, is read as one program from the start.
    if (bank && ReadChunkHeader(chunk, pos) >= kChunkHeaderVersion) {
        end = UnserializePresets(chunk, pos);
        failed = end < 0;
    } else {
        // Reset because the header read above may have moved pos.
        pos = 0;
        ReadChunkHeader(chunk, pos);
        if (pos < 0)
            pos = 0; // "tffp" with a truncated version: read as if there were no header
        end = ReadState(chunk, pos);
        // Our own program chunks end with the program name; counting it as consumed keeps a
        // host that sends every chunk as a program chunk from re-reading them as banks.
        int32_t consumed = end;
        // A name follows only when the state ended before the chunk did; otherwise the current
        // preset is updated without a new name.
        if (end >= 0 && end < size) {
            std::string name;
            consumed = chunk.GetStr(end, name);
            ModifyCurrentPreset(name.c_str());
        } else {
            ModifyCurrentPreset();
        }
        failed = end < 0;
        // For those hosts, a chunk not used up exactly as a program is tried again as a bank. For
        // example, state and name ending at byte 110 of a 4000-byte chunk send it to
        // UnserializePresets.
        if (juceOrNi && consumed != size) {
            bankChunk_.Resize(static_cast<size_t>(size));
            if (size)
                std::memcpy(bankChunk_.Data(), ptr, static_cast<size_t>(size));
            int32_t bankPos = 0;
            if (ReadChunkHeader(bankChunk_, bankPos) >= kChunkHeaderVersion)
                failed = UnserializePresets(bankChunk_, bankPos) < 0;
        }
    }

    // Puts back the snapshot taken before parsing and reports 0 to the host.
    if (failed) {
        before.Restore(*this);
        return 0;
    }
    RefreshEditorControls();
    return 1;
}

vst2::IntPtr VstPlugin::StringToParameter(int32_t index, const char* text) {
    Parameter* p = ParamAt(index);
    if (!p)
        return 0;
    // A missing text counts as handled and changes nothing.
    if (!text)
        return 1;
    double number;
    if (p->displayTexts.empty()) {
        // Text with no leading number parses as 0, which is then stored like any other value.
        number = std::strtod(ReadHostText(text, 256).c_str(), nullptr);
        // "nan", "inf" or a number beyond the double range ("1e999") names no value we could
        // store; the parameter keeps the one it has.
        if (!std::isfinite(number))
            return 0;
        if (p->negateDisplay)
            number = -number;
    } else {
        // With display texts the host's text must match one of them, and the value FindDisplayText
        // reports becomes the number.
        int32_t found = 0;
        if (!p->FindDisplayText(ReadHostText(text, 256).c_str(), found))
            return 0;
        number = found;
    }
    // The editor hears the unclamped number before the parameter clamps it into range.
    if (editor_)
        editor_->ParameterFromCore(index, number, false);
    p->SetClamped(number);
    ParameterChanged(index);
    return 1;
}

vst2::IntPtr VstPlugin::PinProperties(bool output, int32_t index, void* ptr) {
    const auto& ports = output ? outputPorts_ : inputPorts_;
    const int count = static_cast<int>(ports.size());
    if (!ptr || index < 0 || index >= count)
        return 0;
    auto* pin = static_cast<vst2::PinProperties*>(ptr);
    pin->flags = vst2::kPinIsActive;
    // Even-numbered pins that have a successor are flagged stereo: with three pins, pin 0 is
    // stereo and pins 1 and 2 are not.
    if (index % 2 == 0 && index < count - 1)
        pin->flags |= vst2::kPinIsStereo;
    std::string label = ports[index].label;
    // An unnamed port gets a one-based default, so output index 2 is labelled Output 3.
    if (label.empty())
        label = (output ? "Output " : "Input ") + std::to_string(index + 1);
    CopyOut(pin->label, label, sizeof pin->label);
    return 1;
}

void VstPlugin::SetSpeakerArrangement(bool output, const vst2::SpeakerArrangement* arrangement) {
    if (!arrangement)
        return;
    auto& ports = output ? outputPorts_ : inputPorts_;
    // A negative channel count counts as 0 and disconnects every port; ports below the count are
    // left as they are and never reconnected.
    const int first = std::max(arrangement->numChannels, 0);
    for (int i = first; i < static_cast<int>(ports.size()); ++i)
        SetPortConnected(output, i, false);
}

bool VstPlugin::IsJuceOrNiHost() {
    // The vendor is asked once; later calls use the cached answer.
    if (!juceOrNiAsked_) {
        char vendor[256] = {};
        CallHost(vst2::hostGetVendorString, 0, 0, vendor);
        // Forces a terminator in case the host filled all 256 bytes.
        vendor[sizeof vendor - 1] = '\0';
        const std::string text = Lower(vendor);
        // Only an exact, case-insensitive match of the whole vendor text counts.
        juceOrNi_ = text == "native instruments" || text == "juce vst host";
        juceOrNiAsked_ = true;
    }
    return juceOrNi_;
}

int VstPlugin::IdentifyHost() {
    // hostKind_ holds -1 until the host has been identified; after that the stored kind is
    // returned without asking again.
    if (hostKind_ != -1)
        return hostKind_;
    char product[256] = {};
    CallHost(vst2::hostGetProductString, 0, 0, product);
    product[sizeof product - 1] = '\0';
    if (product[0])
        CallHost(vst2::hostGetVendorVersion);
    hostKind_ = HostKindFromProduct(product);
    return hostKind_;
}

void VstPlugin::HostSpecificSetup() {
    if (hostSetupDone_)
        return;
    // Set first, so a repeated effOpen does nothing.
    hostSetupDone_ = true;
    const int kind = IdentifyHost();
    // For host kinds 15, 17, 18 and 20 of kHostKinds, inputs past the first two are disconnected.
    // With three or more outputs, outputs from index 2 on are marked connected.
    if (kind == 15 || kind == 17 || kind == 18 || kind == 20) {
        for (int i = 2; i < NumInputs(); ++i)
            SetPortConnected(false, i, false);
        if (NumOutputs() >= 3) {
            for (int i = 2; i < NumOutputs(); ++i)
                outputPorts_[i].connected = true;
        }
    }
    // Counts are refreshed only after the port changes above, so the host sees the final layout.
    UpdateIoCounts();
    HostIdentified();
}

void VstPlugin::AttachEditor(std::unique_ptr<Editor> editor) {
    PlugLock lock(mutex_);
    // Tested before the move, since editor is empty afterwards.
    const bool has = editor != nullptr;
    PluginCore::AttachEditor(std::move(editor));
    if (has) {
        effect_.flags |= vst2::kFlagHasEditor;
        EditorSizeChanged();
    }
}

void VstPlugin::EditorSizeChanged() {
    if (editor_) {
        editorRect_.top = 0;
        editorRect_.left = 0;
        // Width and height are narrowed to int16_t to fit the rect.
        editorRect_.bottom = static_cast<int16_t>(editor_->Height());
        editorRect_.right = static_cast<int16_t>(editor_->Width());
    }
    EditorResized();
}

void VstPlugin::SetLatencySamples(int samples) {
    PluginCore::SetLatencySamples(samples);
    // Mirrors the latency into the record so the host reads it from initialDelay.
    effect_.initialDelay = samples;
}

// ---- host requests -----------------------------------------------------------------------------

void VstPlugin::BeginParamGesture(int index) { CallHost(vst2::hostBeginEdit, index); }
void VstPlugin::EndParamGesture(int index) { CallHost(vst2::hostEndEdit, index); }
void VstPlugin::NotifyHostParamChange(int index, double normalized) {
    // The normalised value travels in the float argument, so it is narrowed from double.
    CallHost(vst2::hostAutomate, index, 0, nullptr, static_cast<float>(normalized));
}
void VstPlugin::NotifyHostDisplayChanged() { CallHost(vst2::hostUpdateDisplay); }

bool VstPlugin::IsOfflineRendering() {
    // A process level of 4 is taken as offline rendering; with no host callback the answer is 0,
    // and so false.
    return CallHost(vst2::hostGetCurrentProcessLevel) == 4;
}

void VstPlugin::GetHostTimeInfo(TimeInfo& info) {
    using namespace vst2;
    // 0x3E00 is the five Valid bits 1 << 9 through 1 << 13 ORed together (0x200 + 0x400 + 0x800 +
    // 0x1000 + 0x2000). It is sent as the request and tested against the answer, and a null record
    // or one with none of these bits set leaves info unchanged.
    const auto* t = reinterpret_cast<const TimeRecord*>(CallHost(hostGetTime, 0, 0x3E00));
    if (!t || (t->flags & 0x3E00) == 0)
        return;
    // Each field below is taken only when its Valid bit is set and its value is in range, so a
    // tempo of 0 keeps the previous one.
    info.samplePosition = t->samplePos;
    if ((t->flags & kTimeQuarterValid) && t->quarterPos >= 0)
        info.quarterPosition = t->quarterPos;
    if ((t->flags & kTimeTempoValid) && t->tempo > 0)
        info.tempo = t->tempo;
    if ((t->flags & kTimeBarsValid) && t->barStartPos >= 0)
        info.barStart = t->barStartPos;
    if ((t->flags & kTimeCyclePosValid) && t->cycleStartPos >= 0 && t->cycleEndPos >= 0) {
        info.cycleStart = t->cycleStartPos;
        info.cycleEnd = t->cycleEndPos;
    }
    if ((t->flags & kTimeSigValid) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0) {
        info.numerator = t->timeSigNumerator;
        info.denominator = t->timeSigDenominator;
    }
    // The transport bits are copied whenever the record is used.
    info.playing = (t->flags & kTimeTransportPlaying) != 0;
    info.cycleActive = (t->flags & kTimeTransportCycleActive) != 0;
}

bool VstPlugin::SendMidiToHost(const MidiMessage& message) {
    // The event and its list live on this stack frame, so the host must consume them during the
    // call; success means the host answered exactly 1.
    vst2::MidiEvent event{};
    event.type = vst2::kEventMidi;
    event.byteSize = sizeof(vst2::MidiEvent);
    event.deltaFrames = message.offset;
    event.midiData[0] = static_cast<char>(message.status);
    event.midiData[1] = static_cast<char>(message.data1);
    event.midiData[2] = static_cast<char>(message.data2);
    vst2::EventList list{};
    list.count = 1;
    list.events[0] = reinterpret_cast<vst2::Event*>(&event);
    return CallHost(vst2::hostProcessEvents, 0, 0, &list) == 1;
}

bool VstPlugin::SendSysExToHost(const SysExMessage& message) {
    vst2::SysExEvent event{};
    event.type = vst2::kEventSysEx;
    event.byteSize = sizeof(vst2::SysExEvent);
    event.deltaFrames = message.offset;
    event.dumpBytes = message.size;
    // The dump points at the caller's bytes, not a copy, so they must stay alive for the call; the
    // cast only drops const to fit the record's field type.
    event.dump = reinterpret_cast<char*>(const_cast<uint8_t*>(message.bytes));
    vst2::EventList list{};
    list.count = 1;
    list.events[0] = reinterpret_cast<vst2::Event*>(&event);
    return CallHost(vst2::hostProcessEvents, 0, 0, &list) == 1;
}

// ---- real-time callbacks -----------------------------------------------------------------------

vst2::IntPtr VstPlugin::ProcessEvents(const vst2::EventList* events) {
    // Reached from Dispatch, which already holds mutex_, so this lock is taken a second time by
    // the same thread.
    PlugLock lock(mutex_);
    if (!events)
        return 0;
    // The host's list runs past the two pointers the record declares; indexing the declared
    // array beyond them is undefined, so each pointer is read from its address.
    const auto* pointers =
        reinterpret_cast<const unsigned char*>(events) + offsetof(vst2::EventList, events);
    for (int32_t i = 0; i < events->count; ++i) {
        const vst2::Event* event = nullptr;
        // Event pointer i starts i pointer-sizes after the events field. Null entries are skipped,
        // and types other than MIDI and SysEx are ignored.
        std::memcpy(&event, pointers + static_cast<size_t>(i) * sizeof event, sizeof event);
        if (!event)
            continue;
        if (event->type == vst2::kEventMidi) {
            const auto* midi = reinterpret_cast<const vst2::MidiEvent*>(event);
            MidiMessage message;
            message.offset = midi->deltaFrames;
            message.status = static_cast<uint8_t>(midi->midiData[0]);
            message.data1 = static_cast<uint8_t>(midi->midiData[1]);
            message.data2 = static_cast<uint8_t>(midi->midiData[2]);
            HandleMidi(message);
        } else if (event->type == vst2::kEventSysEx) {
            const auto* sysex = reinterpret_cast<const vst2::SysExEvent*>(event);
            SysExMessage message;
            message.offset = sysex->deltaFrames;
            message.size = sysex->dumpBytes;
            message.bytes = reinterpret_cast<const uint8_t*>(sysex->dump);
            HandleSysEx(message);
        }
    }
    return 1;
}

void VstPlugin::ProcessFloat(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    PlugLock lock(mutex_);
    // Asks the host for MIDI on every call while the plug-in handles it.
    if (handlesMidi_)
        CallHost(vst2::hostWantMidi);
    // Longer calls than the block size the host announced are cut into pieces: the scratch
    // buffers hold one block, and growing them here would allocate on the audio thread.
    int32_t done = 0;
    // With a block size of 1024, a 2500-frame call runs as pieces of 1024, 1024 and 452 frames at
    // offsets 0, 1024 and 2048; a zero-frame call still runs one empty piece.
    do {
        const int32_t piece = std::clamp(frames - done, 0, blockSize_);
        ProcessFloatPiece(inputs, outputs, done, piece, accumulate);
        done += piece;
    } while (done < frames);
}

void VstPlugin::ProcessFloatPiece(float** inputs, float** outputs, int32_t offset, int32_t frames,
                                  bool accumulate) {
    int next = 0;
    for (ChannelPort& port : inputPorts_) {
        *port.entry = port.scratch.data();
        // A disconnected input consumes no host channel, so connected ports take the host's input
        // buffers in order.
        if (!port.connected)
            continue;
        const float* in = inputs ? inputs[next++] : nullptr;
        // Host floats are widened into the double scratch buffer, read from the piece's offset; a
        // null inputs array gives silence.
        for (int32_t i = 0; i < frames; ++i)
            port.scratch[i] = in ? in[offset + i] : 0.0;
    }
    next = 0;
    for (ChannelPort& port : outputPorts_) {
        *port.entry = port.scratch.data();
        // RenderBlock writes every output into scratch; only connected ports keep a host buffer to
        // copy back into.
        port.hostFloats = port.connected && outputs ? outputs[next++] : nullptr;
    }
    RenderBlock(inputPointers_.empty() ? nullptr : inputPointers_.data(),
                outputPointers_.empty() ? nullptr : outputPointers_.data(), frames);
    for (ChannelPort& port : outputPorts_) {
        float* out = port.hostFloats;
        if (!out)
            continue;
        // The host buffer is advanced by the piece offset, while scratch always starts at frame 0.
        out += offset;
        const double* scratch = port.scratch.data();
        if (accumulate) {
            for (int32_t i = 0; i < frames; ++i)
                out[i] = out[i] + static_cast<float>(scratch[i]);
        } else {
            for (int32_t i = 0; i < frames; ++i)
                out[i] = static_cast<float>(scratch[i]);
        }
    }
}

void VstPlugin::ProcessDouble(double** inputs, double** outputs, int32_t frames) {
    PlugLock lock(mutex_);
    if (handlesMidi_)
        CallHost(vst2::hostWantMidi);
    int32_t done = 0;
    do {
        const int32_t piece = std::clamp(frames - done, 0, blockSize_);
        int next = 0;
        // Connected ports use the host's double buffers directly, advanced past the frames already
        // done, so no copy-back is needed; disconnected ports fall back to scratch.
        for (ChannelPort& port : inputPorts_)
            *port.entry = port.connected && inputs ? inputs[next++] + done : port.scratch.data();
        next = 0;
        for (ChannelPort& port : outputPorts_)
            *port.entry = port.connected && outputs ? outputs[next++] + done : port.scratch.data();
        RenderBlock(inputPointers_.empty() ? nullptr : inputPointers_.data(),
                    outputPointers_.empty() ? nullptr : outputPointers_.data(), piece);
        done += piece;
    } while (done < frames);
}

void VstPlugin::SetParameterFromHost(int32_t index, float value) {
    PlugLock lock(mutex_);
    Parameter* p = ParamAt(index);
    // A normalised value outside 0..1 (or NaN) would reach the engine outside the parameter's
    // range; hosts that send one are clamped.
    if (!p)
        return;
    // 1.3 becomes 1 and -0.2 becomes 0; NaN fails value >= 0.0f, so it becomes 0 as well.
    value = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    // The editor hears the clamped value before the parameter takes it.
    if (editor_)
        editor_->ParameterFromCore(index, value, true);
    p->FromNormalized(value);
    ParameterChanged(index);
}

float VstPlugin::GetParameterForHost(int32_t index) {
    PlugLock lock(mutex_);
    const Parameter* p = ParamAt(index);
    // An unknown index reports 0.
    return p ? static_cast<float>(p->ToNormalized()) : 0.0f;
}

} // namespace tarvo

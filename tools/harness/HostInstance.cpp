/*
 * Wraps one VST 2 effect for a test host. Create makes an instance through the library's entry
 * point and registers it, so the shared host callback can route each plug-in request to the right
 * HostInstance. The callback answers version, vendor, product and time requests from the
 * instance's options and time record. It also records automation, edit gestures, MIDI output and
 * counters under recordLock. Dispatch and the process helpers call straight into the effect
 * record; Start comes before processing, and destruction closes the effect and removes it from the
 * registry.
 */
#include "HostInstance.h"

#include <cstring>
#include <map>

namespace harness {

namespace {

// The host callback carries no user pointer: instances are found by their effect record. During
// the entry-point call the record is not known yet, so the instance being created is remembered
// per thread.
std::mutex& RegistryLock() {
    // Function-local statics are built on first use, so the lock and the map exist before any
    // instance is created, whatever the static initialisation order.
    static std::mutex lock;
    return lock;
}
std::map<vst2::EffectRecord*, HostInstance*>& Registry() {
    static std::map<vst2::EffectRecord*, HostInstance*> instances;
    return instances;
}
// Set only around the entry-point call in Create, and only on the thread making that call.
thread_local HostInstance* creating = nullptr;

vst2::IntPtr TARVO_VST_CALL HostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                         vst2::IntPtr value, void* ptr, float opt) {
    // Answered before the lookup, so a version query works even for an effect not yet registered;
    // the number is fixed.
    if (opcode == vst2::hostVersion)
        return 2400;
    HostInstance* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryLock());
        auto it = Registry().find(effect);
        // An unregistered effect falls back to the instance being created on this thread, which
        // covers callbacks made from inside the entry point; on any other thread creating is null
        // and the request is answered 0.
        instance = it != Registry().end() ? it->second : creating;
    }
    return instance ? instance->HandleCallback(opcode, index, value, ptr, opt) : 0;
}

void CopyText(void* dest, const std::string& text) {
    // Hosts answer vendor and product requests into 256-byte buffers.
    const size_t n = std::min<size_t>(text.size(), 255);
    std::memcpy(dest, text.data(), n);
    static_cast<char*>(dest)[n] = '\0';
}

} // namespace

std::unique_ptr<HostInstance> HostInstance::Create(const PluginLibrary& library,
                                                   HostOptions options, std::string& error) {
    std::unique_ptr<HostInstance> instance(new HostInstance());
    instance->options = std::move(options);
    // Room for what the plug-in reports, so recording it never allocates on the audio thread.
    instance->automation.reserve(4096);
    instance->gestures.reserve(1024);
    instance->midiOut.reserve(4096);
    // A default transport of 4/4 at 120 beats per minute at the host's sample rate, with flags
    // marking the tempo, signature, quarter and bar fields valid.
    instance->time.sampleRate = instance->options.sampleRate;
    instance->time.tempo = 120.0;
    instance->time.timeSigNumerator = 4;
    instance->time.timeSigDenominator = 4;
    instance->time.flags = vst2::kTimeTempoValid | vst2::kTimeSigValid | vst2::kTimeQuarterValid |
                           vst2::kTimeBarsValid;

    // Cleared right after the call so later callbacks for unknown effects on this thread are not
    // routed to this instance.
    creating = instance.get();
    vst2::EffectRecord* effect = library.Entry()(HostCallback);
    creating = nullptr;
    if (!effect) {
        error = library.Path() + ": the entry point returned no instance";
        // Returning null destroys the instance while effect_ is still null, so the destructor
        // dispatches no close.
        return nullptr;
    }
    if (effect->magic != vst2::kEffectMagic) {
        error = library.Path() + ": the entry point returned something that is not a VST 2 effect";
        return nullptr;
    }
    instance->effect_ = effect;
    std::lock_guard<std::mutex> lock(RegistryLock());
    // Registered only after the magic check; from here on the callback finds this instance by its
    // record.
    Registry()[effect] = instance.get();
    return instance;
}

HostInstance::~HostInstance() {
    if (!effect_)
        return;
    // Close is dispatched while the instance is still registered, so callbacks made during close
    // still reach it.
    Dispatch(vst2::effClose);
    std::lock_guard<std::mutex> lock(RegistryLock());
    Registry().erase(effect_);
}

vst2::IntPtr HostInstance::Dispatch(int32_t opcode, int32_t index, vst2::IntPtr value, void* ptr,
                                    float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostInstance::Start() {
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.sampleRate));
    Dispatch(vst2::effSetBlockSize, 0, options.blockSize);
    Resume();
}

std::string HostInstance::GetText(int32_t opcode, int32_t index) {
    // A zeroed 512-byte buffer whose last byte is forced to zero after the call keeps the result
    // terminated even if the plug-in fills it.
    char text[512] = {};
    Dispatch(opcode, index, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

std::vector<std::string> HostInstance::ProgramNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < effect_->numPrograms; ++i)
        names.push_back(ProgramName(i));
    return names;
}

vst2::IntPtr HostInstance::SendMidi(const std::vector<Midi>& messages) {
    std::vector<vst2::MidiEvent> events(messages.size());
    // The list is sized as its header plus one pointer per message; both it and the events it
    // points to are locals that live until the dispatch returns.
    std::vector<char> listBytes(sizeof(vst2::EventList) + messages.size() * sizeof(void*));
    auto* list = reinterpret_cast<vst2::EventList*>(listBytes.data());
    list->count = static_cast<int32_t>(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        vst2::MidiEvent& e = events[i];
        e.type = vst2::kEventMidi;
        e.byteSize = sizeof e;
        e.deltaFrames = messages[i].offset;
        e.midiData[0] = static_cast<char>(messages[i].status);
        e.midiData[1] = static_cast<char>(messages[i].data1);
        e.midiData[2] = static_cast<char>(messages[i].data2);
        list->events[i] = reinterpret_cast<vst2::Event*>(&e);
    }
    // The plug-in's answer is returned unchanged.
    return Dispatch(vst2::effProcessEvents, 0, 0, list);
}

void HostInstance::ProcessReplacing(float** outputs, int32_t frames, float** inputs) {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}
void HostInstance::ProcessAccumulating(float** outputs, int32_t frames, float** inputs) {
    effect_->process(effect_, inputs, outputs, frames);
}
void HostInstance::ProcessDouble(double** outputs, int32_t frames, double** inputs) {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

std::vector<uint8_t> HostInstance::GetChunk(bool bank) {
    void* data = nullptr;
    // Index 0 asks for the whole bank, 1 for the current program; the plug-in keeps ownership of
    // data, so the bytes are copied before returning.
    const vst2::IntPtr size = Dispatch(vst2::effGetChunk, bank ? 0 : 1, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool HostInstance::SetChunk(bool bank, const std::vector<uint8_t>& data) {
    // Counts as success only when the plug-in answers exactly 1.
    return Dispatch(vst2::effSetChunk, bank ? 0 : 1, static_cast<vst2::IntPtr>(data.size()),
                    const_cast<uint8_t*>(data.data())) == 1;
}

vst2::IntPtr HostInstance::HandleCallback(int32_t opcode, int32_t index, vst2::IntPtr value,
                                          void* ptr, float opt) {
    (void)value;
    switch (opcode) {
    case vst2::hostAutomate: {
        std::lock_guard<std::mutex> lock(recordLock);
        // Stores the parameter index and the new value, which arrives in opt.
        automation.push_back({index, opt});
        return 0;
    }
    case vst2::hostWantMidi: {
        std::lock_guard<std::mutex> lock(recordLock);
        ++wantMidiCalls;
        return 1;
    }
    case vst2::hostGetTime: {
        std::lock_guard<std::mutex> lock(recordLock);
        ++timeRequests;
        // Hands out the address of this instance's own time record, so changes to `time` are seen
        // by the next request.
        return timeAvailable ? reinterpret_cast<vst2::IntPtr>(&time) : 0;
    }
    case vst2::hostProcessEvents: {
        const auto* list = static_cast<const vst2::EventList*>(ptr);
        if (!list)
            return 0;
        std::lock_guard<std::mutex> lock(recordLock);
        // Only MIDI events are kept, copied by value; null entries and other event types are
        // skipped.
        for (int32_t i = 0; i < list->count; ++i) {
            const vst2::Event* e = list->events[i];
            if (e && e->type == vst2::kEventMidi)
                midiOut.push_back(*reinterpret_cast<const vst2::MidiEvent*>(e));
        }
        // Answers with acceptEvents, so a test can choose what the host reports for events sent to
        // it.
        return acceptEvents;
    }
    case vst2::hostGetVendorString:
        if (ptr)
            CopyText(ptr, options.vendor);
        return ptr ? 1 : 0;
    case vst2::hostGetProductString:
        if (ptr)
            CopyText(ptr, options.product);
        return ptr ? 1 : 0;
    case vst2::hostGetVendorVersion:
        return options.vendorVersion;
    case vst2::hostUpdateDisplay: {
        std::lock_guard<std::mutex> lock(recordLock);
        ++displayUpdates;
        return 1;
    }
    case vst2::hostBeginEdit:
    case vst2::hostEndEdit: {
        std::lock_guard<std::mutex> lock(recordLock);
        // Begin and end edits share one list, kept in the order they arrive.
        gestures.push_back({index, opcode == vst2::hostBeginEdit ? Gesture::Begin : Gesture::End});
        return 1;
    }
    default:
        // Every other request is answered 0.
        return 0;
    }
}

} // namespace harness

/*
 * Implements the host-independent core: it builds parameter and program storage and channel ports
 * from a configuration string, supplies the default hooks the instrument overrides, and manages
 * program slots. Each slot holds a serialized copy of parameter values written by WriteState and
 * read by ReadState. ActivateProgram either loads a defined slot or claims an undefined one with
 * the live state, and preset serialization stores every slot's name, defined flag and state. Many
 * operations take the recursive instance mutex, so they can call one another while holding it.
 */
#include "core/PluginCore.h"

#include "editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace tarvo {

PluginCore::PluginCore(const char* channelConfigurations) {
    params_.reserve(kNumParams);
    for (int i = 0; i < kNumParams; ++i)
        params_.push_back(std::make_unique<Parameter>());
    programs_.reserve(kNumPrograms);
    for (int i = 0; i < kNumPrograms; ++i)
        programs_.push_back(std::make_unique<ProgramSlot>());

    // "in-out in-out ...": every token adds one pair; numbers that do not scan stay 0.
    std::istringstream tokens(channelConfigurations ? channelConfigurations : "");
    std::string token;
    int maxInputs = 0, maxOutputs = 0;
    // Each space-separated token such as "0-2" adds one pair, and the port counts are the largest
    // input and output seen, so "0-1 0-2" gives no inputs and two outputs. A double space yields
    // an empty token, which adds a (0, 0) pair.
    while (std::getline(tokens, token, ' ')) {
        int in = 0, out = 0;
        std::sscanf(token.c_str(), "%d-%d", &in, &out);
        configs_.emplace_back(in, out);
        maxInputs = std::max(maxInputs, in);
        maxOutputs = std::max(maxOutputs, out);
    }

    inputPointers_.assign(maxInputs, nullptr);
    outputPointers_.assign(maxOutputs, nullptr);
    inputPorts_.resize(maxInputs);
    outputPorts_.resize(maxOutputs);
    // Ports point into the pointer arrays, which were sized just above and are not resized here,
    // so those addresses stay valid.
    for (int i = 0; i < maxInputs; ++i) {
        inputPorts_[i].entry = &inputPointers_[i];
        inputPorts_[i].connected = true;
    }
    for (int i = 0; i < maxOutputs; ++i) {
        outputPorts_[i].entry = &outputPointers_[i];
        outputPorts_[i].connected = true;
    }
}

PluginCore::~PluginCore() {
    // The editor may still reach into parameters while it closes, so it goes first.
    editor_.reset();
}

// These default hooks only take and release the lock.
void PluginCore::ResetProcessing() { PlugLock lock(mutex_); }
void PluginCore::ParameterChanged(int) { PlugLock lock(mutex_); }
void PluginCore::SetActive(bool) { PlugLock lock(mutex_); }

void PluginCore::RenderBlock(double** inputs, double** outputs, int frames) {
    if (!outputs || frames <= 0)
        return;
    // The default passes audio through: each output copies its matching input or is zeroed.
    // memmove allows an input and output that are the same memory.
    for (int i = 0; i < NumOutputs(); ++i) {
        if (!outputs[i])
            continue;
        if (inputs && i < NumInputs() && inputs[i])
            std::memmove(outputs[i], inputs[i], sizeof(double) * static_cast<size_t>(frames));
        else
            std::fill_n(outputs[i], frames, 0.0);
    }
}

void PluginCore::HandleMidi(const MidiMessage& message) { SendMidiToHost(message); }

bool PluginCore::GetNoteName(int, std::string& text) {
    text.clear();
    return false;
}

bool PluginCore::WriteState(StateChunk& chunk) { return SerializeParams(chunk); }
int32_t PluginCore::ReadState(const StateChunk& chunk, int32_t pos) {
    return UnserializeParams(chunk, pos);
}

bool PluginCore::ParamsMatch(const double* values) const {
    for (int i = 0; i < kNumParams; ++i) {
        // Values are compared in float precision with a 1e-5 tolerance, so differences lost in
        // float rounding still count as a match; values must hold kNumParams entries.
        if (std::fabs(static_cast<float>(params_[i]->value) - static_cast<float>(values[i])) >
            1e-5f)
            return false;
    }
    return true;
}

void PluginCore::SetParameterFromEditor(int index, double normalized) {
    PlugLock lock(mutex_);
    Parameter* p = ParamAt(index);
    if (!p)
        return;
    // The stepped plain value is stored first; the host then gets the unrounded normalized value,
    // and the instrument hook runs last.
    p->FromNormalized(normalized);
    NotifyHostParamChange(index, normalized);
    ParameterChanged(index);
}

void PluginCore::AttachEditor(std::unique_ptr<Editor> editor) {
    PlugLock lock(mutex_);
    if (editor) {
        // The new editor receives every normalized value and creates its surfaces before it
        // replaces the old one, which the assignment destroys.
        for (int i = 0; i < kNumParams; ++i)
            editor->ParameterFromCore(i, params_[i]->ToNormalized(), true);
        editor->CreateSurfaces();
    }
    editor_ = std::move(editor);
}

void PluginCore::RefreshEditorControls() {
    PlugLock lock(mutex_);
    if (!editor_)
        return;
    for (int i = 0; i < kNumParams; ++i)
        editor_->ParameterFromCore(i, params_[i]->value, false);
}

void PluginCore::ChangeBlockSize(int frames) {
    // A hostile or confused host value must not make us allocate gigabytes or nothing at all;
    // the process callbacks cut longer calls into pieces of this size.
    frames = std::clamp(frames, 1, kMaxBlockFrames);
    if (frames == blockSize_)
        return;
    // Scratch buffers are refilled with zeros only when the clamped size changes; a host value of
    // 0 becomes 1.
    for (auto* ports : {&inputPorts_, &outputPorts_}) {
        for (ChannelPort& port : *ports)
            port.scratch.assign(static_cast<size_t>(frames), 0.0);
    }
    blockSize_ = frames;
}

Parameter* PluginCore::ParamAt(int index) {
    return index >= 0 && index < kNumParams ? params_[index].get() : nullptr;
}
const Parameter* PluginCore::ParamAt(int index) const {
    return index >= 0 && index < kNumParams ? params_[index].get() : nullptr;
}

ProgramSlot* PluginCore::ProgramAt(int index) {
    return index >= 0 && index < kNumPrograms ? programs_[index].get() : nullptr;
}

std::string PluginCore::ProgramName(int index) const {
    return index >= 0 && index < kNumPrograms ? programs_[index]->name : std::string();
}

bool PluginCore::ActivateProgram(int index) {
    PlugLock lock(mutex_);
    ProgramSlot* slot = ProgramAt(index);
    if (!slot)
        return false;
    bool ok;
    if (slot->defined) {
        // A defined slot loads its stored state; a ReadState result of 0 or less counts as
        // failure.
        ok = ReadState(slot->state, 0) > 0;
    } else {
        slot->defined = true;
        // An undefined slot is claimed with the live parameters. Its number counts the names
        // already containing "user preset", this slot's own name included, so with two such names
        // it becomes "user preset 3".
        int count = 0;
        for (const auto& p : programs_)
            count += p->name.find("user preset") != std::string::npos ? 1 : 0;
        slot->SetName("user preset " + std::to_string(count + 1));
        slot->state.Clear();
        ok = WriteState(slot->state);
    }
    if (ok) {
        currentProgram_ = index;
        ProgramChanged();
        RefreshEditorControls();
    }
    return ok;
}

void PluginCore::ModifyCurrentPreset(const char* name) {
    PlugLock lock(mutex_);
    ProgramSlot* slot = ProgramAt(currentProgram_);
    if (!slot)
        return;
    slot->state.Clear();
    WriteState(slot->state);
    if (name && name[0])
        slot->SetName(std::string(name, strnlen(name, ProgramSlot::kMaxNameChars)));
}

void PluginCore::FillEmptyPrograms(int count) {
    PlugLock lock(mutex_);
    for (int n = 0; n < count; ++n) {
        // Each pass claims the first undefined slot, names it "Empty" and stores the live state;
        // it stops early once every slot is defined.
        auto it = std::find_if(programs_.begin(), programs_.end(),
                               [](const auto& p) { return !p->defined; });
        if (it == programs_.end())
            return;
        (*it)->defined = true;
        (*it)->name = "Empty";
        (*it)->state.Clear();
        WriteState((*it)->state);
    }
}

bool PluginCore::SerializeParams(StateChunk& chunk) {
    PlugLock lock(mutex_);
    for (const auto& p : params_)
        chunk.PutDouble(p->value);
    return true;
}

int32_t PluginCore::ReadValue(const StateChunk& chunk, int32_t pos, int index) {
    double v = 0.0;
    pos = chunk.GetDouble(pos, v);
    // On a short chunk GetDouble returns a negative position, and 0 is stored clamped in place of
    // whatever v holds.
    params_[index]->SetClamped(pos < 0 ? 0.0 : v);
    return pos;
}

void PluginCore::NotifyAllParamsChanged() {
    for (int i = 0; i < kNumParams; ++i)
        ParameterChanged(i);
}

int32_t PluginCore::UnserializeParams(const StateChunk& chunk, int32_t pos) {
    PlugLock lock(mutex_);
    // Reading stops at the first failure, leaving later parameters unchanged; every parameter is
    // still notified, and a negative return reports the failure.
    for (int i = 0; i < kNumParams && pos >= 0; ++i)
        pos = ReadValue(chunk, pos, i);
    NotifyAllParamsChanged();
    return pos;
}

bool PluginCore::SerializePresets(StateChunk& chunk) {
    PlugLock lock(mutex_);
    for (const auto& slot : programs_) {
        chunk.PutStr(slot->name);
        // Per slot: the name, a one-byte defined flag and, for defined slots only, the raw state
        // bytes. A chunk still empty after this ends the write with false.
        const uint8_t flag = slot->defined ? 1 : 0;
        chunk.PutBytes(&flag, 1);
        if (slot->defined)
            chunk.PutBytes(slot->state.Data(), static_cast<size_t>(slot->state.Size()));
        if (chunk.Empty())
            return false;
    }
    return true;
}

int32_t PluginCore::UnserializePresets(const StateChunk& chunk, int32_t pos) {
    PlugLock lock(mutex_);
    for (int i = 0; i < kNumPrograms && pos >= 0; ++i) {
        ProgramSlot& slot = *programs_[i];
        int32_t length = 0;
        const int32_t text = chunk.GetInt32(pos, length);
        // The name length is checked against the remaining bytes before GetStr runs, so a damaged
        // length ends the load with -1 instead of reading past the data.
        if (text < 0 || length < 0 || !chunk.Has(text, static_cast<size_t>(length))) {
            pos = -1;
            break;
        }
        std::string name;
        pos = chunk.GetStr(pos, name);
        slot.SetName(name);

        uint8_t flag = 0;
        pos = chunk.GetBytes(pos, &flag, 1);
        if (pos < 0)
            break;
        slot.defined = flag != 0;
        if (slot.defined) {
            // The slot's state is rebuilt from the live parameters just read, so it holds exactly
            // what WriteState produces now. The live values this leaves behind are replaced when
            // ActivateProgram reloads the current slot.
            pos = ReadState(chunk, pos);
            if (pos > 0) {
                slot.state.Clear();
                WriteState(slot.state);
            }
        }
    }
    // This runs even after a failure, reloading the current slot.
    ActivateProgram(currentProgram_);
    return pos;
}

bool PluginCore::LegalIO(int inputs, int) const {
    // Only the input count is compared, so a configuration with that many inputs accepts any
    // output count.
    return std::any_of(configs_.begin(), configs_.end(),
                       [inputs](const auto& c) { return c.first == inputs; });
}

void PluginCore::NotifyAllParamsToHost() {
    PlugLock lock(mutex_);
    for (int i = 0; i < kNumParams; ++i)
        NotifyHostParamChange(i, params_[i]->ToNormalized());
}

} // namespace tarvo

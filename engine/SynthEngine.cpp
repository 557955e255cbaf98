#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

const int SynthEngine::kUnisonDetune[9][8] = {
    {0},
    {0},
    {-8, 8},
    {-8, 0, 8},
    {-8, -4, 4, 8},
    {-8, -4, 0, 4, 8},
    {-10, -6, -3, 3, 6, 10},
    {-10, -6, -3, 0, 3, 6, 10},
    {-12, -8, -4, -2, 2, 4, 8, 12},
};

namespace {
// Sample rates a host may sensibly ask for; others leave the engine silent instead of dividing
// the block into absurd control periods.
constexpr double kMinRate = 1000.0;
constexpr double kMaxRate = 4.0e6;
} // namespace

SynthEngine::SynthEngine(EngineHost& host) : host_(host) {
    for (Voice& voice : voices_)
        voice.Attach(&clock_, &shared_);
}

void SynthEngine::Reset(double sampleRate, int blockSize) {
    queue_.Reset(blockSize);
    lastOffset_ = std::max(blockSize, 1) - 1;
    // Note events still waiting in the tick the reset abandons would wait for a sample the new
    // control period may never reach, and every later note would queue behind them. Their voices
    // are reset anyway.
    noteEvents_.Clear();
    held_.Clear();
    countdown_ = 0;
    shared_ = SharedModulation{};
    clock_.Reset(sampleRate);
    const bool usable = sampleRate >= kMinRate && sampleRate <= kMaxRate;
    controlPeriod_ = usable ? clock_.ControlPeriod() : 0;
    increments_ = PhaseIncrementTable::ForRate(usable ? sampleRate : 44100.0);
    for (Voice& voice : voices_)
        voice.Reset(usable ? sampleRate : 44100.0, increments_);
    for (CutoffGlide& glide : cutoff_)
        glide = CutoffGlide{};
    serialCounter_ = 0;
}

void SynthEngine::QueueMidi(MidiMessage m) {
    // MIDI data bytes are seven bits; a host that sets the top bit must not index past a table.
    m.data1 &= 0x7F;
    m.data2 &= 0x7F;
    // An event belongs to the next block. One dated before it plays at its start; one dated
    // past it (up to 2^31 samples, half a day) plays at its last sample rather than block the
    // queue for that long, since everything later sorts in behind it.
    m.offset = std::clamp(m.offset, 0, lastOffset_);
    const int kind = m.status >> 4;
    switch (kind) {
    case 0x8:
        queue_.Insert(m);
        return;
    case 0x9:
        if (m.data2 == 0)
            m.status = static_cast<uint8_t>(0x80 | (m.status & 0x0F));
        queue_.Insert(m);
        return;
    case 0xB:
        if (m.data1 == 120 || m.data1 == 123) {
            ReleaseAllVoices();
            return;
        }
        if (m.data1 >= 120)
            return;
        if (m.data1 == 64) {
            queue_.Insert(m);
            return;
        }
        break;
    case 0xA:
    case 0xD:
    case 0xE:
        break;
    default:
        return;
    }
    // Controllers, pressure and bend act at control ticks: move them to the nearest one.
    if (m.offset > controlPeriod_)
        m.offset += controlPeriod_ / 2;
    queue_.Insert(m);
}

void SynthEngine::ReleaseAllVoices() {
    held_.Clear();
    noteEvents_.Clear();
    sustain_ = false;
    for (Voice& voice : voices_)
        voice.ReleaseAll();
}

void SynthEngine::SetVoiceLayout(int unisonVoices, int polyphony) {
    unisonVoices_ = std::clamp(unisonVoices, 1, 8);
    polyphony_ = std::clamp(polyphony, 1, kVoices / unisonVoices_);
    activeVoices_ = unisonVoices_ * polyphony_;
}

void SynthEngine::StartCutoffGlide(int filter, double value) {
    CutoffGlide& glide = cutoff_[filter & 1];
    glide.ticksLeft = kCutoffGlideTicks;
    glide.increment = (value - glide.value) / kCutoffGlideTicks;
}

void SynthEngine::ApplyVoiceParameter(int index, double value) {
    for (Voice& voice : voices_)
        voice.ApplyVoiceParameter(index, value);
}

void SynthEngine::DrainMidi() noexcept {
    while (queue_.HasDue(controlPeriod_)) {
        MidiMessage m = queue_.Next();
        queue_.Pop();
        const int kind = m.status >> 4;
        if (kind == 0x9 && m.data2 == 0)
            m.status = static_cast<uint8_t>(0x80 | (m.status & 0x0F));
        switch (m.status >> 4) {
        case 0x8:
        case 0x9:
            noteEvents_.PushBack(m);
            break;
        case 0xA:
            for (int v = 0; v < activeVoices_; ++v) {
                if (voices_[v].Active() && voices_[v].Note() == m.data1)
                    voices_[v].SetPolyPressure(m.data2 / 127.0);
            }
            break;
        case 0xB:
            if (m.data1 == 64)
                noteEvents_.PushBack(m);
            else if (m.data1 == 1)
                shared_.wheel = m.data2 / 127.0;
            else
                host_.ApplyController(m.data1, m.data2);
            break;
        case 0xD:
            shared_.channelPressure = m.data1 / 127.0;
            break;
        case 0xE:
            shared_.pitchBend = ((m.data2 - 64) * 128 + m.data1) * 0.0001220703125;
            shared_.pitchBendPositive = (shared_.pitchBend + 1.0) * 0.5;
            break;
        default:
            break;
        }
    }
    queue_.EndTick(controlPeriod_);
}

void SynthEngine::ControlTick() noexcept {
    DrainMidi();
    for (CutoffGlide& glide : cutoff_) {
        if (glide.ticksLeft > 0) {
            --glide.ticksLeft;
            glide.value += glide.increment;
        }
        const double scaled = glide.value * 17280.0;
        glide.index = scaled > -2.0e9 ? (scaled < 2.0e9 ? static_cast<int32_t>(scaled) : 2000000000)
                                      : -2000000000;
    }
    for (int v = 0; v < activeVoices_; ++v)
        voices_[v].VoiceControlTick(cutoff_[0].index, cutoff_[1].index, false);
}

void SynthEngine::FireEvents(int sample) noexcept {
    while (!noteEvents_.Empty() && noteEvents_.Front().offset == sample) {
        const MidiMessage m = noteEvents_.Front();
        noteEvents_.PopFront();
        switch (m.status & 0xF0) {
        case 0xB0:
            sustain_ = m.data2 != 0;
            for (Voice& voice : voices_)
                voice.SetSustain(sustain_);
            break;
        case 0x80:
            NoteOff(m.data1);
            break;
        case 0x90:
            if (host_.ShouldFilterNote(m.data1 & 0x7F))
                break;
            held_.Press(m.data1, m.data2);
            NoteOn(m.data1, m.data2);
            break;
        default:
            break;
        }
    }
}

void SynthEngine::NoteOn(int note, int velocity) noexcept {
    int slot = -1;
    for (int s = 0; s < polyphony_ && slot < 0; ++s) {
        if (voices_[s].Note() == note)
            slot = s;
    }
    for (int s = 0; s < polyphony_ && slot < 0; ++s) {
        if (!voices_[s].Active())
            slot = s;
    }
    if (slot < 0) {
        slot = 0;
        for (int s = 1; s < polyphony_; ++s) {
            if (voices_[s].Serial() < voices_[slot].Serial())
                slot = s;
        }
    }
    ++serialCounter_;
    for (int u = 0; u < unisonVoices_; ++u) {
        Voice& voice = voices_[slot + u * polyphony_];
        voice.SetUnisonDetune(kUnisonDetune[unisonVoices_][u]);
        ++serialCounter_;
        voice.VoiceNoteOn(note, velocity, serialCounter_, host_.PitchIndexForNote(note));
        voice.VoiceControlTick(cutoff_[0].index, cutoff_[1].index, true);
    }
}

void SynthEngine::NoteOff(int note) noexcept {
    held_.Release(note);
    if (polyphony_ == 1 && voices_[0].Active() && !held_.Empty()) {
        const int highest = held_.Highest();
        if (voices_[0].Note() != highest)
            NoteOn(highest, held_.Velocity(highest));
        return;
    }
    for (Voice& voice : voices_) {
        if (voice.Note() == note)
            voice.ReleaseKey();
    }
}

void SynthEngine::Render(double* left, double* right, int frames, const TimeInfo& time) noexcept {
    if (frames <= 0)
        return;
    std::fill_n(left, frames, 0.0);
    std::fill_n(right, frames, 0.0);
    clock_.ClockBlockStart(time);
    if (controlPeriod_ <= 0)
        return;

    int done = 0;
    while (done < frames) {
        const int remaining = frames - done;
        int n;
        if (countdown_ <= 0) {
            ControlTick();
            if (remaining >= controlPeriod_) {
                n = controlPeriod_;
            } else {
                n = remaining;
                countdown_ = controlPeriod_ - n;
            }
        } else {
            n = std::min(countdown_, remaining);
            countdown_ -= n;
        }
        RenderSegment(left + done, right + done, n);
        done += n;
    }
}

void SynthEngine::RenderSegment(double* left, double* right, int frames) noexcept {
    int s = 0;
    if (referenceLoop_) {
        // The serial loop: sample by sample, voice by voice.
        for (; s < frames; ++s) {
            clock_.ClockSample();
            FireEvents(s);
            for (int v = 0; v < activeVoices_; ++v)
                voices_[v].VoiceRenderSample(left[s], right[s]);
        }
    }
    while (s < frames) {
        clock_.ClockSample();
        FireEvents(s);
        // The voices run on to the next note event of this segment. An event whose sample has
        // passed never fires (as in the serial loop); it ends no run.
        int end = frames;
        if (!noteEvents_.Empty()) {
            const int32_t at = noteEvents_.Front().offset;
            if (at > s && at < frames)
                end = at;
        }
        for (int t = s + 1; t < end; ++t)
            clock_.ClockSample();
        RenderVoices(left + s, right + s, end - s);
        s = end;
    }
    for (s = 0; s < frames; ++s) {
        double l = left[s] * masterGain_;
        double r = right[s] * masterGain_;
        if (softClip_) {
            l = SoftClip(l);
            r = SoftClip(r);
        } else if (!clipIndicator_ && std::fabs(l) > 1.0 && std::fabs(r) > 1.0) {
            clipIndicator_ = true;
        }
        left[s] = l;
        right[s] = r;
    }
}

void SynthEngine::RenderVoices(double* left, double* right, int frames) noexcept {
    Voice* active[kVoices];
    int count = 0;
    for (int v = 0; v < activeVoices_; ++v) {
        if (voices_[v].Active())
            active[count++] = &voices_[v];
        else
            voices_[v].AdvanceIdle(frames);
    }
    // A single voice has nothing to go beside: the serial loop is quicker for it.
    if (count > 1 && batch_.Render(active, count, left, right, frames))
        return;
    for (int s = 0; s < frames; ++s) {
        for (int j = 0; j < count; ++j)
            active[j]->VoiceRenderSample(left[s], right[s]);
    }
}

} // namespace tarvo
